// The 2D document interface, shared by drawings ("DRAWING") and figures
// ("FIGURE"), with the drawing's and the figure's own operations, their
// attribute and preference views and the figure list of a drawing.
//
// A plain m2dDocumentC view may stand on any document node: each of its
// seven operations looks up the class registered for the node's key under
// "m2dDocumentC", binds the calling thread's prototype of that class to the
// node for the call and runs the operation there. Without such a class (or
// on the prototype itself) an operation answers neutrally: 0, an empty
// list, false with min and max untouched, nothing, or a view without node.
//
// The getters of the documents' children find the child or append it
// empty, so even a reading operation may add empty children.
#pragma once

#include "metaKeys.h"
#include "blockArray.h"
#include "m2dShapes.h"
#include "mDocument.h"

typedef blockArrayT<mzComStringC, 8> metaKeyListT;

// The attributes of a 2D document ("DRWATTR", "FGRATTR").
class m2dDocAttrC : public mDocumentAttrC, public m2dBaseObjC {
public:
    m2dDocAttrC() = default;
    m2dDocAttrC(metaTreePtrT node, int owned) : mDocumentAttrC(node, owned) {}
    m2dDocAttrC(const metaObjectVirtualDataBaseC& source, int owned) : mDocumentAttrC(source, owned) {}
    bool isValid() const { return mDocumentAttrC::isValid(); }
};

class m2dDrawingAttrC : public m2dDocAttrC {
public:
    m2dDrawingAttrC(metaTreePtrT node, int owned) : m2dDocAttrC(node, owned) {}
    static const mzComStringC& typeKey() { return metaKeyOnce<"DRWATTR">(); }
};

class m2dFigureAttrC : public m2dDocAttrC {
public:
    m2dFigureAttrC(metaTreePtrT node, int owned) : m2dDocAttrC(node, owned) {}
    static const mzComStringC& typeKey() { return metaKeyOnce<"FGRATTR">(); }
};

// The preferences of a 2D document ("DRAWINGPREFS", "FIGUREPREFS").
class m2dDocPrefsC : public mDocumentPrefsC {
public:
    META_VIEW_CONSTRUCTORS(m2dDocPrefsC, mDocumentPrefsC)
};

class m2dDrawingDocPrefsC : public mDocumentPrefsC {
public:
    m2dDrawingDocPrefsC(metaTreePtrT node, int owned) : mDocumentPrefsC(node, owned) {}
    static const mzComStringC& typeKey() { return metaKeyOnce<"DRAWINGPREFS">(); }
};

class m2dFigureDocPrefsC : public mDocumentPrefsC {
public:
    m2dFigureDocPrefsC(metaTreePtrT node, int owned) : mDocumentPrefsC(node, owned) {}
    static const mzComStringC& typeKey() { return metaKeyOnce<"FIGUREPREFS">(); }
};

class m2dDocumentC : public m2dBaseObjC, public mDocumentC {
public:
    m2dDocumentC() = default;
    m2dDocumentC(metaTreePtrT node, int owned) : m2dBaseObjC(node, owned) {}
    m2dDocumentC(const metaObjectVirtualDataBaseC& source, int owned) : m2dBaseObjC(source, owned) {}
    ~m2dDocumentC() override = default;

    static constexpr const char* kInterfaceName = "m2dDocumentC";

    // Replaces shapes by lines and arcs (mode 0: the shapes whose key is in
    // keys, mode 1: those whose key is not); the number of shapes made.
    virtual int convertShapes(int mode, const metaKeyListT& keys);
    // Scales the document by stored / new and stores the new unit base
    // (nothing for 0 or an equal value; a stored 0 counts as 1).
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
    m2dDimsC getDims();
    m2dExplodedDimsC getExplodedDims();

    bool isValid() const { return m2dBaseObjC::isValid(); }
    mzComStringC getKey() const { return m2dBaseObjC::getKey(); }
    bool keyEquals(const mzComStringC& text) const { return m2dBaseObjC::keyEquals(text); }
    bool hasChild(const mzComStringC& key) const { return m2dBaseObjC::hasChild(key); }
    metaTreePtrT findChild(const mzComStringC& key) const { return m2dBaseObjC::findChild(key); }
    metaTreePtrT getOrCreateChild(const char* key) { return m2dBaseObjC::getOrCreateChild(key); }
};

class m2dFigureC : public m2dDocumentC {
public:
    META_VIEW_CONSTRUCTORS(m2dFigureC, m2dDocumentC)
    ~m2dFigureC() override = default;

    static const mzComStringC& typeKey();

    int convertShapes(int mode, const metaKeyListT& keys) override;
    void setUnitBase(double unit) override;
    metaNodeListT getFigures() override;
    bool getBoundingBox(double min[2], double max[2]) override;
    // Exploded dimensions, dimensions, items, connection points, the
    // insertion point and, when the figure has them, the hatches.
    int scale(double factor) override;
    m2dDocAttrC getDocAttributes() override;
    m2dDocPrefsC getDocPreferences() override;

    m2dFigurItemsC getFigurItems();
    m2dFigureAttrC getFigureAttributes();
    m2dFigureDocPrefsC getFigurePreferences();
    m2dConnectionsC getConnections();
    m2dInsertPointC getInsertPoint();
    m2dHatchesC getHatches();
    bool hasHatches() const;

    // "GROUP": "YES" asks for one group of the figure's elements.
    mzComStringC getGroup();
    void setGroup(const mzComStringC& text);
    void setGroupFlag(bool group);
    // The value is exactly "YES".
    bool isGroup();
};

// The figures of a drawing.
class m2dDrawingItemsC : public metaObjKeyContainerTemplateC<m2dFigureC> {
public:
    META_VIEW_CONSTRUCTORS(m2dDrawingItemsC, metaObjKeyContainerTemplateC<m2dFigureC>)
    ~m2dDrawingItemsC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"DRAWINGITEMS">(); }

    // The box over the items of every child (of any key) seen as a figure;
    // false, with min (1e10, 1e10) and max (-1e10, -1e10), when none has one.
    bool getBoundingBox(double min[2], double max[2]);
    // Every child, of any key, scaled as a figure.
    void scale(double factor);
};

class m2dDrawingC : public m2dDocumentC {
public:
    META_VIEW_CONSTRUCTORS(m2dDrawingC, m2dDocumentC)
    ~m2dDrawingC() override = default;

    static const mzComStringC& typeKey();

    int convertShapes(int mode, const metaKeyListT& keys) override;
    void setUnitBase(double unit) override;
    metaNodeListT getFigures() override;
    bool getBoundingBox(double min[2], double max[2]) override;
    int scale(double factor) override;
    m2dDocAttrC getDocAttributes() override;
    m2dDocPrefsC getDocPreferences() override;

    m2dDrawingItemsC getDrawingItems();
    m2dDrawingAttrC getDrawingAttributes();
    m2dDrawingDocPrefsC getDrawingPreferences();

    // Merges the collinear overlapping lines that "SHAPEATTR" items of type
    // 2 mark in all figures: a type-2 item starts a marked run and the next
    // attribute item (of any type) ends it. The earlier line takes the
    // union; the later line's node is removed.
    void mergeOverlappingLines();
};

// Removes the items of the list whose classification contains none of the
// comma-separated words of the filter (the words end at the first empty
// one); with no word, the items that have a classification.
void filterShapesByClassification(mBaseShapes2dC& list, const mzComStringC& filter);
