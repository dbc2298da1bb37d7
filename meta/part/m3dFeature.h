// The feature interface of a part's items, the records every feature has
// and the small helpers of the feature views. The families of features
// have headers of their own: bodies, sweeps, blends and foreign-format
// features (m3dFeatBody.h), reference planes (m3dPlane.h), drillings
// (m3dFeatDrilling.h), patterns (m3dFeatPattern.h), the feature
// collections (m3dFeatureCollection.h) and the part's detail levels
// (m3dPartDetailLevel.h).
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
    static const mzComStringC& typeKey();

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

// The "NAME" of an item without creating it; empty when it has none.
mzComStringC itemNameOf(metaTreePtrT node);
// The first child of the collection named name. Only the collection's own
// items are looked at: an item of the same name inside another item's
// alternate history belongs to that history and must stay where it is.
metaTreePtrT findOwnItem(metaTreePtrT collection, const mzComStringC& name);
