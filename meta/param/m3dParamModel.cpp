/*
 * Models and their instances keep ordered lists of references to document elements, and the
 * methods here search those references, gather classification data and pass scaling and transforms
 * down. Each finder goes through findReferenced and answers the first resolved element whose name,
 * ident or node matches, so an earlier reference wins over a later duplicate. A model instance
 * reaches its model by the index under "PMODELREF", and several instance finders consult the model
 * or the document first. Scaling or transforming a model visits each of its model instances, which
 * hand the work to their feature and annotation instances.
 */
#include "m3dParamModel.h"

#include "m3dParamDocument.h"
#include "m3dParamPasses.h"
#include "metaKeys.h"

namespace {

// The first of owner's count references whose resolved element passes.
template <class ElementT, class OwnerT, class CountF, class ResolveF, class MatchF>
ElementT findReferenced(OwnerT& owner, CountF count, ResolveF resolve, MatchF&& matches) {
    // count and resolve are member-function pointers; the lambdas bind them to owner so
    // m3dParamFindFirst sees a plain count and an index-to-element call.
    return m3dParamFindFirst<ElementT>([&] { return (owner.*count)(); }, [&](int i) { return (owner.*resolve)(i); },
                                       matches);
}

}  // namespace

// ---------------------------------------------------------------------------
// m3dParamModelC

const mzComStringC& m3dParamModelC::typeKey() { return metaKeyOnce<"PMODEL">(); }
const mzComStringC& m3dParamPartC::typeKey() { return metaKeyOnce<"PPART">(); }
const mzComStringC& m3dParamAssemblyC::typeKey() { return metaKeyOnce<"PASM">(); }

M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamModelC, Annotation, addAnnotationReference,
                                      m3dParamAnnotationReferencesC, m3dParamAnnotationC, getAnnotation)
M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamModelC, Attachment, addAttachmentReference,
                                      m3dParamAttachmentReferencesC, m3dParamAttachmentC, getAttachment)
M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamModelC, Attribute, addAttributeReference, m3dParamAttributeReferencesC,
                                      m3dParamAttributeC, getAttribute)
M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamModelC, ClassificationEntry, addClassificationEntryReference,
                                      m3dParamClassificationEntryReferencesC, m3dParamClassificationEntryC,
                                      getClassificationEntry)
M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamModelC, Feature, addFeatureReference, m3dParamFeatureReferencesC,
                                      m3dParamFeatureC, getFeature)
M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamModelC, ModelInstance, addModelInstanceReference,
                                      m3dParamModelInstanceReferencesC, m3dParamModelInstanceC, getModelInstance)

m3dParamAttributeC m3dParamModelC::findAttribute(const mzComStringC& name) {
    // Each resolved attribute's name is compared with m3dParamSameText in reference order; with
    // two attributes of one name, the earlier reference is found.
    return findReferenced<m3dParamAttributeC>(*this, &m3dParamModelC::getAttributeCount, &m3dParamModelC::getAttribute,
                                              [&](m3dParamAttributeC& e) { return m3dParamSameText(e.getName(), name); });
}

m3dParamFeatureC m3dParamModelC::findFeature(const mzComStringC& name) {
    return findReferenced<m3dParamFeatureC>(*this, &m3dParamModelC::getFeatureCount, &m3dParamModelC::getFeature,
                                            [&](m3dParamFeatureC& e) { return m3dParamSameText(e.getName(), name); });
}

m3dParamModelInstanceC m3dParamModelC::findModelInstance(const mzComStringC& name) {
    return findReferenced<m3dParamModelInstanceC>(
        *this, &m3dParamModelC::getModelInstanceCount, &m3dParamModelC::getModelInstance,
        [&](m3dParamModelInstanceC& e) { return m3dParamSameText(e.getName(), name); });
}

// An entry matches only when it belongs to exactly the given classification node and has the class
// id, so the same class id under another classification is passed over.
m3dParamClassificationEntryC m3dParamModelC::findClassificationEntry(const m3dParamClassificationC& classification,
                                                                     const mzComStringC& classId) {
    return findReferenced<m3dParamClassificationEntryC>(
        *this, &m3dParamModelC::getClassificationEntryCount, &m3dParamModelC::getClassificationEntry,
        [&](m3dParamClassificationEntryC& e) {
            // The class id is read only for an entry of that very node.
            return m3dParamSameNode(e.getClassification(), classification) &&
                   m3dParamSameText(e.getClassId(), classId);
        });
}

// The model borrows the identifier of its first model instance, ignoring any others, and is empty
// when it has none.
mzComStringC m3dParamModelC::getMIdent() {
    if (getModelInstanceCount() <= 0) return mzComStringC();
    return getModelInstance(0).getMIdent();
}

