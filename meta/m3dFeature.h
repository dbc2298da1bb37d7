// The feature views of a part: the items of "ITEMS" and of a feature's
// alternate history "HISTORY" (base and cut bodies, sweeps, blends, planes,
// sketches, drillings, patterns, foreign-format features), the records they
// own, the feature collections, the part's detail levels and expressions.
//
// m3dFeatGenC is the feature interface. A plain m3dFeatGenC view over an
// item knows nothing of the item's kind: each of its slots 2 to 9 looks up
// the class registered for the node's key under "m3dFeatGenC", binds the
// calling thread's prototype of that class to the node for the one call and
// answers what the prototype answers. Without such a class (or on the
// prototype itself) the slot's own default runs. So a plain view over a
// "CUT" node answers as an m3dFeatCutC does.
//
// Every attribute is a keyed child. Getters find or create their child (a
// read adds a missing child) and answer the empty value; predicates only
// test. Names are compared exactly and case-sensitively.
#pragma once

#include <utility>

#include "blockArray.h"
#include "m3dDocument.h"
#include "m3dGeomOpBase.h"
#include "m3dSketchShapes.h"
#include "metaObjBinData.h"
#include "metaObjContainer.h"
#include "metaObjMatrix.h"
#include "metaObjScalar.h"
#include "metaObjValue.h"

class m3dAnnotationSetsC;
class m3dFeatAlternateHistoryC;
class m3dFeatPatternC;
class m3dFeatPatternBaseFeatC;
class m3dFeatPatternSketchC;
class m3dFeatureBaseCollectionC;
class m3dPartC;
class m3dSketchC;

// A list of names (feature names, node keys), in order.
typedef blockArrayT<mzComStringC, 8> m3dNameListT;

// The index of the first element equal to text (case-sensitive), -1 when
// none is.
int nameListIndexOf(const m3dNameListT& list, const mzComStringC& text);
// Removes the element at index (the later ones move up one place); the new
// count. An index out of range changes nothing.
int nameListRemoveAt(m3dNameListT& list, int index);

// -- Node predicates -----------------------------------------------------------
// Whether the node is non-null, has a key and the key equals the text.
bool nodeKeyIs(metaTreePtrT node, const char* key);
bool isPatternNode(metaTreePtrT node);
bool isPlaneNode(metaTreePtrT node);
bool isItemsNode(metaTreePtrT node);
bool isArcNode(const metaObjectC& view);
bool isCircleNode(const metaObjectC& view);
bool isBaseFeatureNode(const metaObjectC& view);
bool isCutFeatureNode(const metaObjectC& view);
bool isPatternNode(const metaObjectC& view);
bool isSweepNode(const metaObjectC& view);
bool isPlaneNode(const metaObjectC& view);
bool isSketchNode(const metaObjectC& view);
bool isItemsNode(const metaObjectC& view);
// Whether the node itself holds a string (a number).
bool nodeHasString(metaTreePtrT node);
bool nodeHasNumber(metaTreePtrT node);
// The string the node itself holds; empty when it holds none.
mzComStringC getNodeStringValue(metaTreePtrT node);
// The number of children of the node; 0 for null.
int countChildNodes(metaTreePtrT node);

// -- Geometry helpers of the feature views --------------------------------------
// Whether the upper left 3x3 part of the matrix has a negative determinant:
// (row 0 x row 1) . row 2 < 0, a reflection.
bool matrixIsMirroring(const double matrix[16]);
// The distance of p from the infinite line through a and b (from a when a
// and b coincide).
double pointLineDistance2d(const double p[2], const double a[2], const double b[2]);
// The foot of the perpendicular from p on the line through a and b (a when
// they coincide).
void projectPointOnLine2d(const double p[2], const double a[2], const double b[2], double out[2]);
// The sketch point (x, y, 0, 1) times the matrix, first three components.
void sketchPointTo3d(const double matrix[16], const double p[2], double out[3]);

// -- Records of features ---------------------------------------------------------

// "PARAM" of a body feature: three doubles, read as a 3D vector (the extent
// and the extent mode flags).
class m3dFeatParamFieldC : public metaObjListValContainerT<double> {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatParamFieldC, metaObjListValContainerT<double>)
    ~m3dFeatParamFieldC() override = default;
    static mzComStringC typeKey();

    // 2 (both sides) when the list holds three values and the third is 1.0;
    // else 1 (against the normal) when it holds three and the second is 1.0;
    // else 0.
    int getExtentMode() const;
};

