/*
 * Views over the classification graph: classifications list entries, entries list their instances
 * and their values, entry instances list value instances, and values list their value instances.
 * Downward links are reference families. Upward links are indices read from a field and resolved
 * against the document. A value instance takes VALUEID and VALUENAME from its value but keeps
 * VALUE and UNIT itself. Lookups by identifier scan a list for a text match, and the owners of a
 * node are found by scanning all candidate owners in the document.
 */
#include "m3dParamClassification.h"

#include "m3dParamDocument.h"
#include "metaKeys.h"

// ---------------------------------------------------------------------------
// Classifications and entries

const mzComStringC& m3dParamClassificationC::typeKey() { return metaKeyOnce<"PCLASS">(); }

M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamClassificationC, Entry, addEntryReference,
                                      m3dParamClassificationEntryReferencesC, m3dParamClassificationEntryC,
                                      getClassificationEntry)

m3dParamClassificationEntryC m3dParamClassificationC::findEntry(const mzComStringC& classId) {
    // Matches the classification's entries on CLASSID with m3dParamSameText; getClassId is called
    // there without a found pointer.
    return m3dParamFindFirst<m3dParamClassificationEntryC>(
        [&] { return getEntryCount(); }, [&](int i) { return getEntry(i); },
        [&](m3dParamClassificationEntryC& e) { return m3dParamSameText(e.getClassId(), classId); });
}

const mzComStringC& m3dParamClassificationEntryC::typeKey() { return metaKeyOnce<"PCLASSENTRY">(); }

mzComStringC m3dParamClassificationEntryC::getClassId(int* found) {
    // Unlike the other text fields here, CLASSID is read through getTypedProperty as a
    // metaObjStrC, and found is passed on to that read.
    return getTypedProperty<metaObjStrC>(*this, "CLASSID", found);
}

// An index into the document's classifications; getClassification resolves it on each call.
int m3dParamClassificationEntryC::getClassificationIndex() { return readReference("PCLASSREF"); }

m3dParamClassificationC m3dParamClassificationEntryC::getClassification() {
    return getDocument().getClassification(getClassificationIndex());
}

// An entry carries two reference families, its instances and its values, each with its own add
// method.
M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamClassificationEntryC, Instance, addInstanceReference,
                                      m3dParamClassificationEntryInstanceReferencesC,
                                      m3dParamClassificationEntryInstanceC, getClassificationEntryInstance)
M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamClassificationEntryC, Value, addValueReference,
                                      m3dParamClassificationValueReferencesC, m3dParamClassificationValueC,
                                      getClassificationValue)

m3dParamClassificationValueC m3dParamClassificationEntryC::findValue(const mzComStringC& valueId) {
    return m3dParamFindFirst<m3dParamClassificationValueC>(
        [&] { return getValueCount(); }, [&](int i) { return getValue(i); },
        [&](m3dParamClassificationValueC& v) { return m3dParamSameText(v.getValueId(), valueId); });
}

// Walks all models of the document with their classification-entry references and matches them
// against this node.
m3dParamModelListT m3dParamClassificationEntryC::getModels() {
    m3dParamDocumentC document = getDocument();
    return m3dParamOwnersListing<m3dParamModelC>(
        *this, document.getModelCount(), [&](int i) { return document.getModel(i); },
        [](m3dParamModelC& m) { return m.getClassificationEntryCount(); },
        [](m3dParamModelC& m, int j) { return m.getClassificationEntry(j); });
}

// ---------------------------------------------------------------------------
// Entry instances

const mzComStringC& m3dParamClassificationEntryInstanceC::typeKey() { return metaKeyOnce<"PCLASSENTRYI">(); }

mzComStringC m3dParamClassificationEntryInstanceC::getInstanceId() { return readString("INSTANCEID"); }

int m3dParamClassificationEntryInstanceC::getEntryIndex() { return readReference("PCLASSENTRYREF"); }

m3dParamClassificationEntryC m3dParamClassificationEntryInstanceC::getEntry() {
    return getDocument().getClassificationEntry(getEntryIndex());
}

