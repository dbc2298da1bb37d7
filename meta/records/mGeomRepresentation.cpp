/*
 * Forwards each interface call to the class registered for the node's key, and builds and queries
 * alternative-format contents and the representation list. A content node is created unattached,
 * appended to its target, and only then filled with the file's bytes and its four strings. The
 * list methods hand each operation to every representation and search by format name or content
 * key.
 */
#include "mGeomRepresentation.h"

#include "metaObjScalar.h"
#include "metaViewRegistry.h"

// The alternative format and the mesh content (mesh/mMeshDoc.cpp) are
// registered in the table of the view classes (metaViewClasses.cpp).

// ---------------------------------------------------------------------------
// The interface

int mGeomRepresentationC::scale(double factor) {
    // The second argument is the answer when no class is registered for the key, so an
    // unregistered representation scales to 0.
    return metaForwardToPrototype<mGeomRepresentationC>(this, 0,
                                                        [&](mGeomRepresentationC* p) { return p->scale(factor); });
}

int mGeomRepresentationC::transform(const double matrix[16]) {
    return metaForwardToPrototype<mGeomRepresentationC>(this, 0,
                                                        [&](mGeomRepresentationC* p) { return p->transform(matrix); });
}

void mGeomRepresentationC::setUnitBase(double unit, bool flag) {
    // setUnitBase has no result; the lambda answers 0 only to give the forwarder a value, which is
    // dropped.
    metaForwardToPrototype<mGeomRepresentationC>(this, 0, [&](mGeomRepresentationC* p) {
        p->setUnitBase(unit, flag);
        return 0;
    });
}

metaObjectC mGeomRepresentationC::getContent() {
    // An empty metaObjectC is the answer for an unregistered key.
    return metaForwardToPrototype<mGeomRepresentationC>(this, metaObjectC(),
                                                        [](mGeomRepresentationC* p) { return p->getContent(); });
}

// The key of an empty view, so an unregistered representation or one without content gives an
// empty key.
mzComStringC mGeomRepresentationC::getContentKey() { return getContent().getKey(); }

// ---------------------------------------------------------------------------
// Alternative formats

mzComStringC mGeomRepAltFormatContentC::getFormatName() const {
    // The const_cast is needed because reading FMTNAME creates it when missing, so even this const
    // read may change the tree.
    return getTypedProperty<metaObjStrC>(const_cast<mGeomRepAltFormatContentC&>(*this), "FMTNAME");
}

mGeomRepAltFormatContentC mGeomRepAltFormatContentC::createNode(int owned) {
    return mGeomRepAltFormatContentC(metaTreeNewKeyNode(typeKey()), owned);
}

void mGeomRepAltFormatContentC::setFileName(const mzComStringC& name) { setTypedProperty<metaObjStrC>(*this, "FILENAME", name); }

void mGeomRepAltFormatContentC::setFormatName(const mzComStringC& name) {
    setTypedProperty<metaObjStrC>(*this, "FMTNAME", name);
}

void mGeomRepAltFormatContentC::setFormatVersion(const mzComStringC& version) {
    setTypedProperty<metaObjStrC>(*this, "FMTVERSION", version);
}

void mGeomRepAltFormatContentC::setFormatOptions(const mzComStringC& options) {
    setTypedProperty<metaObjStrC>(*this, "FMTOPTIONS", options);
}

void mGeomRepAltFormatC::addContentFromFile(metaObjectC& target, const mzComStringC& sourcePath,
                                            const mzComStringC& fileName, const mzComStringC& formatName,
                                            const mzComStringC& formatVersion, const mzComStringC& formatOptions) {
    if (!target.isValid()) return;
    // Created with owned 0 so that, once appended, the tree and not the view holds the node.
    mGeomRepAltFormatContentC content = mGeomRepAltFormatContentC::createNode(0);
    // When the append fails, neither the view nor a tree owns the node, so it is released here.
    if (!content.isValid() || !target.appendChild(content.getTreePtr(), 0)) {
        metaTreeRelease(content.getTreePtr());
        return;
    }
    content.loadFromFile(sourcePath);  // an unreadable file leaves the content without data
    content.setFormatName(formatName);
    content.setFormatVersion(formatVersion);
    content.setFormatOptions(formatOptions);
    content.setFileName(fileName);
}

int mGeomRepAltFormatC::scale(double) { return 0; }
int mGeomRepAltFormatC::transform(const double*) { return 0; }

// findChild does not create, so a node without ALTFMTREPCONTENT keeps its tree unchanged.
metaObjectC mGeomRepAltFormatC::getContent() { return metaObjectC(findChild(mGeomRepAltFormatContentC::typeKey()), 0); }

// ---------------------------------------------------------------------------
// The list

// Each representation edits only inside itself, so the passes walk the list
// as it was when they began.
void mGeomRepresentationsC::setUnitBase(double unit, int flag) {
    forEachFixed([&](mGeomRepresentationC representation) { representation.setUnitBase(unit, flag != 0); });
}

int mGeomRepresentationsC::scale(double factor) {
    // The per-representation answers, including an alternative format's 0, are ignored; the list
    // always answers 1.
    forEachFixed([&](mGeomRepresentationC representation) { representation.scale(factor); });
    return 1;
}

int mGeomRepresentationsC::transform(const double matrix[16]) {
    forEachFixed([&](mGeomRepresentationC representation) { representation.transform(matrix); });
    return 1;
}

mGeomRepAltFormatC mGeomRepresentationsC::findAltFormat(const mzComStringC& formatName) {
    for (int i = 0; i < getCount(); ++i) {
        mGeomRepresentationC representation = getAt(i);
        // Only ALTFMTREP nodes are compared; any other key is skipped before its content is read.
        if (!representation.keyEquals(mGeomRepAltFormatC::typeKey())) continue;
        mGeomRepAltFormatC format(representation.getTreePtr(), 0);
        mGeomRepAltFormatContentC content(format.getContent().getTreePtr(), 0);
        // compare with 0 ignores case, so a stored "STEP" matches a request for "step".
        if (content.getFormatName().compare(formatName, 0) == 0) return format;
    }
    return mGeomRepAltFormatC();
}

mGeomRepresentationC mGeomRepresentationsC::findByContentKey(const mzComStringC& contentKey) {
    for (int i = 0; i < getCount(); ++i) {
        mGeomRepresentationC representation = getAt(i);
        // Every representation without content has an empty key, so an empty contentKey returns
        // the first of them.
        if (representation.getContentKey() == contentKey) return representation;
    }
    return mGeomRepresentationC();
}
