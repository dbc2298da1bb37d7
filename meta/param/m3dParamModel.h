// Models ("PMODEL", and the part and assembly kinds "PPART" and "PASM")
// and model instances ("PMODELI", "PPARTI", "PASMI"): a model lists the
// definitions it is made of, a model instance (one member of the part
// family) the instances of them it uses.
//
// The part and assembly kinds are registered under "m3dParamModelC" and
// "m3dParamModelInstanceC" only, so a plain entity view of one of them finds
// no class and leaves it alone.
#pragma once

#include "m3dParamEntity.h"
#include "mDocClassify.h"

class m3dParamModelC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamModelC, m3dParamEntityC)
    ~m3dParamModelC() override = default;

    static constexpr const char* kInterfaceName = "m3dParamModelC";
    static const mzComStringC& typeKey();

    M3D_PARAM_REFERENCE_FAMILY(Annotation, addAnnotationReference, m3dParamAnnotationReferencesC, m3dParamAnnotationC)
    M3D_PARAM_REFERENCE_FAMILY(Attachment, addAttachmentReference, m3dParamAttachmentReferencesC, m3dParamAttachmentC)
    M3D_PARAM_REFERENCE_FAMILY(Attribute, addAttributeReference, m3dParamAttributeReferencesC, m3dParamAttributeC)
    M3D_PARAM_REFERENCE_FAMILY(ClassificationEntry, addClassificationEntryReference, m3dParamClassificationEntryReferencesC,
                               m3dParamClassificationEntryC)
    M3D_PARAM_REFERENCE_FAMILY(Feature, addFeatureReference, m3dParamFeatureReferencesC, m3dParamFeatureC)
    M3D_PARAM_REFERENCE_FAMILY(ModelInstance, addModelInstanceReference, m3dParamModelInstanceReferencesC, m3dParamModelInstanceC)

    // The first referenced element whose NAME equals name exactly; an empty
    // view when none does.
    m3dParamAttributeC findAttribute(const mzComStringC& name);
    m3dParamFeatureC findFeature(const mzComStringC& name);
    m3dParamModelInstanceC findModelInstance(const mzComStringC& name);
    // The first referenced entry of that very classification node whose
    // "CLASSID" equals classId exactly.
    m3dParamClassificationEntryC findClassificationEntry(const m3dParamClassificationC& classification,
                                                         const mzComStringC& classId);
    // The "MIDENT" of the first model instance; empty without one.
    mzComStringC getMIdent();

    // Each model instance the model lists (m3dParamPasses.h).
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dParamPartC : public m3dParamModelC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamPartC, m3dParamModelC)
    ~m3dParamPartC() override = default;
    static const mzComStringC& typeKey();
};

class m3dParamAssemblyC : public m3dParamModelC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamAssemblyC, m3dParamModelC)
    ~m3dParamAssemblyC() override = default;
    static const mzComStringC& typeKey();
};

class m3dParamModelInstanceC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamModelInstanceC, m3dParamEntityC)
    ~m3dParamModelInstanceC() override = default;

    static constexpr const char* kInterfaceName = "m3dParamModelInstanceC";
    static const mzComStringC& typeKey();

    M3D_PARAM_REFERENCE_FAMILY(AnnotationInstance, addAnnotationInstanceReference, m3dParamAnnotationInstanceReferencesC,
                               m3dParamAnnotationInstanceC)
    M3D_PARAM_REFERENCE_FAMILY(AttachmentInstance, addAttachmentInstanceReference, m3dParamAttachmentInstanceReferencesC,
                               m3dParamAttachmentInstanceC)
    M3D_PARAM_REFERENCE_FAMILY(AttributeInstance, addAttributeInstanceReference, m3dParamAttributeInstanceReferencesC,
                               m3dParamAttributeInstanceC)
    M3D_PARAM_REFERENCE_FAMILY(ClassificationEntryInstance, addClassificationEntryInstanceReference, m3dParamClassificationEntryInstanceReferencesC,
                               m3dParamClassificationEntryInstanceC)
    M3D_PARAM_REFERENCE_FAMILY(FeatureInstance, addFeatureInstanceReference, m3dParamFeatureInstanceReferencesC, m3dParamFeatureInstanceC)

    // The first referenced instance whose definition matches; an empty view
    // when none does. Texts are compared exactly, definitions by node.
    m3dParamAnnotationInstanceC findAnnotationInstance(const m3dParamAnnotationC& annotation);
    m3dParamAttachmentInstanceC findAttachmentInstance(const mzComStringC& ident);
    m3dParamAttachmentInstanceC findAttachmentInstance(m3dParamAttachmentC& attachment);
    m3dParamAttributeInstanceC findAttributeInstance(const mzComStringC& name);
    m3dParamAttributeInstanceC findAttributeInstance(m3dParamAttributeC& attribute);
    m3dParamClassificationEntryInstanceC findClassificationEntryInstance(const m3dParamClassificationEntryC& entry);
    // Through the model's entry of that classification with that class id.
    m3dParamClassificationEntryInstanceC findClassificationEntryInstance(
        const m3dParamClassificationC& classification, const mzComStringC& classId);
    // Through the document's classification of that NAME.
    m3dParamClassificationEntryInstanceC findClassificationEntryInstance(const mzComStringC& classificationName,
                                                                         const mzComStringC& classId);
    m3dParamFeatureInstanceC findFeatureInstance(const mzComStringC& featureName);
    m3dParamFeatureInstanceC findFeatureInstance(m3dParamFeatureC& feature);

    // "PMODELREF" and the model there.
    int getModelIndex();
    m3dParamModelC getModel();
    // The VALUE of the attribute instance whose attribute is named
    // "MIDENT"; empty without one.
    mzComStringC getMIdent();

    // The document classification records of the instance's entry
    // instances: one "DOCCLASSIFYINFO" per classification NAME (found in
    // the list by NAME, else appended), with one identifier record (CLASSID,
    // INSTID and the variable list) per entry instance reference and one
    // variable record per value instance reference.
    void fillDocClassifyList(mDocClassifyListC list);
    // A new unattached "DOCCLASSIFYLIST" filled so; the view does not own
    // it: the caller attaches or releases it.
    mDocClassifyListC getDocClassifyList();

    // The feature instances, then the annotation instances, copied on
    // write (m3dParamPasses.h).
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dParamPartInstanceC : public m3dParamModelInstanceC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamPartInstanceC, m3dParamModelInstanceC)
    ~m3dParamPartInstanceC() override = default;
    static const mzComStringC& typeKey();
};

class m3dParamAssemblyInstanceC : public m3dParamModelInstanceC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamAssemblyInstanceC, m3dParamModelInstanceC)
    ~m3dParamAssemblyInstanceC() override = default;
    static const mzComStringC& typeKey();
};