int m3dParamModelC::scale(double factor) {
    // The qualified call runs m3dParamModelInstanceC::scale itself rather than any override a more
    // derived instance class might have; the count is re-read on every pass.
    for (int i = 0; i < getModelInstanceCount(); ++i) getModelInstance(i).m3dParamModelInstanceC::scale(factor);
    return 1;
}

int m3dParamModelC::transform(const double matrix[16]) {
    // As in scale, the model-instance version is called directly for each instance.
    for (int i = 0; i < getModelInstanceCount(); ++i) getModelInstance(i).m3dParamModelInstanceC::transform(matrix);
    return 1;
}

// ---------------------------------------------------------------------------
// m3dParamModelInstanceC

const mzComStringC& m3dParamModelInstanceC::typeKey() { return metaKeyOnce<"PMODELI">(); }
const mzComStringC& m3dParamPartInstanceC::typeKey() { return metaKeyOnce<"PPARTI">(); }
const mzComStringC& m3dParamAssemblyInstanceC::typeKey() { return metaKeyOnce<"PASMI">(); }

M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamModelInstanceC, AnnotationInstance, addAnnotationInstanceReference,
                                      m3dParamAnnotationInstanceReferencesC, m3dParamAnnotationInstanceC,
                                      getAnnotationInstance)
M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamModelInstanceC, AttachmentInstance, addAttachmentInstanceReference,
                                      m3dParamAttachmentInstanceReferencesC, m3dParamAttachmentInstanceC,
                                      getAttachmentInstance)
M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamModelInstanceC, AttributeInstance, addAttributeInstanceReference,
                                      m3dParamAttributeInstanceReferencesC, m3dParamAttributeInstanceC,
                                      getAttributeInstance)
M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamModelInstanceC, ClassificationEntryInstance,
                                      addClassificationEntryInstanceReference,
                                      m3dParamClassificationEntryInstanceReferencesC,
                                      m3dParamClassificationEntryInstanceC, getClassificationEntryInstance)
M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamModelInstanceC, FeatureInstance, addFeatureInstanceReference,
                                      m3dParamFeatureInstanceReferencesC, m3dParamFeatureInstanceC,
                                      getFeatureInstance)

m3dParamAnnotationInstanceC m3dParamModelInstanceC::findAnnotationInstance(const m3dParamAnnotationC& annotation) {
    // Matched by node identity, not by content, so an annotation with equal values in another node
    // does not match.
    return findReferenced<m3dParamAnnotationInstanceC>(
        *this, &m3dParamModelInstanceC::getAnnotationInstanceCount, &m3dParamModelInstanceC::getAnnotationInstance,
        [&](m3dParamAnnotationInstanceC& e) { return m3dParamSameNode(e.getAnnotation(), annotation); });
}

m3dParamAttachmentInstanceC m3dParamModelInstanceC::findAttachmentInstance(const mzComStringC& ident) {
    return findReferenced<m3dParamAttachmentInstanceC>(
        *this, &m3dParamModelInstanceC::getAttachmentInstanceCount, &m3dParamModelInstanceC::getAttachmentInstance,
        [&](m3dParamAttachmentInstanceC& e) { return m3dParamSameText(e.getIdent(), ident); });
}

m3dParamAttachmentInstanceC m3dParamModelInstanceC::findAttachmentInstance(m3dParamAttachmentC& attachment) {
    // Only the ident is passed on, so any attachment sharing that ident finds the same first
    // instance.
    return findAttachmentInstance(attachment.getIdent());
}

m3dParamAttributeInstanceC m3dParamModelInstanceC::findAttributeInstance(const mzComStringC& name) {
    // Compares the attribute name each instance reports, in reference order.
    return findReferenced<m3dParamAttributeInstanceC>(
        *this, &m3dParamModelInstanceC::getAttributeInstanceCount, &m3dParamModelInstanceC::getAttributeInstance,
        [&](m3dParamAttributeInstanceC& e) { return m3dParamSameText(e.getAttributeName(), name); });
}

m3dParamAttributeInstanceC m3dParamModelInstanceC::findAttributeInstance(m3dParamAttributeC& attribute) {
    return findAttributeInstance(attribute.getName());
}

m3dParamClassificationEntryInstanceC m3dParamModelInstanceC::findClassificationEntryInstance(
    const m3dParamClassificationEntryC& entry) {
    // Matched by the entry node each instance refers to.
    return findReferenced<m3dParamClassificationEntryInstanceC>(
        *this, &m3dParamModelInstanceC::getClassificationEntryInstanceCount,
        &m3dParamModelInstanceC::getClassificationEntryInstance,
        [&](m3dParamClassificationEntryInstanceC& e) { return m3dParamSameNode(e.getEntry(), entry); });
}