M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamClassificationEntryInstanceC, ValueInstance, addValueInstanceReference,
                                      m3dParamClassificationValueInstanceReferencesC,
                                      m3dParamClassificationValueInstanceC, getClassificationValueInstance)

m3dParamClassificationValueInstanceC m3dParamClassificationEntryInstanceC::findValueInstance(
    const mzComStringC& valueId) {
    // Each comparison reads VALUEID through the value instance's referenced value, so every
    // candidate costs a document lookup before the text match.
    return m3dParamFindFirst<m3dParamClassificationValueInstanceC>(
        [&] { return getValueInstanceCount(); }, [&](int i) { return getValueInstance(i); },
        [&](m3dParamClassificationValueInstanceC& v) { return m3dParamSameText(v.getValueId(), valueId); });
}

m3dParamModelInstanceListT m3dParamClassificationEntryInstanceC::getModelInstances() {
    m3dParamDocumentC document = getDocument();
    // The same owner walk, over model instances and their entry-instance references.
    return m3dParamOwnersListing<m3dParamModelInstanceC>(
        *this, document.getModelInstanceCount(), [&](int i) { return document.getModelInstance(i); },
        [](m3dParamModelInstanceC& m) { return m.getClassificationEntryInstanceCount(); },
        [](m3dParamModelInstanceC& m, int j) { return m.getClassificationEntryInstance(j); });
}

// ---------------------------------------------------------------------------
// Values and value instances

const mzComStringC& m3dParamClassificationValueC::typeKey() { return metaKeyOnce<"PCLASSVALUE">(); }

mzComStringC m3dParamClassificationValueC::getValueId() { return readString("VALUEID"); }
mzComStringC m3dParamClassificationValueC::getValueName() { return readString("VALUENAME"); }
// Values and entry instances both point to their entry through the same PCLASSENTRYREF key.
int m3dParamClassificationValueC::getEntryIndex() { return readReference("PCLASSENTRYREF"); }

m3dParamClassificationEntryC m3dParamClassificationValueC::getEntry() {
    return getDocument().getClassificationEntry(getEntryIndex());
}

M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamClassificationValueC, Instance, addInstanceReference,
                                      m3dParamClassificationValueInstanceReferencesC,
                                      m3dParamClassificationValueInstanceC, getClassificationValueInstance)

const mzComStringC& m3dParamClassificationValueInstanceC::typeKey() { return metaKeyOnce<"PCLASSVALUEI">(); }

int m3dParamClassificationValueInstanceC::getClassificationValueIndex() { return readReference("PCLASSVALUEREF"); }

m3dParamClassificationValueC m3dParamClassificationValueInstanceC::getClassificationValue() {
    return getDocument().getClassificationValue(getClassificationValueIndex());
}

// VALUEID and VALUENAME come from the referenced value, while VALUE and UNIT below are fields of
// the instance itself.
mzComStringC m3dParamClassificationValueInstanceC::getValueId() { return getClassificationValue().getValueId(); }
mzComStringC m3dParamClassificationValueInstanceC::getValueName() { return getClassificationValue().getValueName(); }
mzComStringC m3dParamClassificationValueInstanceC::getValue() { return readString("VALUE"); }
mzComStringC m3dParamClassificationValueInstanceC::getUnit() { return readString("UNIT"); }

m3dParamClassificationEntryInstanceListT m3dParamClassificationValueInstanceC::getEntryInstances() {
    m3dParamDocumentC document = getDocument();
    // Walks every entry instance of the document with its value-instance references, matching them
    // against this node.
    return m3dParamOwnersListing<m3dParamClassificationEntryInstanceC>(
        *this, document.getClassificationEntryInstanceCount(),
        [&](int i) { return document.getClassificationEntryInstance(i); },
        [](m3dParamClassificationEntryInstanceC& e) { return e.getValueInstanceCount(); },
        [](m3dParamClassificationEntryInstanceC& e, int j) { return e.getValueInstance(j); });
}
