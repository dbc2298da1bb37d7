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

#include <array>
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
class m3dAnnotationSetThreadC;
class m3dFeatAlternateHistoryC;
class m3dFeatMirrorBaseFeatsC;
class m3dFeatPatternC;
class m3dFeatPatternBaseFeatC;
class m3dFeatPatternSketchC;
class m3dFeatureBaseCollectionC;
class m3dOffsetPlaneParamC;
class m3dPartC;
class m3dRotPlaneParamC;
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
// The matrix that turns row vectors by angleDegrees about the axis (x, y,
// z) through the origin, counter-clockwise seen from the axis tip; the axis
// need not be of unit length. A zero (or non-finite) axis gives the
// identity. Translation 0, element 15 1.
void rotationMatrix(double x, double y, double z, double angleDegrees, double out[16]);
std::array<double, 16> rotationMatrix(double x, double y, double z, double angleDegrees);
// The node's parent; null for a null, root or detached node.
metaTreePtrT getParentNode(metaTreePtrT node);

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

    // The list is read as three values (zeros unless it holds exactly
    // three), one or two of them changed and the three written back.
    // setExtent: the first value. setExtentMode: the second and third, (0,
    // 1) for 2, (1, 0) for 1, (0, 0) for any other mode.
    void setExtent(double value);
    void setExtentMode(int mode);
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

    // Slots 0 scale and 1 transform: a plain m3dFeatGenC view answers as
    // the class registered for its node's key under "m3dFeatGenC"; without
    // one, and whenever a feature class runs them as its first step, they
    // scale (transform) the feature's annotation sets and then the items of
    // its alternate history. 1; transform 0 without a matrix.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
    // The annotation sets, then the alternate history; never forwarded.
    void scaleFeatureContent(double factor);
    void transformFeatureContent(const double matrix[16]);

    // Slots 2 to 9 forward by node key; the defaults below are what runs
    // without a registered class.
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
    // The writers of m3dFeatParamFieldC on "PARAM" (found or created).
    void setExtent(double value);
    void setExtentMode(int mode);
    double getDraftAngle();
    bool hasDraftAngle() const;
    mObjMatrix4x4C getMatrixNode();
    // The 16 values of "MAT"; the identity unless it holds exactly 16.
    void getMatrix(double out[16]);
    void setMatrix(const double matrix[16]);
    bool hasAnnotationSets() const;
    // "ANNOTATIONSETS" (found or created).
    m3dAnnotationSetsC getAnnotationSets();

    // -- Face colour ---------------------------------------------------------------
    // The colour is a feature annotation whose "FACD" instance is named
    // "SYS_FaceAttributeColor", with the double properties "R", "G", "B".
    // getFaceColor: true, rgb written, when the annotation sets hold exactly
    // one such annotation (a missing property reads 0.0); false, rgb and
    // the node untouched, otherwise.
    bool getFaceColor(double rgb[3]);
    // Removes, from every annotation set, each annotation whose "FACD" text
    // contains "SYS_FaceAttributeColor"; true when one was removed. Creates
    // nothing.
    bool removeFaceColor();
    // Removes the colour annotations of every set, then appends one
    // "ANNOTATIONFEAT" holding the colour to "ANNOTATIONSETFEAT" (the sets
    // and the set found or created).
    void setFaceColor(const double rgb[3]);
    // The thread set "ANNOTATIONSETTHREAD" of the annotation sets, found or
    // created there; an unbound set, creating nothing, when the feature has
    // no "ANNOTATIONSETS".
    m3dAnnotationSetThreadC getAnnotationSetThread();

    // -- Plane definitions ("PARAM", found or created) ------------------------
    m3dOffsetPlaneParamC getOffsetPlaneParam();
    m3dRotPlaneParamC getRotPlaneParam();
    // The readers of the two PARAM forms on this feature's "PARAM".
    int getOffsetDefinition(int& flip, double& distance, mzComStringC& referenceName);
    int getRotDefinition(double& angle, mzComStringC& referenceName, int& axis);
    // "TYP" := "OFF_TO_PLANE" ("ROT_TO_PLANE"), then the PARAM writer.
    void setOffsetDefinition(int flip, double distance, const mzComStringC& referenceName);
    void setRotDefinition(double angle, const mzComStringC& referenceName, int axis);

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

    // -- Mirror records (m3dFeatMirror.h) -----------------------------------------
    // "MIRRORPLANENAME" of a mirror (found or created): the NAME of its plane.
    mzComStringC getMirrorPlaneName();
    // "FPBASEFEATS" of a mirror (found or created): its base features.
    m3dFeatMirrorBaseFeatsC getMirrorBaseFeats();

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
    // A new empty child with the key at the end of the list, as a view that
    // does not own it; unbound for an unbound collection.
    m3dFeatGenC appendNewFeature(const mzComStringC& key);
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
    unsigned collectAxes(featureAxisListT& axes) { return getAxes(axes); }
    // "BASE" items become "CUT" and "CUT" items "BASE", here and in the
    // alternate histories of the other items (see ::invertSolidOperations).
    void invertSolidOperations();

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

    // The generic feature scale, then, for "TYP" "EXTRUDE", the extent
    // times the factor (a "PARAM" not holding three values becomes (e, 0,
    // 0)). A revolution keeps its angle. 1.
    int scale(double factor) override;
    // "TYP" := "EXTRUDE" ("ROTATE").
    void setExtrudeType();
    void setRotateType();

    // An extent to both sides of the profile sketch ("PARAM" mode 2) made
    // one-sided: a drafted extrusion becomes two halves (a copy of the body
    // and of its sketch, "_CPY"), any other extrusion or revolution starts
    // from its sketch moved to the far end onto a new plane. True when the
    // feature list was changed; false, nothing changed, for a body that is
    // not in "ITEMS", not two-sided, without its profile sketch, or a
    // revolution without a centre line.
    bool makeExtentOneSided();

    // "TYP" "ROTATE": the revolve axis (one record or none); "EXTRUDE": one
    // record per circular loop of the profile. The list's count afterwards.
    unsigned getAxes(featureAxisListT& axes) override;
    // "ROTATE": the centre line is parallel to the vector; "EXTRUDE": the
    // sketch normal is parallel to it and the profile is one full circle.
    // False for any other type.
    bool isAxisParallel(const double vector[3]) override;
};

