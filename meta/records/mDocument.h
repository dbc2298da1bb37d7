// The views at the root of the document model: the base views of 2D and 3D
// objects, the document base view and the base views of a document's
// attributes and preferences, with the unit base.
//
// Unit base: the child "UNITBASE" of a preferences node, whose first child
// holds a double. A document whose unit base changes from u1 to u2 has its
// coordinates multiplied by u1 / u2, so a coordinate times the unit base is
// the same length before and after; a missing value and the value 0 both
// stand for 1. The documents apply the rule with applyUnitBaseChange.
#pragma once

#include <cmath>

#include "blockArray.h"
#include "metaObjScalar.h"
#include "metaObject.h"

// A list of nodes, filled in order; its owner owns the list, not the nodes.
typedef blockArrayT<metaTreePtrT, 8> metaNodeListT;

// Base of every 2D view.
class m2dBaseObjC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(m2dBaseObjC, metaObjectC)
};

// Base of every 3D view.
class m3dBaseObjC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(m3dBaseObjC, metaObjectC)
};

// The document base view.
class mDocumentCreationOptionsC;
class mDocClassifyListC;

class mDocumentC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mDocumentC, metaObjectC)

    // The string "NAME" (found or created); empty when it holds none.
    mzComStringC getName();
    // The text "MIDENT", the catalog identifier of the document (found or
    // created); empty when it holds none.
    mzComStringC getMident();

    // The CREAOPTS child, created when missing (mDocumentCreationOptions.cpp).
    mDocumentCreationOptionsC getCreationOptions();

    // Generated names (mDocumentName.cpp).
    // SHORTNAME, created when missing.
    mzComStringC getShortName();
    // NAME when it is not empty and, unless maxLen is -1, has at most maxLen
    // characters; else makeShortName with maxLen.
    mzComStringC getNameLimited(int maxLen);
    // A negative maxLen is 16. The short identifier of SHORTNAME when there
    // is one; else the digest identifier of the document; else a unique name.
    mzComStringC makeShortName(int maxLen);
};

// Base of the document attribute views.
class mDocumentAttrC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mDocumentAttrC, metaObjectC)

    // The classification of the document (mDocClassify.cpp).
    // CLASSIFICATIONINFO, created when missing.
    mzComStringC getClassificationInfo();
    // The DOCCLASSIFYLIST child; when there is none, the list parsed from
    // CLASSIFICATIONINFO is appended and returned. A text that is no
    // classification list (malformed, empty, or of another root) gives an
    // empty view and appends nothing, so that reading it again does not add
    // nodes.
    mDocClassifyListC getClassificationList();
    // CLASSIFICATIONINFO becomes the text; an existing DOCCLASSIFYLIST takes
    // the content parsed from it.
    void setClassificationInfo(const mzComStringC& text);
    // An existing DOCCLASSIFYLIST takes the list's content (none is
    // created); CLASSIFICATIONINFO becomes the list written as meta text.
    void setClassificationList(const mDocClassifyListC& list);
};

// Base of the document preference views; holds the unit base.
class mDocumentPrefsC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mDocumentPrefsC, metaObjectC)

    // The number of "UNITBASE" (the child is appended when missing): with
    // *found 1, or 0.0 with *found 0 when it holds no number.
    double getUnitBase(int* found);
    // Writes the number of "UNITBASE" (found or created); nothing when its
    // first child holds a value of another kind, or for an empty view.
    void setUnitBase(double unit);
};

// The unit-base rule on a document's preferences: a new unit of exactly 0
// is ignored, and so is one that is not a finite number (it would turn
// every coordinate into garbage); the current unit (0, or missing, read as 1) equal to the new
// one changes nothing; otherwise scaleDocument(current / new) runs, then
// beforeStore(), and the new unit is stored. Returns the factor applied, or
// 0 when nothing changed.
template <class ScaleF, class BeforeStoreF>
double applyUnitBaseChange(mDocumentPrefsC& prefs, double unit, ScaleF&& scaleDocument, BeforeStoreF&& beforeStore) {
    if (unit == 0.0 || !std::isfinite(unit)) return 0.0;
    double current = prefs.getUnitBase(nullptr);
    if (current == 0.0) current = 1.0;
    if (unit == current) return 0.0;
    double factor = current / unit;
    scaleDocument(factor);
    beforeStore();
    prefs.setUnitBase(unit);
    return factor;
}
