// Attachments ("PATTACH", identified by "IDENT") and attributes ("PATTR",
// identified by "NAME", with an integer type code), with their instances
// ("PATTACHI"; "PATTRI", whose "VALUE" text has typed readings). A model
// lists the definitions, a definition its instances, and a model instance
// the instances it uses.
#pragma once

#include "m3dParamEntity.h"

class m3dParamAttachmentC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamAttachmentC, m3dParamEntityC)
    ~m3dParamAttachmentC() override = default;

    static const mzComStringC& typeKey();

    // The string "IDENT" (found or created).
    mzComStringC getIdent();
    // "PMODELREF" and the model there.
    int getModelRef();
    m3dParamModelC getModel();
    // "PATTACHIREFS": the attachment's instances in "PATTACHIS".
    M3D_PARAM_REFERENCE_FAMILY(Instance, addInstance, m3dParamAttachmentInstanceReferencesC,
                               m3dParamAttachmentInstanceC)

    // Nothing of an attachment is geometric: 1, nothing changes.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dParamAttachmentInstanceC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamAttachmentInstanceC, m3dParamEntityC)
    ~m3dParamAttachmentInstanceC() override = default;

    static const mzComStringC& typeKey();

    // "PATTACHREF" and the attachment there in "PATTACHS".
    int getAttachmentRef();
    m3dParamAttachmentC getAttachment();
    // The "IDENT" of its attachment; the instance holds none of its own.
    mzComStringC getIdent();
    // The model instances of the document, in order, once per entry of
    // their "PATTACHIREFS" that names this very node.
    m3dParamModelInstanceListT getModelInstances();

    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dParamAttributeC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamAttributeC, m3dParamEntityC)
    ~m3dParamAttributeC() override = default;

    static const mzComStringC& typeKey();

    int getModelRef();
    m3dParamModelC getModel();
    // The integer "TYPE" (0 when missing) and its four groups; the codes 4,
    // 9 and above 8 answer every predicate false.
    int getAttributeType();
    bool isType0or5();
    bool isType1or6();
    bool isType2or7();
    bool isType3or8();

    // "PATTRIREFS": the attribute's instances in "PATTRIS".
    M3D_PARAM_REFERENCE_FAMILY(Instance, addInstance, m3dParamAttributeInstanceReferencesC,
                               m3dParamAttributeInstanceC)
    // The first listed instance whose "VALUE" equals value exactly; an
    // empty view when none does.
    m3dParamAttributeInstanceC findInstance(const mzComStringC& value);

    // Visits each instance, whose slots change nothing. 1.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dParamAttributeInstanceC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamAttributeInstanceC, m3dParamEntityC)
    ~m3dParamAttributeInstanceC() override = default;

    static const mzComStringC& typeKey();

    // "PATTRIBUTEREF" and the attribute there in "PATTRS", with its NAME,
    // type and predicates (those of an empty attribute when it names none:
    // type 0).
    int getAttributeRef();
    m3dParamAttributeC getAttribute();
    mzComStringC getAttributeName();
    int getAttributeType();
    bool isType0or5();
    bool isType1or6();
    bool isType2or7();
    bool isType3or8();

    // The string "VALUE" (found or created) and its readings by the string
    // service: a text that does not parse as a whole reads 0.
    mzComStringC getValue();
    bool getBool();
    int getInteger();
    double getDouble();

    // The model instances of the document, in order, whose attribute
    // instance of this instance's attribute NAME is this very node.
    m3dParamModelInstanceListT getModelInstances();

    // Nothing of an attribute is geometric: 1, nothing changes.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};