class m3dFeatExtrudeC : public m3dFeatBodyC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatExtrudeC, m3dFeatBodyC)
    ~m3dFeatExtrudeC() override = default;

    // One record per loop of the profile sketch that holds exactly one
    // "CIRCLE" (the first loop of a cut with several loops is its outline
    // and skipped): the centre extruded by the extent along the sketch
    // normal as the extent mode says, diameter twice the radius. The list's
    // count afterwards.
    unsigned getCircularAxes(featureAxisListT& axes);
};

class m3dFeatRotateC : public m3dFeatBodyC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatRotateC, m3dFeatBodyC)
    ~m3dFeatRotateC() override = default;

    // The axis of the revolved body in part coordinates: the part of the
    // profile sketch's centre line that the profile's bounding box spans,
    // and the diameter of the cylinder around it. False without a "SKETCH"
    // profile, without a usable centre line, or for a half disc whose arc
    // lies on the centre line.
    bool getRevolveAxis(double start[3], double end[3], double& diameter);
};

// Whether two 3D directions are parallel or antiparallel: |1 - |cos a||
// within 1e-10. A zero vector counts as parallel to every direction.
bool vectorsParallel(const double a[3], const double b[3]);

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

    // A sweep of more than two sketches keeps the first two and is followed
    // by copies (its name, the number, "_CPY") over each next pair. True
    // when it was split.
    bool splitSketchPairs();
};

