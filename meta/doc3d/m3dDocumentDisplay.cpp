/*
 * Read-only lookups of a document's "DOCDISPPLAY" child and its "MAT" matrix; every check goes
 * through hasChild or findChild, so nothing is ever added.
 */
#include "m3dDocumentDisplay.h"

bool m3dDocumentDisplayC::isPresentIn(const metaObjectC& document) { return document.hasChild(typeKey()); }

m3dDocumentDisplayC m3dDocumentDisplayC::findIn(const metaObjectC& document) {
    metaTreePtrT node = document.findChild(typeKey());
    return node ? m3dDocumentDisplayC(node, 0) : m3dDocumentDisplayC();
}

bool m3dDocumentDisplayC::hasMatrix() const { return hasChild(mObjMatrix4x4C::typeKey()); }

mObjMatrix4x4C m3dDocumentDisplayC::findMatrix() const {
    metaTreePtrT node = findChild(mObjMatrix4x4C::typeKey());
    return node ? mObjMatrix4x4C(node, 0) : mObjMatrix4x4C();
}

// A missing "MAT" gives an empty view here, which getMatrix4x4 answers with the identity and found
// 0.
void m3dDocumentDisplayC::getMatrix4x4(double out[16], int* found) const { findMatrix().getMatrix4x4(out, found); }