// "FEATDATA": the file of a foreign-format feature, kept as binary data.
class m3dFeatForeignDataC : public metaObjBinDataC, public m3dBaseObjC {
public:
    m3dFeatForeignDataC() = default;
    m3dFeatForeignDataC(metaTreePtrT node, int owned) : metaObjBinDataC(node, owned) {}
    m3dFeatForeignDataC(const metaObjectVirtualDataBaseC& source, int owned) : metaObjBinDataC(source, owned) {}
    ~m3dFeatForeignDataC() override = default;
    static mzComStringC typeKey();
};

// "FEATINFO": the file name, format name and version of a foreign feature.
class m3dFeatForeignInfoC : public m3dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatForeignInfoC, m3dBaseObjC)
    ~m3dFeatForeignInfoC() override = default;
    static mzComStringC typeKey();

    // "FILENAME" (found or created), reduced to its last component: the
    // text after the last "/" or "\", whichever comes last. The builder
    // joins it onto a folder of its own, so no folder part may pass.
    mzComStringC getFileName();
    mzComStringC getFormatName();
    mzComStringC getFormatVersion();
    void setFileName(const mzComStringC& name);
    void setFormatName(const mzComStringC& name);
    void setFormatVersion(const mzComStringC& version);
};

// The last component of a path: the text after the last "/" or "\",
// whichever comes last; the whole text when it has neither.
mzComStringC pathLastComponent(const mzComStringC& path);

// -- The feature interface --------------------------------------------------------

class m3dFeatGenC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatGenC, m3dGeomOpBaseC)
    ~m3dFeatGenC() override = default;

    static constexpr const char* kInterfaceName = "m3dFeatGenC";

    // Slots 0 scale and 1 transform come from m3dGeomOpBaseC. Slots 2 to 9
    // forward by node key; the defaults below are what runs without a
    // registered class.
    // 2: appends the feature's axis records; nothing and 0 by default.
    virtual unsigned getAxes(featureAxisListT& axes);
    // 3: 0 adds material, 1 removes it, 2 neither (the default).
    virtual int getSolidOperation();
    // 4: builds (or applies) the alternate history; 1 by default.
    virtual int buildAlternateHistory();
    // 5: appends the names of the features this one uses; always 1.
    virtual int getUsedFeatures(m3dNameListT& names);
    // 6: renames references from oldName to newName; the number changed.
    // The default adds the renames inside an existing alternate history.
    virtual int renameReference(const mzComStringC& oldName, const mzComStringC& newName);
    // 7: whether the feature's axis is parallel to the vector; false by
    // default.
    virtual bool isAxisParallel(const double vector[3]);
    // 8: the alternate history ("HISTORY", created when missing).
    virtual m3dFeatAlternateHistoryC getAlternateHistory();
    // 9: whether there is an alternate history; creates nothing.
    virtual bool hasAlternateHistory();

    // The registry index of "m3dFeatGenC", asked once per process.
    static int interfaceIndex();
    // The calling thread's prototype of the class registered for the key
    // under "m3dFeatGenC", as its m3dFeatGenC part; null when none.
    static m3dFeatGenC* prototypeForKey(const mzComStringC& key);

    // -- Attributes (found or created) ----------------------------------------
    mzComStringC getName();
    void setName(const mzComStringC& name);
    void setName(const char* name);
    mzComStringC getUsed();
    void setUsed(const mzComStringC& name);
    bool hasType() const;
    // The name token "TYP".
    mzComStringC getTypeToken();
    void setType(const mzComStringC& type);
    m3dFeatParamFieldC getParamField();
    // The first child of "PARAM" as a double node (unbound when "PARAM"
    // has no child).
    metaObjDoubleNodeC getExtent();
    // The extent mode of "PARAM" (m3dFeatParamFieldC::getExtentMode).
    int getExtentMode();
    int getExtentSide() { return getExtentMode(); }
    // The number of the first child of "PARAM"; 0.0 without one.
    double getFirstParam();
    double getDraftAngle();
    bool hasDraftAngle() const;
    mObjMatrix4x4C getMatrixNode();
    // The 16 values of "MAT"; the identity unless it holds exactly 16.
    void getMatrix(double out[16]);
    void setMatrix(const double matrix[16]);
    bool hasAnnotationSets() const;
    // "ANNOTATIONSETS" (found or created).
    m3dAnnotationSetsC getAnnotationSets();

    // -- Foreign data -----------------------------------------------------------
    // Writes the decoded bytes of "FEATDATA" into the file; the save's result.
    int saveForeignData(const mzComStringC& path);
    // The decoded bytes of "FEATDATA" as a string; empty when they cannot be
    // decoded.
    mzComStringC getForeignDataText();

    // -- Lookup -----------------------------------------------------------------
    // The collection holding this feature: a view over the parent node
    // (unbound for an unbound view).
    m3dFeatureBaseCollectionC getCollection() const;
    // The item of the collection named by "USED", viewed as a sketch (no key
    // check); unbound when not found.
    m3dSketchC findProfileSketch(m3dFeatureBaseCollectionC& collection);
    m3dSketchC getProfileSketch();
    // The first "FEATPATTERN" of this feature's collection whose base
    // feature is this feature; unbound when none.
    m3dFeatPatternC findPattern();
    m3dFeatPatternC getUsingPattern();
    // The next sibling; unbound at the end.
    m3dFeatGenC getNextItem() const;

    // -- Pattern records ---------------------------------------------------------
    // "FPBASEFEAT" of a pattern (found or created).
    m3dFeatPatternBaseFeatC getPatternBaseFeature();
    // "FPSKETCH" of a pattern (found or created).
    m3dFeatPatternSketchC getPatternSketch();

    // -- Alternate histories ------------------------------------------------------
    // Whether the feature has an "EXTDFTANGLE" of at least 1e-12 in
    // magnitude and an existing alternate history (creates nothing but a
    // missing value node of the angle).
    bool hasTaperAlternate();
    // hasTaperAlternate, then the replacement. True when the feature was
    // replaced.
    bool buildTaperAlternate();
    // Replaces the feature in its collection by the items of its alternate
    // history; 0, changing nothing, without one.
    int replaceByAlternateHistory();
};