// -- Blends -------------------------------------------------------------------------

class m3dFeatBlendChamferC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatBlendChamferC, m3dGeomOpBaseC)
    ~m3dFeatBlendChamferC() override = default;
    static mzComStringC typeKey();
    double getOffset1();
    double getOffset2();
    void setOffset1(double value);
    void setOffset2(double value);
    // Both offsets times the factor. 1.
    int scale(double factor) override;
    // Offsets are lengths only: nothing changes. 1.
    int transform(const double matrix[16]) override;
};

class m3dFeatBlendRoundC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatBlendRoundC, m3dGeomOpBaseC)
    ~m3dFeatBlendRoundC() override = default;
    static mzComStringC typeKey();
    double getRadius();
    void setRadius(double value);
    // The radius times the factor. 1.
    int scale(double factor) override;
    // Nothing changes. 1.
    int transform(const double matrix[16]) override;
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
    // Every value of "POINT3D" times the factor. 1.
    int scale(double factor) override;
    // "POINT3D" as a point, "VEC3D" as a direction (not normalised). 1.
    int transform(const double matrix[16]) override;
};

class m3dFeatBlendFacesC : public m3dGeomOpBaseC, public metaObjKeyContainerTemplateC<m3dBlendRefSurfaceC> {
public:
    m3dFeatBlendFacesC() = default;
    m3dFeatBlendFacesC(metaTreePtrT node, int owned) : m3dGeomOpBaseC(node, owned) {}
    ~m3dFeatBlendFacesC() override = default;
    static mzComStringC typeKey();
    // Every child through the registry. 1.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dFeatBlendFacesIntersectionC : public m3dGeomOpBaseC,
                                       public metaObjKeyContainerTemplateC<m3dBlendRefSurfaceC> {
public:
    m3dFeatBlendFacesIntersectionC() = default;
    m3dFeatBlendFacesIntersectionC(metaTreePtrT node, int owned) : m3dGeomOpBaseC(node, owned) {}
    ~m3dFeatBlendFacesIntersectionC() override = default;
    static mzComStringC typeKey();
    // Every child through the registry. 1.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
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
    // The chamfer when there is one, else the round (found or created),
    // then every child of "BLENDSEL" (found or created) through the
    // registry. The annotation sets and the alternate history stay. 1.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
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

// -- Patterns and drillings ---------------------------------------------------------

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
    mObjPoint3dC getPositionPoint() { return getPosition(); }
    // The three values of "POINT3D" (found or created); (0, 0, 0) with
    // found 0 unless it holds exactly three.
    void getPositionValue(double out[3], int* found = nullptr);
    void setPosition(const double xyz[3]);

    // The position times the factor. 1.
    int scale(double factor) override;
    // The position mapped as a point. 1.
    int transform(const double matrix[16]) override;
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
    m3dFeatPatternSketchPointsC getPoints() { return getSketchPoints(); }

    // The index-th target point (the "POINT" child, found or created like
    // getSketchPoints, nothing beyond it); (0, 0) with found 0 unless it
    // holds exactly two values.
    void getPointValue(int index, double out[2], int* found = nullptr);
    // The rotation centre's two values (the child found or created); (0, 0)
    // with found 0 unless it holds exactly two.
    void getRotationCenterValue(double out[2], int* found = nullptr);

    // The sketch's own geometry, every target point and the rotation centre
    // times the factor. 1.
    int scale(double factor) override;
    // The sketch's own transform: the frame moves, the points keep their
    // sketch coordinates. When the moved frame mirrors, the sketch turns
    // its Y axis round to stay right-handed, and the y of every point and
    // of the rotation centre is negated with it, so that each point stays
    // where the matrix puts it. 1; 0 without a matrix.
    int transform(const double matrix[16]) override;
};

class m3dFeatPatternC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatPatternC, m3dFeatGenC)
    ~m3dFeatPatternC() override = default;
    static mzComStringC typeKey();
    m3dFeatPatternBaseFeatC getBaseFeatureRef() { return getPatternBaseFeature(); }

    // Slot 0: the annotation sets, then the cached copies ("HISTORY") are
    // dropped, then the base position and the pattern sketch are scaled.
    // The base feature is an item of its own and stays. 1.
    int scale(double factor) override;
    // Slot 1: the same order with the transform: annotation sets, cache
    // dropped, pattern sketch, base position. 1; 0 without a matrix.
    int transform(const double matrix[16]) override;
    // Slot 2: the axes of the copies in the alternate history.
    unsigned getAxes(featureAxisListT& axes) override;
    // Slot 3: the base feature's answer (2 for a base that cannot be found,
    // and for a chain of patterns that leads back to this one).
    int getSolidOperation() override;
    // Slot 4: the copies (slot 8) move into the part's "ITEMS" at the
    // pattern's place, the detail levels that excluded the pattern exclude
    // them instead, and the pattern node leaves the part (this view then
    // owns and releases it). 1; 0, changing nothing, when the pattern does
    // not stand in the "ITEMS" of a "PART".
    int buildAlternateHistory() override;
    // Slot 5: the base feature's NAME (nothing when it cannot be found). 1.
    int getUsedFeatures(m3dNameListT& names) override;
    // Slot 6: the base name when it is oldName (1; the cached copies are
    // dropped then), the pattern sketch's plane reference (1 when renamed),
    // then the feature default (the renames inside the alternate history).
    int renameReference(const mzComStringC& oldName, const mzComStringC& newName) override;
    // Slot 8: the cached copies, "HISTORY" as it is when it exists; else
    // it is created and filled with the copies for every pattern point.
    m3dFeatAlternateHistoryC getAlternateHistory() override;
    // Slot 9: a pattern always has an alternate history.
    bool hasAlternateHistory() override;
    // Removes the cached copies (every "HISTORY" child), so that the next
    // slot 8 computes them anew; for whoever changes, replaces or renames
    // the base feature or the pattern's values.
    void dropAlternateHistory();
    // The matrix that carries the base feature to the pattern point (x, y)
    // of the pattern sketch: a translation from the base position to the
    // point and, with a rotation centre the point is not on, the turn about
    // the sketch normal that the point's angle round the centre asks
    // (m3dFeatPatternExpand.cpp).
    std::array<double, 16> computeCopyTransform(const double point[2]);

    // The pattern's own face colour, else its base feature's; false, rgb
    // untouched, when neither has one.
    bool getFaceColor(double rgb[3]);

    // The feature of the pattern's collection named by "FPBASEFEAT" (found
    // through the alternate histories too); unbound when there is none.
    m3dFeatGenC getBaseFeature();
    // The profile sketch of the base feature: the item named by "USED" of a
    // "BASE" or "CUT" base, the first sketch of a "SWEEP" base's list; an
    // empty sketch for any other base.
    m3dSketchC getBaseFeatureSketch();

    // Tests between the pattern sketch (normal n, origin o from its "MAT")
    // and the base feature.
    // |n . (POINT3D - o)| < 1e-8.
    bool isBasePositionInSketchPlane();
    // The profile sketch's normal is parallel or antiparallel to n.
    bool isProfileSketchNormalParallel();
    // Parallel normals and the profile origin within 1e-8 of the plane.
    bool isProfileSketchCoplanar();
    // The unit normals point the same way: dot product above 0.999999.
    bool isProfileSketchParallel();
    // |n_profile . n| < 1e-10.
    bool isProfileSketchPerpendicular();
    // The base feature's slot 7 with n.
    bool isBaseAxisParallelToSketchNormal();
};

