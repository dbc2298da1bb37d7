/*
 * Geometry representations forward scale, transform, unit changes and content lookup to their
 * prototype, with 0 or an empty object as the fallback result. The alternative-format
 * representation answers 0 to scale and transform and keeps its content in a typed child. The list
 * applies each operation to every element and finds one by format name or by content key. When
 * nothing matches, the search returns an empty view.
 */
#include "mGeomRepresentation.h"

#include "metaObjScalar.h"
#include "metaViewRegistry.h"

// The alternative format is registered in the table of the view classes
// (metaViewClasses.cpp); the mesh content comes with the mesh documents.

// ---------------------------------------------------------------------------
// The interface

int mGeomRepresentationC::scale(double factor) {
    // 0 is the value passed for the case where the call is not forwarded.
    return metaForwardToPrototype<mGeomRepresentationC>(this, 0,
                                                        [&](mGeomRepresentationC* p) { return p->scale(factor); });
}

int mGeomRepresentationC::transform(const double matrix[16]) {
    return metaForwardToPrototype<mGeomRepresentationC>(this, 0,
                                                        [&](mGeomRepresentationC* p) { return p->transform(matrix); });
}

void mGeomRepresentationC::setUnitBase(double unit, bool flag) {
    metaForwardToPrototype<mGeomRepresentationC>(this, 0, [&](mGeomRepresentationC* p) {
        p->setUnitBase(unit, flag);
        // The forwarding helper needs a result, so this void call gives back a dummy 0.
        return 0;
    });
}

metaObjectC mGeomRepresentationC::getContent() {
    return metaForwardToPrototype<mGeomRepresentationC>(this, metaObjectC(),
                                                        [](mGeomRepresentationC* p) { return p->getContent(); });
}

mzComStringC mGeomRepresentationC::getContentKey() { return getContent().getKey(); }

// ---------------------------------------------------------------------------
// Alternative formats

mzComStringC mGeomRepAltFormatContentC::getFormatName() const {
    // The const_cast is needed because getTypedProperty takes a non-const view.
    return getTypedProperty<metaObjStrC>(const_cast<mGeomRepAltFormatContentC&>(*this), "FMTNAME");
}

// Alternative formats do not take part in geometric changes and report 0 for both.
int mGeomRepAltFormatC::scale(double) { return 0; }
int mGeomRepAltFormatC::transform(const double*) { return 0; }

metaObjectC mGeomRepAltFormatC::getContent() { return metaObjectC(findChild(mGeomRepAltFormatContentC::typeKey()), 0); }

// ---------------------------------------------------------------------------
// The list

void mGeomRepresentationsC::setUnitBase(double unit, int flag) {
    // The int flag becomes the bool each element takes; any nonzero value counts as true.
    for (int i = 0; i < getCount(); ++i) getAt(i).setUnitBase(unit, flag != 0);
}

int mGeomRepresentationsC::scale(double factor) {
    // Element results are ignored and the list always reports 1; transform below does the same.
    for (int i = 0; i < getCount(); ++i) getAt(i).scale(factor);
    return 1;
}

int mGeomRepresentationsC::transform(const double matrix[16]) {
    for (int i = 0; i < getCount(); ++i) getAt(i).transform(matrix);
    return 1;
}

mGeomRepAltFormatC mGeomRepresentationsC::findAltFormat(const mzComStringC& formatName) {
    for (int i = 0; i < getCount(); ++i) {
        mGeomRepresentationC representation = getAt(i);
        // Only elements keyed as alternative formats are examined; every other representation is
        // skipped.
        if (!representation.keyEquals(mGeomRepAltFormatC::typeKey())) continue;
        mGeomRepAltFormatC format(representation.getTreePtr(), 0);
        mGeomRepAltFormatContentC content(format.getContent().getTreePtr(), 0);
        // The first format whose name matches wins; compare with 0 is the same comparison option
        // IDs use to match ignoring case.
        if (content.getFormatName().compare(formatName, 0) == 0) return format;
    }
    // No match gives a default-constructed, empty view.
    return mGeomRepAltFormatC();
}

mGeomRepresentationC mGeomRepresentationsC::findByContentKey(const mzComStringC& contentKey) {
    for (int i = 0; i < getCount(); ++i) {
        mGeomRepresentationC representation = getAt(i);
        // Content keys must be exactly equal here, unlike the format-name comparison above.
        if (representation.getContentKey() == contentKey) return representation;
    }
    return mGeomRepresentationC();
}