// The prototype registered for the node's key under "m3dFeatGenC" (null
// for a node without key or without registration) and the node.
std::pair<m3dFeatGenC*, metaTreePtrT> findFeaturePrototype(metaTreePtrT node);

// -- Feature collections ---------------------------------------------------------

class m3dFeatureBaseCollectionC : public m3dGeomOpBaseC, public metaObjListObjectCommonBaseTemplateC<m3dFeatGenC> {
public:
    m3dFeatureBaseCollectionC() = default;
    m3dFeatureBaseCollectionC(metaTreePtrT node, int owned) : m3dGeomOpBaseC(node, owned) {}
    m3dFeatureBaseCollectionC(const metaObjectVirtualDataBaseC& source, int owned) : m3dGeomOpBaseC(source, owned) {}
    ~m3dFeatureBaseCollectionC() override = default;

    // Every item whose key has a class registered under "m3dGeomOpBaseC"
    // gets that class's operation, in order; the others stay. 1.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;

    // The last item; unbound for an empty list.
    m3dFeatGenC getLast() const;
    using metaObjListObjectCommonBaseTemplateC<m3dFeatGenC>::getAt;

    // Inserts the value's node (a deep copy when deepCopy is set) before
    // before, else after after, else at the end; a view of the inserted
    // node (unbound when nothing was inserted).
    m3dFeatGenC insertItem(const m3dFeatGenC& value, int deepCopy, metaTreePtrT before, metaTreePtrT after);

    // The names of the items that use name (through slot 5), in item order.
    m3dNameListT getFeaturesUsing(const mzComStringC& name);
    // The first item named name, searched depth first through alternate
    // histories; unbound when none.
    m3dFeatGenC findFeature(const mzComStringC& name);
    m3dFeatGenC findByName(const mzComStringC& name) { return findFeature(name); }

    // Slot 6 on every item; the sum.
    int renameReference(const mzComStringC& oldName, const mzComStringC& newName);
    // Renames the feature and every reference to it in this collection; the
    // part's detail-level exclusions follow, unless the feature lies in an
    // alternate history. False when no feature has the name.
    bool renameFeature(const mzComStringC& oldName, const mzComStringC& newName);
    // Every item renamed to its name plus the suffix; false for an empty
    // collection.
    bool appendNameSuffix(const mzComStringC& suffix);
    // The features the named feature uses; with reduce, only those none of
    // the others uses in turn.
    m3dNameListT getDirectlyUsedFeatures(const mzComStringC& featureName, bool reduce);