// Small geometry of the pattern code: the distance of p from the plane
// through o with the unit normal n, |(p - o) . n|; the foot of p on that
// plane, p - n ((p - o) . n); all three coordinates within the tolerance;
// the dot product; |a . b| < 1e-10.
double pointPlaneDistance(const double p[3], const double o[3], const double n[3]);
void projectPointOnPlane(const double p[3], const double o[3], const double n[3], double out[3]);
bool pointsEqualWithin(const double a[3], const double b[3], double tolerance);
double vectorDot(const double a[3], const double b[3]);
bool areVectorsPerpendicular(const double a[3], const double b[3]);
// The node exists and its key is "DRILLING".
bool isDrillingNode(metaTreePtrT node);

// The three-value points of a drilling: its start point, the direction it
// runs in and the reference direction across its axis.
class mDrillingStartPointC : public metaObjPoint3dC {
public:
    META_VIEW_CONSTRUCTORS(mDrillingStartPointC, metaObjPoint3dC)
    ~mDrillingStartPointC() override = default;
    static mzComStringC typeKey();
};

class mDrillingDirectionC : public metaObjPoint3dC {
public:
    META_VIEW_CONSTRUCTORS(mDrillingDirectionC, metaObjPoint3dC)
    ~mDrillingDirectionC() override = default;
    static mzComStringC typeKey();
};

