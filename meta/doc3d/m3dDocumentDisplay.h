// The display information of a 3D document ("DOCDISPPLAY"): the direction in
// which the catalog wants the built document shown, held by the child "MAT"
// as a 4x4 matrix (row vectors; the third row, elements 8 to 10, is the
// viewing direction).
//
// The views read only what is there: finding the display of a document or
// its matrix never adds a node, so a document without display information
// stays as it is. The view is no 3D document interface of its own and is
// not registered with the view registry.
#pragma once

#include "metaKeys.h"
#include "metaObjMatrix.h"
#include "metaObject.h"

class m3dDocumentDisplayC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(m3dDocumentDisplayC, metaObjectC)
    ~m3dDocumentDisplayC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"DOCDISPPLAY">(); }

    // Whether the document node has a "DOCDISPPLAY" child.
    static bool isPresentIn(const metaObjectC& document);
    // A view of the document's existing "DOCDISPPLAY" child, not owning it;
    // an empty view when there is none.
    static m3dDocumentDisplayC findIn(const metaObjectC& document);

    // Whether there is a "MAT" child.
    bool hasMatrix() const;
    // A view of the existing "MAT" child, not owning it; an empty view when
    // there is none.
    mObjMatrix4x4C findMatrix() const;
    // The 16 values of "MAT" with *found 1; the identity with *found 0 when
    // "MAT" is missing or holds any other number of values (found may be
    // null).
    void getMatrix4x4(double out[16], int* found) const;
};