    // Slot 2 of every item, appended to the list; the list's element count.
    unsigned getAxes(featureAxisListT& axes);

    // A part view over the parent node.
    m3dPartC getPart() const;

    // The node operations used most, through the collection's view base
    // (the list base is a second metaObjectC over the same handle).
    bool isValid() const { return m3dGeomOpBaseC::isValid(); }
    bool keyEquals(const mzComStringC& text) const { return m3dGeomOpBaseC::keyEquals(text); }
    bool hasChild(const mzComStringC& key) const { return m3dGeomOpBaseC::hasChild(key); }
    metaTreePtrT getParent() const { return m3dGeomOpBaseC::getParent(); }
};

// Inserts the feature into the list (see insertItem).
m3dFeatGenC insertFeature(m3dFeatureBaseCollectionC& list, const m3dFeatGenC& feature, int deepCopy,
                          metaTreePtrT before, metaTreePtrT after);

// "HISTORY": the features that can replace their owner, in build order.
class m3dFeatAlternateHistoryC : public m3dFeatureBaseCollectionC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatAlternateHistoryC, m3dFeatureBaseCollectionC)
    ~m3dFeatAlternateHistoryC() override = default;
    static mzComStringC typeKey();
};

// "ITEMS": the part's features.
class m3dPartItemsC : public m3dFeatureBaseCollectionC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartItemsC, m3dFeatureBaseCollectionC)
    ~m3dPartItemsC() override = default;
    static mzComStringC typeKey();

    // The index-th item of any key; unbound when out of range.
    m3dFeatGenC getAt(int index) const;
    m3dFeatGenC getAt(int index, int* found) const { return m3dFeatureBaseCollectionC::getAt(index, found); }
    // The first item whose node key equals key; unbound when none.
    m3dFeatGenC getItemByKey(const mzComStringC& key) const;

    // Slot 4 on the selected items: mode 0 those whose key is in keys, mode
    // 1 those whose key is not, any other mode none. 0 at the first failure
    // (later items are not visited), else 1.
    int buildAlternateHistories(int mode, const m3dNameListT& keys);
    // Replaces every extrusion with a draft angle that carries an alternate
    // history by that history. True.
    bool buildTaperAlternates();

    // The rewriting passes the part document runs on its items: patterns
    // expanded into copies, body features and sweeps given sketches of their
    // own. Each answers the number of items it changed.
    int resolvePatterns();
    int copyBodySketches(unsigned flags);
    int copySweepSketches();
};

// Whether the alternate-history pass selects an item with the node key:
// mode 0 when the key is in keys, mode 1 when it is not, never in any other
// mode. A node without key has the empty key.
bool alternateHistorySelects(int mode, const m3dNameListT& keys, const mzComStringC& key);

// "PARTCONSTITEMS": the construction items of a part.
class m3dPartConstructionItemsC : public m3dFeatureBaseCollectionC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartConstructionItemsC, m3dFeatureBaseCollectionC)
    ~m3dPartConstructionItemsC() override = default;
    static mzComStringC typeKey();
};

// -- Body features ------------------------------------------------------------------

// A base or cut body: "TYP" "EXTRUDE" or "ROTATE", "USED" the profile
// sketch, "PARAM" the extent.
class m3dFeatBodyC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatBodyC, m3dFeatGenC)
    ~m3dFeatBodyC() override = default;

    mzComStringC getType();
    bool isExtrude() const;
    bool isRotate() const;

    // "USED", also when it holds no value.
    int getUsedFeatures(m3dNameListT& names) override;
    // "USED" when it equals oldName (1), then the default.
    int renameReference(const mzComStringC& oldName, const mzComStringC& newName) override;
};

class m3dFeatExtrudeC : public m3dFeatBodyC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatExtrudeC, m3dFeatBodyC)
    ~m3dFeatExtrudeC() override = default;
};

class m3dFeatRotateC : public m3dFeatBodyC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatRotateC, m3dFeatBodyC)
    ~m3dFeatRotateC() override = default;
};

class m3dFeatBaseC : public m3dFeatBodyC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatBaseC, m3dFeatBodyC)
    ~m3dFeatBaseC() override = default;
    static mzComStringC typeKey();
    // 0: adds material.
    int getSolidOperation() override;
};

class m3dFeatCutC : public m3dFeatBodyC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatCutC, m3dFeatBodyC)
    ~m3dFeatCutC() override = default;
    static mzComStringC typeKey();
    // 1: removes material.
    int getSolidOperation() override;
};