class mDrillingOrientationC : public metaObjPoint3dC {
public:
    META_VIEW_CONSTRUCTORS(mDrillingOrientationC, metaObjPoint3dC)
    ~mDrillingOrientationC() override = default;
    static mzComStringC typeKey();
};

// "DRILLING": a hole of DIAMETER and DEPTH from STARTPOINT along DIRECTION,
// with optional counterbores and countersinks at its start and, under keys
// beginning with "END", at its far end.
//
// The getters find or create their child (an absent one is appended empty)
// and read its value: 0 with found 0 unless it holds a number. The "has"
// tests create nothing.
class m3dFeatDrillingC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatDrillingC, m3dFeatGenC)
    ~m3dFeatDrillingC() override = default;
    static mzComStringC typeKey();

    // -- Values -------------------------------------------------------------------
    double getDepth(int* found = nullptr);
    double getDiameter(int* found = nullptr);
    double getCounterboreDepth(int* found = nullptr);
    double getCounterboreDiameter(int* found = nullptr);
    double getCountersinkDepth(int* found = nullptr);
    double getCountersinkAngle(int* found = nullptr);
    double getEndCounterboreDepth(int* found = nullptr);
    double getEndCounterboreDiameter(int* found = nullptr);
    double getEndCountersinkDepth(int* found = nullptr);
    double getEndCountersinkAngle(int* found = nullptr);
    double getConeAngle(int* found = nullptr);
    int getInverted(int* found = nullptr);
    int getConic(int* found = nullptr);

    void setDepth(double value);
    void setDiameter(double value);
    void setCounterboreDepth(double value);
    void setCounterboreDiameter(double value);
    void setCountersinkDepth(double value);
    void setCountersinkAngle(double value);
    void setEndCounterboreDepth(double value);
    void setEndCounterboreDiameter(double value);
    void setEndCountersinkDepth(double value);
    void setEndCountersinkAngle(double value);
    void setConeAngle(double value);
    void setInverted(int value);
    void setConic(int value);

    bool hasCounterboreDepth() const;
    bool hasCounterboreDiameter() const;
    bool hasCountersinkDepth() const;
    bool hasEndCounterboreDepth() const;
    bool hasEndCounterboreDiameter() const;
    bool hasEndCountersinkDepth() const;

    // -- Points (found or created) ----------------------------------------------------
    mDrillingStartPointC getStartPointPoint();
    mDrillingDirectionC getDirectionPoint();
    mDrillingOrientationC getOrientationPoint();
    // The three values; (0, 0, 0) unless the child holds exactly three.
    void getStartPoint(double out[3]);
    void getDirection(double out[3]);
    void getOrientation(double out[3]);
    // Three values, in place when the child holds three, else rebuilt.
    void setStartPoint(const double xyz[3]);
    void setDirection(const double xyz[3]);
    void setOrientation(const double xyz[3]);

    // The drilling's frame: origin STARTPOINT, X axis ORIENTATION, Y axis
    // DIRECTION x ORIENTATION, Z their cross product.
    void getCoordinateSystem(double out[16]);
    // Turns the drilling end for end: the start moves by DEPTH along
    // DIRECTION, both directions are negated, INVERTED toggles and the
    // counterbore and countersink values trade places with their "END"
    // twins (all eight are written, 0 where one was absent).
    void invert();

    // -- Feature slots ------------------------------------------------------------------
    // Slot 0: the generic feature scale, then DEPTH, DIAMETER and STARTPOINT
    // (always written) and the present optional lengths times the factor.
    // Directions and angles stay. 1.
    int scale(double factor) override;
    // Slot 1: the generic feature transform, STARTPOINT as a point,
    // DIRECTION and ORIENTATION as directions of unit length (one that
    // comes out zero is left as it was), then the lengths and the moved
    // start point times element 15 of the matrix. 1; 0 without a matrix.
    int transform(const double matrix[16]) override;
    // Slot 2: the axes of the features of an existing alternate history; a
    // drilling without one adds none and gets no "HISTORY". The list's count.
    unsigned getAxes(featureAxisListT& axes) override;
    // 1: a drilling removes material.
    int getSolidOperation() override;
    // Slot 4: replaced by its alternate history; 0 without one.
    int buildAlternateHistory() override;
    // Slot 7: DIRECTION is parallel or antiparallel to the vector (true for
    // a zero vector on either side).
    bool isAxisParallel(const double vector[3]) override;
};

