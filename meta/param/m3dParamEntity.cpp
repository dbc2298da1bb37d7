/*
 * Implements the entity base: finding the owning document through the nearest "PDOC" ancestor,
 * reading and writing NAME, TYPE and other typed properties, and forwarding scale and transform to
 * a registered class. A single reference is just an integer property. Placed instances resolve
 * their location and feature-vector references against the document's lists, so they only resolve
 * under a document node. Reference lists read and append number children.
 */
#include "m3dParamEntity.h"

#include "m3dParamDocument.h"
#include "metaViewRegistry.h"

m3dParamDocumentC m3dParamEntityC::getDocument() const {
    return m3dParamDocumentC(findAncestor(m3dParamDocumentC::typeKey()), 0);
}

mzComStringC m3dParamEntityC::getName(int* found) { return getTypedProperty<metaObjStrC>(*this, "NAME", found); }

mzComStringC m3dParamEntityC::getType(int* found) { return getTypedProperty<metaObjStrC>(*this, "TYPE", found); }

int m3dParamEntityC::scale(double factor) {
    // When there is no registered class, or this view is the prototype itself, the answer is the
    // default 1.
    return metaForwardToPrototype<m3dParamEntityC>(this, 1, [&](m3dParamEntityC* p) { return p->scale(factor); });
}

int m3dParamEntityC::transform(const double matrix[16]) {
    return metaForwardToPrototype<m3dParamEntityC>(this, 1, [&](m3dParamEntityC* p) { return p->transform(matrix); });
}

// A single reference is stored and read like any other integer property; nothing checks it against
// the target list.
int m3dParamEntityC::readReference(const char* key) { return readInt(key); }

void m3dParamEntityC::writeReference(const char* key, int position) { writeInt(key, position); }

int m3dParamEntityC::readInt(const char* key) { return getTypedProperty<metaObjIntC>(*this, key); }

void m3dParamEntityC::writeInt(const char* key, int value) { setTypedProperty<metaObjIntC>(*this, key, value); }

mzComStringC m3dParamEntityC::readString(const char* key) { return getTypedProperty<metaObjStrC>(*this, key); }

void m3dParamEntityC::writeString(const char* key, const mzComStringC& value) {
    setTypedProperty<metaObjStrC>(*this, key, value);
}

m3dParamFeatureVectorC m3dParamPlacedInstanceC::getFeatureVector() {
    return getDocument().getFeatureVector(getFeatureVectorRef());
}

int m3dParamPlacedInstanceC::getFeatureVectorRef() { return readReference("PFEATUREVECTORREF"); }

void m3dParamPlacedInstanceC::setFeatureVectorRef(int position) { writeReference("PFEATUREVECTORREF", position); }

m3dParamLocationC m3dParamPlacedInstanceC::getLocation() { return getDocument().getLocation(getLocationRef()); }

int m3dParamPlacedInstanceC::getLocationRef() { return readReference("PLOCATIONREF"); }

void m3dParamPlacedInstanceC::setLocationRef(int position) { writeReference("PLOCATIONREF", position); }

// A missing child leaves number at 0.0, so the answer is 0 with *found 0. Truncation toward zero
// means a child holding 2.9 reads 2, and one holding -0.5 reads 0, which names position 0.
int m3dParamReferenceListC::get(int index, int* found) const {
    metaTreePtrT child = getChild(index);
    if (found) *found = child ? 1 : 0;
    double number = 0.0;
    if (child) metaTreeGetDouble(child, &number);
    return metaNumberToInt(number);
}

void m3dParamReferenceListC::append(int value) { m3dParamAppendInt(*this, value); }

void m3dParamAppendInt(metaObjectC& list, int value) {
    if (!list.isValid()) return;
    metaTreePtrT node = metaTreeNewIntNode(value);
    // If the append is refused, the new node is released so it does not leak; if the node could
    // not be created, nothing happens.
    if (node && !list.appendChild(node, 0)) metaTreeRelease(node);
}