// A "BASE" node seen as an extrusion and as a base feature; the two
// m3dFeatGenC parts keep their own slots and share the one node handle.
class m3dFeatBaseExtrudeC : public m3dFeatExtrudeC, public m3dFeatBaseC {
public:
    m3dFeatBaseExtrudeC() = default;
    m3dFeatBaseExtrudeC(metaTreePtrT node, int owned) : m3dFeatExtrudeC(node, owned) {}
    ~m3dFeatBaseExtrudeC() override = default;
    static mzComStringC typeKey();
};

class m3dFeatBaseRotateC : public m3dFeatRotateC, public m3dFeatBaseC {
public:
    m3dFeatBaseRotateC() = default;
    m3dFeatBaseRotateC(metaTreePtrT node, int owned) : m3dFeatRotateC(node, owned) {}
    ~m3dFeatBaseRotateC() override = default;
    static mzComStringC typeKey();
};

// -- Sweeps -------------------------------------------------------------------------

// "SWEEPSKLIST": the names of the swept sketches, in order.
class m3dFeatSweepSketchListC : public metaObjListStrContainerC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatSweepSketchListC, metaObjListStrContainerC)
    ~m3dFeatSweepSketchListC() override = default;
    static mzComStringC typeKey();
};

class m3dFeatSweepC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatSweepC, m3dFeatGenC)
    ~m3dFeatSweepC() override = default;
    static mzComStringC typeKey();

    // "SOLIDOP" (found or created); 0 without a number.
    int getSolidOp();
    m3dFeatSweepSketchListC getSketchList();

    // 1 when "SOLIDOP" is not 0, else 0.
    int getSolidOperation() override;
    // Every name of "SWEEPSKLIST".
    int getUsedFeatures(m3dNameListT& names) override;
    // Every entry equal to oldName, then the default.
    int renameReference(const mzComStringC& oldName, const mzComStringC& newName) override;
};

// -- Blends -------------------------------------------------------------------------

class m3dFeatBlendChamferC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatBlendChamferC, m3dGeomOpBaseC)
    ~m3dFeatBlendChamferC() override = default;
    static mzComStringC typeKey();
    double getOffset1();
    double getOffset2();
};

class m3dFeatBlendRoundC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatBlendRoundC, m3dGeomOpBaseC)
    ~m3dFeatBlendRoundC() override = default;
    static mzComStringC typeKey();
    double getRadius();
};

// "BLENDSURREF": a point on a surface and a direction there.
class m3dBlendRefSurfaceC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dBlendRefSurfaceC, m3dGeomOpBaseC)
    ~m3dBlendRefSurfaceC() override = default;
    static mzComStringC typeKey();
    mObjVec3dC getVec3d();
    mObjPoint3dC getPoint3d();
    // The three values, (0, 0, 0) unless exactly three.
    void getDirection(double out[3]);
    void getPoint(double out[3]);
};

class m3dFeatBlendFacesC : public m3dGeomOpBaseC, public metaObjKeyContainerTemplateC<m3dBlendRefSurfaceC> {
public:
    m3dFeatBlendFacesC() = default;
    m3dFeatBlendFacesC(metaTreePtrT node, int owned) : m3dGeomOpBaseC(node, owned) {}
    ~m3dFeatBlendFacesC() override = default;
    static mzComStringC typeKey();
};

class m3dFeatBlendFacesIntersectionC : public m3dGeomOpBaseC,
                                       public metaObjKeyContainerTemplateC<m3dBlendRefSurfaceC> {
public:
    m3dFeatBlendFacesIntersectionC() = default;
    m3dFeatBlendFacesIntersectionC(metaTreePtrT node, int owned) : m3dGeomOpBaseC(node, owned) {}
    ~m3dFeatBlendFacesIntersectionC() override = default;
    static mzComStringC typeKey();
};

// "BLENDSEL": the faces ("BLENDFACES") and intersections ("BLENDFACESINTER").
class m3dFeatBlendSelectionC : public m3dGeomOpBaseC, public metaObjKeyContainerC {
public:
    m3dFeatBlendSelectionC() = default;
    m3dFeatBlendSelectionC(metaTreePtrT node, int owned) : m3dGeomOpBaseC(node, owned) {}
    ~m3dFeatBlendSelectionC() override = default;
    static mzComStringC typeKey();
    // The index-th child of any key; null when out of range.
    metaTreePtrT getChildNode(int index) const;
};