// -- Reference planes ----------------------------------------------------------------
// Every plane operation decides by "TYP", so a plane node behaves the same
// whichever of the plane views is put on it.

class m3dPlaneC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dPlaneC, m3dFeatGenC)
    // A new unattached "PLANE" node, owned when owned is set.
    explicit m3dPlaneC(int owned);
    ~m3dPlaneC() override = default;
    static mzComStringC typeKey();

    // The token of "TYP" (found or created).
    mzComStringC getType(int* found = nullptr);
    void getType(mzComStringC& out, int* found) { out = getType(found); }
    // "TYP" equals "ABS_PLANE", "OFF_TO_PLANE", "ROT_TO_PLANE"; "XY", "ZX"
    // or "YZ"; each principal kind alone. They create nothing.
    bool isAbsolute() const;
    bool isOffset() const;
    bool isRotated() const;
    bool isBasic() const;
    bool isPlaneXY() const;
    bool isPlaneYZ() const;
    bool isPlaneZX() const;
    // The view's node is a "PLANE" node.
    bool isPlane() const;

    // The generic feature scale, then the origin of "MAT" times the factor
    // and, for an offset plane, its distance (a PARAM that cannot be read
    // stays as it is). 1.
    int scale(double factor) override;
    // The generic feature transform, then "MAT" := "MAT" * matrix kept
    // right-handed (a mirrored result gets its Y row negated); the plane
    // becomes "ABS_PLANE". 0 for an unbound view.
    int transform(const double matrix[16]) override;
    // The reference plane of an offset or rotated plane (as far as PARAM
    // could be read: the empty name when nothing could); nothing for the
    // other kinds. 1.
    int getUsedFeatures(m3dNameListT& names) override;
    // The reference of an offset or rotated plane when it is oldName (1),
    // plus the feature default.
    int renameReference(const mzComStringC& oldName, const mzComStringC& newName) override;
};

