// The 2D document interface, shared by drawings ("DRAWING") and figures
// ("FIGURE"), with the document attribute and preference views and the
// 2D-model side of the shape views.
//
// A plain m2dDocumentC view may stand on any document node: each of its
// seven operations looks up the class registered for the node's key under
// "m2dDocumentC", binds the calling thread's prototype of that class to the
// node for the call and runs the operation there. Without such a class (or
// on the prototype itself) an operation answers neutrally: 0, an empty
// list, false with min and max untouched, nothing, or a view without node.
// The drawing's and the figure's own operations belong to the drawing model
// and arrive with it; what is here is the figure's unit base.
#pragma once

#include "blockArray.h"
#include "mDocument.h"

typedef blockArrayT<mzComStringC, 8> metaKeyListT;

// The attributes of a 2D document ("DRWATTR", "FGRATTR").
class m2dDocAttrC : public mDocumentAttrC, public m2dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m2dDocAttrC, mDocumentAttrC)
};

// The preferences of a 2D document ("DRAWINGPREFS", "FIGUREPREFS").
class m2dDocPrefsC : public mDocumentPrefsC {
public:
    META_VIEW_CONSTRUCTORS(m2dDocPrefsC, mDocumentPrefsC)
};

class m2dDocumentC : public m2dBaseObjC, public mDocumentC {
public:
    META_VIEW_CONSTRUCTORS(m2dDocumentC, m2dBaseObjC)
    ~m2dDocumentC() override = default;

    static constexpr const char* kInterfaceName = "m2dDocumentC";

    // Replaces shapes by lines and arcs (mode 0: the shapes whose key is in
    // keys, mode 1: those whose key is not); the number of shapes made.
    virtual int convertShapes(int mode, const metaKeyListT& keys);
    virtual void setUnitBase(double unit);
    // The document's own node, then those of its figures.
    virtual metaNodeListT getFigures();
    // The box (x, y) of the document's shapes; false, min and max
    // untouched, when there is none.
    virtual bool getBoundingBox(double min[2], double max[2]);
    virtual int scale(double factor);
    virtual m2dDocAttrC getDocAttributes();
    virtual m2dDocPrefsC getDocPreferences();
    // The integer "ANSICHTNO", the view number (created when missing; 0
    // when it holds none).
    int getViewNumber();
};

class m2dDrawingC : public m2dDocumentC {
public:
    META_VIEW_CONSTRUCTORS(m2dDrawingC, m2dDocumentC)
    ~m2dDrawingC() override = default;

    static const mzComStringC& typeKey();
};

class m2dFigureC : public m2dDocumentC {
public:
    META_VIEW_CONSTRUCTORS(m2dFigureC, m2dDocumentC)
    ~m2dFigureC() override = default;

    static const mzComStringC& typeKey();

    // The unit-base rule on "FIGUREPREFS": the figure is scaled by
    // current / new through its own scale, then the new unit is stored.
    void setUnitBase(double unit) override;
    // The "FIGUREPREFS" child (found or created).
    m2dDocPrefsC getDocPreferences() override;
};

// The 2D-model side of every shape view.
class m2dShapeBaseC : public m2dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m2dShapeBaseC, m2dBaseObjC)
    ~m2dShapeBaseC() override = default;
};

// The attribute item of a shape list ("SHAPEATTR").
class m2dShapeAttrC : public m2dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m2dShapeAttrC, m2dBaseObjC)
    ~m2dShapeAttrC() override = default;

    static const mzComStringC& typeKey();

    // The string "CLASSIFICATION" (found or created); empty with *found 0
    // when it holds none.
    mzComStringC getClassification(int* found);
};