class m3dFeatBlendC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatBlendC, m3dFeatGenC)
    ~m3dFeatBlendC() override = default;
    static mzComStringC typeKey();
    m3dFeatBlendChamferC getChamfer();
    m3dFeatBlendRoundC getRound();
    m3dFeatBlendSelectionC getSelection();
    bool hasRound() const;
    bool hasChamfer() const;
};

// -- Foreign-format features ------------------------------------------------------

// "FOEFEAT": a feature given as a file of another format; no class is
// registered for it, so the feature slots answer their defaults.
class m3dFeatForeignC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatForeignC, m3dFeatGenC)
    ~m3dFeatForeignC() override = default;
    static mzComStringC typeKey();

    m3dFeatForeignDataC getData();
    m3dFeatForeignInfoC getInfo();
    // Loads the file at path into a new "FEATDATA" and records file name
    // (the path's last component), format name and version in "FEATINFO".
    // Only when the file loads are the old data and info replaced; false,
    // the feature unchanged, otherwise.
    bool setForeignData(const mzComStringC& formatName, const mzComStringC& formatVersion, const mzComStringC& path);
};

// -- Patterns and drillings: their records; the pattern and drilling operations --
// -- beyond the solid operation arrive with their models --------------------------

// "FPBASEFEAT": the name and reference position of a pattern's base feature.
class m3dFeatPatternBaseFeatC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatPatternBaseFeatC, m3dGeomOpBaseC)
    ~m3dFeatPatternBaseFeatC() override = default;
    static mzComStringC typeKey();
    mzComStringC getName();
    void setName(const mzComStringC& name);
    // "POINT3D" (found or created).
    mObjPoint3dC getPosition();
};

// "FPSKETCHPOINTS": the target points of a pattern, "POINT" children in
// sketch coordinates.
class m3dFeatPatternSketchPointsC : public metaObjListPoint2dContainerC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatPatternSketchPointsC, metaObjListPoint2dContainerC)
    ~m3dFeatPatternSketchPointsC() override = default;
    static mzComStringC typeKey();
};

// "FPSKETCHROTCP": the rotation centre of a pattern, two doubles.
class m3dFeatPatternRotCenterPointC : public metaObjPoint2dC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatPatternRotCenterPointC, metaObjPoint2dC)
    ~m3dFeatPatternRotCenterPointC() override = default;
    static mzComStringC typeKey();
};

// "FPSKETCH": the sketch plane of a pattern with its points.
class m3dFeatPatternSketchC : public m3dSketchBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatPatternSketchC, m3dSketchBaseC)
    ~m3dFeatPatternSketchC() override = default;
    static mzComStringC typeKey();
    // "FPSKETCHPOINTS" (found or created).
    m3dFeatPatternSketchPointsC getSketchPoints();
    bool hasRotationCenter() const;
    // "FPSKETCHROTCP" (found or created).
    m3dFeatPatternRotCenterPointC getRotationCenter();
};

class m3dFeatPatternC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatPatternC, m3dFeatGenC)
    ~m3dFeatPatternC() override = default;
    static mzComStringC typeKey();
    m3dFeatPatternBaseFeatC getBaseFeatureRef() { return getPatternBaseFeature(); }
};

class m3dFeatDrillingC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatDrillingC, m3dFeatGenC)
    ~m3dFeatDrillingC() override = default;
    static mzComStringC typeKey();
    // 1: a drilling removes material.
    int getSolidOperation() override;
};

// -- Reference planes: the views and the creating constructors; the plane --------
// -- operations arrive with the plane model -----------------------------------------

class m3dPlaneC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dPlaneC, m3dFeatGenC)
    // A new unattached "PLANE" node, owned when owned is set.
    explicit m3dPlaneC(int owned);
    ~m3dPlaneC() override = default;
    static mzComStringC typeKey();
};

// A principal plane.
class m3dBasicPlaneC : public m3dPlaneC {
public:
    m3dBasicPlaneC(const metaObjectVirtualDataBaseC& source, int owned) : m3dPlaneC(source, owned) {}
    // A new plane of the kind "XY", "ZX" or "YZ" (case-sensitive); any other
    // kind gives a plane node without children.
    m3dBasicPlaneC(const mzComStringC& kind, int owned);
    ~m3dBasicPlaneC() override = default;

