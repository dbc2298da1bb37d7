/*
 * Views over attachment and attribute nodes and their instances, each reading its own fields by
 * key and reaching its definition or model through an index resolved against the document. An
 * instance exposes its definition's identity (IDENT, or NAME and type code) by looking the
 * definition up on every call. Attachments, attachment instances and attribute instances leave
 * scale and transform as no-ops that return 1, and an attribute only forwards them to its
 * instances. The model instances that use an instance are found by scanning every model instance
 * in the document.
 */
#include "m3dParamAttribute.h"

#include "m3dParamDocument.h"
#include "metaKeys.h"

namespace {

// The type code is one of the two.
bool typeIn(int type, int a, int b) { return type == a || type == b; }

}  // namespace

// ---------------------------------------------------------------------------
// Attachments

const mzComStringC& m3dParamAttachmentC::typeKey() { return metaKeyOnce<"PATTACH">(); }

mzComStringC m3dParamAttachmentC::getIdent() { return readString("IDENT"); }

int m3dParamAttachmentC::getModelRef() { return readReference("PMODELREF"); }

m3dParamModelC m3dParamAttachmentC::getModel() { return getDocument().getModel(getModelRef()); }

M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamAttachmentC, Instance, addInstance,
                                      m3dParamAttachmentInstanceReferencesC, m3dParamAttachmentInstanceC,
                                      getAttachmentInstance)

int m3dParamAttachmentC::scale(double) { return 1; }

int m3dParamAttachmentC::transform(const double*) { return 1; }

const mzComStringC& m3dParamAttachmentInstanceC::typeKey() { return metaKeyOnce<"PATTACHI">(); }

int m3dParamAttachmentInstanceC::getAttachmentRef() { return readReference("PATTACHREF"); }

m3dParamAttachmentC m3dParamAttachmentInstanceC::getAttachment() {
    return getDocument().getAttachment(getAttachmentRef());
}

// IDENT comes from the referenced attachment, which is found anew on each call.
mzComStringC m3dParamAttachmentInstanceC::getIdent() { return getAttachment().getIdent(); }

m3dParamModelInstanceListT m3dParamAttachmentInstanceC::getModelInstances() {
    m3dParamDocumentC document = getDocument();
    // Walks every model instance of the document together with its attachment-instance references,
    // matching them against this node.
    return m3dParamOwnersListing<m3dParamModelInstanceC>(
        *this, document.getModelInstanceCount(), [&](int i) { return document.getModelInstance(i); },
        [](m3dParamModelInstanceC& m) { return m.getAttachmentInstanceCount(); },
        [](m3dParamModelInstanceC& m, int j) { return m.getAttachmentInstance(j); });
}

int m3dParamAttachmentInstanceC::scale(double) { return 1; }

int m3dParamAttachmentInstanceC::transform(const double*) { return 1; }

// ---------------------------------------------------------------------------
// Attributes

const mzComStringC& m3dParamAttributeC::typeKey() { return metaKeyOnce<"PATTR">(); }

int m3dParamAttributeC::getModelRef() { return readReference("PMODELREF"); }

m3dParamModelC m3dParamAttributeC::getModel() { return getDocument().getModel(getModelRef()); }

int m3dParamAttributeC::getAttributeType() { return readInt("TYPE"); }
// The type codes pair up five apart. Code 7 makes isType2or7 true and the other three false, while
// 4, 9 or a negative code makes all four false.
bool m3dParamAttributeC::isType0or5() { return typeIn(getAttributeType(), 0, 5); }
bool m3dParamAttributeC::isType1or6() { return typeIn(getAttributeType(), 1, 6); }
bool m3dParamAttributeC::isType2or7() { return typeIn(getAttributeType(), 2, 7); }
bool m3dParamAttributeC::isType3or8() { return typeIn(getAttributeType(), 3, 8); }

M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamAttributeC, Instance, addInstance,
                                      m3dParamAttributeInstanceReferencesC, m3dParamAttributeInstanceC,
                                      getAttributeInstance)

m3dParamAttributeInstanceC m3dParamAttributeC::findInstance(const mzComStringC& value) {
    // The count and the getter are passed as callables, and the match compares VALUE with
    // m3dParamSameText.
    return m3dParamFindFirst<m3dParamAttributeInstanceC>(
        [&] { return getInstanceCount(); }, [&](int i) { return getInstance(i); },
        [&](m3dParamAttributeInstanceC& e) { return m3dParamSameText(e.getValue(), value); });
}

int m3dParamAttributeC::scale(double factor) {
    // Dispatches virtually to each instance's scale, which for attribute instances changes
    // nothing; 1 is returned regardless.
    for (int i = 0; i < getInstanceCount(); ++i) getInstance(i).scale(factor);
    return 1;
}

int m3dParamAttributeC::transform(const double matrix[16]) {
    for (int i = 0; i < getInstanceCount(); ++i) getInstance(i).transform(matrix);
    return 1;
}

const mzComStringC& m3dParamAttributeInstanceC::typeKey() { return metaKeyOnce<"PATTRI">(); }

int m3dParamAttributeInstanceC::getAttributeRef() { return readReference("PATTRIBUTEREF"); }

m3dParamAttributeC m3dParamAttributeInstanceC::getAttribute() {
    return getDocument().getAttribute(getAttributeRef());
}

mzComStringC m3dParamAttributeInstanceC::getAttributeName() { return getAttribute().getName(); }
// Goes through getAttribute, so this call and every predicate below resolve PATTRIBUTEREF against
// the document again.
int m3dParamAttributeInstanceC::getAttributeType() { return getAttribute().getAttributeType(); }
bool m3dParamAttributeInstanceC::isType0or5() { return typeIn(getAttributeType(), 0, 5); }
bool m3dParamAttributeInstanceC::isType1or6() { return typeIn(getAttributeType(), 1, 6); }
bool m3dParamAttributeInstanceC::isType2or7() { return typeIn(getAttributeType(), 2, 7); }
bool m3dParamAttributeInstanceC::isType3or8() { return typeIn(getAttributeType(), 3, 8); }

mzComStringC m3dParamAttributeInstanceC::getValue() { return readString("VALUE"); }
bool m3dParamAttributeInstanceC::getBool() { return getValue().toInt() != 0; }
int m3dParamAttributeInstanceC::getInteger() { return getValue().toLong(); }
double m3dParamAttributeInstanceC::getDouble() { return getValue().toDouble(); }

m3dParamModelInstanceListT m3dParamAttributeInstanceC::getModelInstances() {
    m3dParamModelInstanceListT result;
    m3dParamDocumentC document = getDocument();
    // The NAME is read once, before the loop, instead of once per model instance.
    const mzComStringC name = getAttributeName();
    for (int i = 0; i < document.getModelInstanceCount(); ++i) {
        m3dParamModelInstanceC instance = document.getModelInstance(i);
        // A model instance qualifies when the attribute instance it finds under this NAME is this
        // very node. Each model instance is therefore added at most once, unlike in the
        // reference-based owner listings.
        if (m3dParamSameNode(instance.findAttributeInstance(name), *this)) result.pushBack(instance);
    }
    return result;
}

int m3dParamAttributeInstanceC::scale(double) { return 1; }

int m3dParamAttributeInstanceC::transform(const double*) { return 1; }