m3dParamClassificationEntryInstanceC m3dParamModelInstanceC::findClassificationEntryInstance(
    const m3dParamClassificationC& classification, const mzComStringC& classId) {
    // Two steps: the model's first entry for that classification and class id, then the first
    // instance here that refers to that entry node; an instance of a later matching entry of the
    // model is not found.
    return findClassificationEntryInstance(getModel().findClassificationEntry(classification, classId));
}

m3dParamClassificationEntryInstanceC m3dParamModelInstanceC::findClassificationEntryInstance(
    const mzComStringC& classificationName, const mzComStringC& classId) {
    // The classification is looked up by name in the document, then the search continues as above.
    return findClassificationEntryInstance(getDocument().findClassification(classificationName), classId);
}

m3dParamFeatureInstanceC m3dParamModelInstanceC::findFeatureInstance(const mzComStringC& featureName) {
    return findReferenced<m3dParamFeatureInstanceC>(
        *this, &m3dParamModelInstanceC::getFeatureInstanceCount, &m3dParamModelInstanceC::getFeatureInstance,
        [&](m3dParamFeatureInstanceC& e) { return m3dParamSameText(e.getFeatureName(), featureName); });
}

m3dParamFeatureInstanceC m3dParamModelInstanceC::findFeatureInstance(m3dParamFeatureC& feature) {
    // Only the feature's name is passed on, so same-named features all lead to the first instance
    // reporting that name.
    return findFeatureInstance(feature.getName());
}

// The model is held as an index into the document's models, read from "PMODELREF".
int m3dParamModelInstanceC::getModelIndex() { return readReference("PMODELREF"); }

m3dParamModelC m3dParamModelInstanceC::getModel() { return getDocument().getModel(getModelIndex()); }

mzComStringC m3dParamModelInstanceC::getMIdent() {
    // The identifier is an attribute instance named "MIDENT"; when none is found, an empty string
    // is returned in place of its value.
    m3dParamAttributeInstanceC identifier = findAttributeInstance(mzComStringC("MIDENT", -1));
    return identifier.isValid() ? identifier.getValue() : mzComStringC();
}

// Groups entry instances by classification name: the first record in list with that name is
// reused, otherwise one is appended, and each entry instance adds one id record with its class id
// and instance id plus one variable per value instance. With an empty list and entry instances of
// classifications A, A and B, the list ends with records A (two ids) and B (one id). Because
// existing records are reused, filling the same list twice appends every id again.
void m3dParamModelInstanceC::fillDocClassifyList(mDocClassifyListC list) {
    for (int i = 0; i < getClassificationEntryInstanceCount(); ++i) {
        m3dParamClassificationEntryInstanceC entryInstance = getClassificationEntryInstance(i);
        m3dParamClassificationEntryC entry = entryInstance.getEntry();
        const mzComStringC name = entry.getClassification().getName();
        mDocClassifyInfoC record = m3dParamFindFirst<mDocClassifyInfoC>(
            [&] { return list.getCount(); }, [&](int n) { return list.getAt(n); },
            [&](mDocClassifyInfoC& r) { return m3dParamSameText(r.getName(), name); });
        if (!record.isValid()) {
            record = list.add();
            record.setName(name);
        }
        mDocClassifyIdInfoC identifier = record.getIdList().add();
        identifier.setClassId(entry.getClassId());
        identifier.setInstId(entryInstance.getInstanceId());
        mDocClassifyVarListC variables = identifier.getVarList();
        for (int j = 0; j < entryInstance.getValueInstanceCount(); ++j) {
            m3dParamClassificationValueInstanceC valueInstance = entryInstance.getValueInstance(j);
            mDocClassifyVarInfoC variable = variables.add();
            variable.setVarId(valueInstance.getValueId());
            variable.setVarName(valueInstance.getValueName());
            variable.setValue(valueInstance.getValue());
            variable.setUnit(valueInstance.getUnit());
        }
    }
}

mDocClassifyListC m3dParamModelInstanceC::getDocClassifyList() {
    // A fresh list is made on each call, so the result holds only this instance's classifications.
    mDocClassifyListC list = mDocClassifyListC::create(0);
    fillDocClassifyList(list);
    return list;
}

int m3dParamModelInstanceC::scale(double factor) {
    // Feature instances are handled before annotation instances, and 1 is returned whatever the
    // helpers do; transform below follows the same order.
    scaleFeatureInstances(*this, factor);
    scaleAnnotationInstances(*this, factor);
    return 1;
}

int m3dParamModelInstanceC::transform(const double matrix[16]) {
    transformFeatureInstances(*this, matrix);
    transformAnnotationInstances(*this, matrix);
    return 1;
}