// A principal plane.
class m3dBasicPlaneC : public m3dPlaneC {
public:
    m3dBasicPlaneC(const m3dBasicPlaneC& source) = default;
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
    m3dAbsPlaneC(const m3dAbsPlaneC& source) = default;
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
    // Child 0 a number (angle), child 1 a string (reference name), child 2
    // a key "PA_X", "PA_Y" or "PA_Z" (axis 0, 1, 2). Each output is set
    // right after its child is read; 0 at the first child that is missing
    // or fails its test, else 1.
    int getRotation(double& angle, mzComStringC& referenceName, int& axis) const;
    // The children replaced by the angle, the name and the axis token (an
    // empty key for an axis other than 0, 1, 2). Nothing on an unbound view.
    void setRotation(double angle, const mzComStringC& referenceName, int axis);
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

// The view's node is keyed "PLANE" and, as a plane, principal (offset).
bool isBasicPlaneView(const m3dGeomOpBaseC& view);
bool isOffsetPlaneView(const m3dGeomOpBaseC& view);

// -- Part records -----------------------------------------------------------------

// "PARTLODEXCFEATLST": the names of the features a detail level leaves
// out, in order.
class m3dPartDetailLevelExcludeFeatureListC : public metaObjListStrContainerC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartDetailLevelExcludeFeatureListC, metaObjListStrContainerC)
    ~m3dPartDetailLevelExcludeFeatureListC() override = default;
    static mzComStringC typeKey();
};

// "PARTLODENT": one detail level, its "NAME" (names may repeat) and its
// exclusion list (m3dPartDetailLevel.cpp).
class m3dPartDetailLevelEntryC : public m3dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartDetailLevelEntryC, m3dBaseObjC)
    ~m3dPartDetailLevelEntryC() override = default;
    static mzComStringC typeKey();

    // "NAME" (found or created); empty with *found 0 when it holds none.
    void getName(mzComStringC& out, int* found);
    mzComStringC getName(int* found = nullptr);
    // The "NAME" string without creating it; empty when there is none.
    mzComStringC readName() const;
    // "PARTLODEXCFEATLST" (found or created).
    m3dPartDetailLevelExcludeFeatureListC getExcludeFeatureList();
    // Whether the exclusion list holds the name; creates nothing.
    bool excludes(const mzComStringC& featureName) const;
};

// "PARTLODENTS": the detail levels, the "PARTLODENT" children in order.
class m3dPartDetailLevelEntriesC : public metaObjKeyContainerTemplateC<m3dPartDetailLevelEntryC> {
public:
    META_VIEW_CONSTRUCTORS(m3dPartDetailLevelEntriesC, metaObjKeyContainerTemplateC<m3dPartDetailLevelEntryC>)
    ~m3dPartDetailLevelEntriesC() override = default;
    static mzComStringC typeKey();
    // Detaches and frees every "PARTLODENT" child; other children stay.
    void removeAll();
};

// "PARTLOD": the detail levels of a part ("PARTLODENTS" > "PARTLODENT" >
// "PARTLODEXCFEATLST", lists of excluded feature names).
class m3dPartDetailLevelC : public m3dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartDetailLevelC, m3dBaseObjC)
    ~m3dPartDetailLevelC() override = default;
    static mzComStringC typeKey();

    // "PARTLODENTS" (found or created).
    m3dPartDetailLevelEntriesC getEntries();
    // The first entry named name (exact); an empty view when none is. The
    // searches below create nothing.
    m3dPartDetailLevelEntryC findEntry(const mzComStringC& name) const;
    // The "NAME" of every entry, in order (empty for an entry without one).
    m3dNameListT getEntryNames() const;
    // Whether any entry named entryName (all of them, not only the first)
    // excludes the feature.
    bool isFeatureExcluded(const mzComStringC& entryName, const mzComStringC& featureName) const;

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

// The "NAME" of an item without creating it; empty when it has none.
mzComStringC itemNameOf(metaTreePtrT node);
// The first child of the collection named name. Only the collection's own
// items are looked at: an item of the same name inside another item's
// alternate history belongs to that history and must stay where it is.
metaTreePtrT findOwnItem(metaTreePtrT collection, const mzComStringC& name);
