// Classifications ("PCLASS", class systems with a NAME), their entries
// ("PCLASSENTRY", one class each, identified by "CLASSID"), the values
// defined for an entry ("PCLASSVALUE", identified by "VALUEID"), and on the
// instance side the entry instances that model instances use
// ("PCLASSENTRYI") and the value instances that give a value its text and
// unit for one entry instance ("PCLASSVALUEI").
//
// None of them is geometric: their slots are the entity's, which find the
// class itself and answer 1.
#pragma once

#include "m3dParamEntity.h"

typedef blockArrayT<m3dParamModelC, 8> m3dParamModelListT;
typedef blockArrayT<m3dParamClassificationEntryInstanceC, 8> m3dParamClassificationEntryInstanceListT;

class m3dParamClassificationC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamClassificationC, m3dParamEntityC)
    ~m3dParamClassificationC() override = default;

    static const mzComStringC& typeKey();

    // "PCLASSENTRYREFS": the classification's entries in "PCLASSENTRIES".
    M3D_PARAM_REFERENCE_FAMILY(Entry, addEntryReference, m3dParamClassificationEntryReferencesC,
                               m3dParamClassificationEntryC)
    // The first listed entry whose "CLASSID" equals classId exactly; an
    // empty view when none does.
    m3dParamClassificationEntryC findEntry(const mzComStringC& classId);
};

class m3dParamClassificationEntryC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamClassificationEntryC, m3dParamEntityC)
    ~m3dParamClassificationEntryC() override = default;

    static const mzComStringC& typeKey();

    // The string "CLASSID" (found or created).
    mzComStringC getClassId(int* found = nullptr);
    // "PCLASSREF" and the classification there in "PCLASSES".
    int getClassificationIndex();
    m3dParamClassificationC getClassification();
    // "PCLASSENTRYIREFS" into "PCLASSENTRYIS" and "PCLASSVALUEREFS" into
    // "PCLASSVALUES".
    M3D_PARAM_REFERENCE_FAMILY(Instance, addInstanceReference, m3dParamClassificationEntryInstanceReferencesC,
                               m3dParamClassificationEntryInstanceC)
    M3D_PARAM_REFERENCE_FAMILY(Value, addValueReference, m3dParamClassificationValueReferencesC,
                               m3dParamClassificationValueC)
    // The first listed value whose "VALUEID" equals valueId exactly.
    m3dParamClassificationValueC findValue(const mzComStringC& valueId);
    // The models of the document, in order, once per entry of their
    // "PCLASSENTRYREFS" that names this very node.
    m3dParamModelListT getModels();
};

class m3dParamClassificationEntryInstanceC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamClassificationEntryInstanceC, m3dParamEntityC)
    ~m3dParamClassificationEntryInstanceC() override = default;

    static const mzComStringC& typeKey();

    mzComStringC getInstanceId();
    // "PCLASSENTRYREF" and the entry there in "PCLASSENTRIES".
    int getEntryIndex();
    m3dParamClassificationEntryC getEntry();
    // "PCLASSVALUEIREFS": its value instances in "PCLASSVALUEIS", in order.
    M3D_PARAM_REFERENCE_FAMILY(ValueInstance, addValueInstanceReference,
                               m3dParamClassificationValueInstanceReferencesC, m3dParamClassificationValueInstanceC)
    // The first listed value instance whose value's "VALUEID" equals
    // valueId exactly (a value instance whose value reference leads
    // nowhere reads an empty identifier).
    m3dParamClassificationValueInstanceC findValueInstance(const mzComStringC& valueId);
    // The model instances of the document, in order, once per entry of
    // their "PCLASSENTRYIREFS" that names this very node.
    m3dParamModelInstanceListT getModelInstances();
};

class m3dParamClassificationValueC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamClassificationValueC, m3dParamEntityC)
    ~m3dParamClassificationValueC() override = default;

    static const mzComStringC& typeKey();

    mzComStringC getValueId();
    mzComStringC getValueName();
    // "PCLASSENTRYREF" and the entry there.
    int getEntryIndex();
    m3dParamClassificationEntryC getEntry();
    // "PCLASSVALUEIREFS": the value's instances in "PCLASSVALUEIS".
    M3D_PARAM_REFERENCE_FAMILY(Instance, addInstanceReference, m3dParamClassificationValueInstanceReferencesC,
                               m3dParamClassificationValueInstanceC)
};

class m3dParamClassificationValueInstanceC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamClassificationValueInstanceC, m3dParamEntityC)
    ~m3dParamClassificationValueInstanceC() override = default;

    static const mzComStringC& typeKey();

    // "PCLASSVALUEREF" and the value there in "PCLASSVALUES", with its
    // identifier and name.
    int getClassificationValueIndex();
    m3dParamClassificationValueC getClassificationValue();
    mzComStringC getValueId();
    mzComStringC getValueName();
    // The strings "VALUE" and "UNIT", as texts.
    mzComStringC getValue();
    mzComStringC getUnit();
    // The entry instances of the document, in order, once per entry of
    // their "PCLASSVALUEIREFS" that names this very node.
    m3dParamClassificationEntryInstanceListT getEntryInstances();
};
