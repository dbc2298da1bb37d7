// Classifications ("PCLASS") with their entries ("PCLASSENTRY", identified
// by "CLASSID"), values and the instances of both. None of them is
// geometric: their slots are the entity's, which find the class itself and
// answer 1.
#pragma once

#include "m3dParamEntity.h"

class m3dParamClassificationC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamClassificationC, m3dParamEntityC)
    ~m3dParamClassificationC() override = default;

    static mzComStringC typeKey();

    // "PCLASSENTRYREFS": the classification's entries in "PCLASSENTRIES".
    M3D_PARAM_REFERENCE_FAMILY(Entry, addEntryReference, m3dParamClassificationEntryReferencesC, m3dParamClassificationEntryC)
    // The first referenced entry whose "CLASSID" equals classId exactly; an
    // empty view when none does.
    m3dParamClassificationEntryC findEntry(const mzComStringC& classId);
};

class m3dParamClassificationEntryC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamClassificationEntryC, m3dParamEntityC)
    ~m3dParamClassificationEntryC() override = default;

    static mzComStringC typeKey();

    // The string "CLASSID" (found or created).
    mzComStringC getClassId(int* found = nullptr);
    // "PCLASSREF" and the classification there in "PCLASSES".
    int getClassificationIndex();
    m3dParamClassificationC getClassification();
};

class m3dParamClassificationEntryInstanceC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamClassificationEntryInstanceC, m3dParamEntityC)
    ~m3dParamClassificationEntryInstanceC() override = default;

    static mzComStringC typeKey();

    // "PCLASSENTRYREF" and the entry there in "PCLASSENTRIES".
    int getEntryIndex();
    m3dParamClassificationEntryC getEntry();
};

class m3dParamClassificationValueC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamClassificationValueC, m3dParamEntityC)
    ~m3dParamClassificationValueC() override = default;

    static mzComStringC typeKey();
};

class m3dParamClassificationValueInstanceC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamClassificationValueInstanceC, m3dParamEntityC)
    ~m3dParamClassificationValueInstanceC() override = default;

    static mzComStringC typeKey();
};