    // NAME, TYP and the 16 values of MAT of the principal plane, on any
    // feature view over a plane node.
    static void initPlaneXY(m3dFeatGenC& plane);
    static void initPlaneYZ(m3dFeatGenC& plane);
    static void initPlaneZX(m3dFeatGenC& plane);
};

// A plane given by its matrix alone.
class m3dAbsPlaneC : public m3dPlaneC {
public:
    m3dAbsPlaneC(const metaObjectVirtualDataBaseC& source, int owned) : m3dPlaneC(source, owned) {}
    // A new plane: NAME, MAT, then TYP "ABS_PLANE".
    m3dAbsPlaneC(const mzComStringC& name, const double matrix[16], int owned);
    ~m3dAbsPlaneC() override = default;
};

// "PARAM" of an offset plane: flip (int), distance (double), reference name.
class m3dOffsetPlaneParamC : public metaObjListContainerC {
public:
    META_VIEW_CONSTRUCTORS(m3dOffsetPlaneParamC, metaObjListContainerC)
    ~m3dOffsetPlaneParamC() override = default;
    static mzComStringC typeKey();
    // 0, the outputs untouched, unless there are exactly three children.
    int getOffset(int& flip, double& distance, mzComStringC& referenceName) const;
    void setOffset(int flip, double distance, const mzComStringC& referenceName);
};

// "PARAM" of a rotated plane: angle, reference name, axis token.
class m3dRotPlaneParamC : public metaObjListContainerC {
public:
    META_VIEW_CONSTRUCTORS(m3dRotPlaneParamC, metaObjListContainerC)
    ~m3dRotPlaneParamC() override = default;
    static mzComStringC typeKey();
};

// A plane parallel to a reference plane.
class m3dOffsetPlaneC : public m3dPlaneC {
public:
    META_VIEW_CONSTRUCTORS(m3dOffsetPlaneC, m3dPlaneC)
    // A new plane at the distance from the reference plane (against its
    // normal with flip); an empty view, creating nothing, when the reference
    // is no plane.
    m3dOffsetPlaneC(const m3dFeatGenC& reference, const mzComStringC& name, int flip, double distance, int owned);
    ~m3dOffsetPlaneC() override = default;
};

// A plane rotated about an axis of a reference plane.
class m3dRotPlaneC : public m3dPlaneC {
public:
    m3dRotPlaneC(metaTreePtrT node, int owned) : m3dPlaneC(node, owned) {}
    ~m3dRotPlaneC() override = default;
};

// -- Part records -----------------------------------------------------------------

// "PARTLOD": the detail levels of a part ("PARTLODENTS" > "PARTLODENT" >
// "PARTLODEXCFEATLST", lists of excluded feature names).
class m3dPartDetailLevelC : public m3dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartDetailLevelC, m3dBaseObjC)
    ~m3dPartDetailLevelC() override = default;
    static mzComStringC typeKey();

    // In every entry's exclusion list, each entry equal to name is replaced
    // by the names of the list, in order. Creates nothing.
    void replaceExcludedFeature(const mzComStringC& name, const m3dNameListT& names);
};

// "PARTEXPRREFDEP": the variables an expression depends on.
class m3dPartEpxrRefDependVarsC : public metaObjListStrContainerC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartEpxrRefDependVarsC, metaObjListStrContainerC)
    ~m3dPartEpxrRefDependVarsC() override = default;
    static mzComStringC typeKey();
};

// "PARTEXPRREF": one expression reference.
class m3dPartExprRefC : public m3dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartExprRefC, m3dBaseObjC)
    ~m3dPartExprRefC() override = default;
    static mzComStringC typeKey();
    // "EXPR" (found or created).
    mzComStringC getExpression(int* found = nullptr);
    // "PARTEXPRREFDEP" (found or created).
    m3dPartEpxrRefDependVarsC getDependVars();
};

class m3dPartExprRefsC : public metaObjKeyContainerTemplateC<m3dPartExprRefC>, public m3dBaseObjC {
public:
    m3dPartExprRefsC() = default;
    m3dPartExprRefsC(metaTreePtrT node, int owned) : metaObjKeyContainerTemplateC<m3dPartExprRefC>(node, owned) {}
    ~m3dPartExprRefsC() override = default;
    static mzComStringC typeKey();
};

class m3dPartExprC : public m3dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartExprC, m3dBaseObjC)
    ~m3dPartExprC() override = default;
    static mzComStringC typeKey();
};
