// The feature records and their attribute accessors, the node predicates,
// the geometry helpers, foreign data, the plane constructors and the part
// records.
#include "m3dFeature.h"

#include <cmath>

#include "m3dFeatBody.h"
#include "m3dFeatDrilling.h"
#include "m3dFeatPattern.h"
#include "m3dFeatureCollection.h"
#include "m3dPart.h"
#include "m3dPartDetailLevel.h"
#include "m3dPlane.h"
#include "metaKeys.h"

namespace {

// The name token of the child (found or created).
mzComStringC tokenOf(metaObjectC& view, const char* childKey) {
    return getTypedProperty<metaObjKeyC>(view, childKey);
}

// The key of a view's node equals the text; false without a node or key.
bool viewKeyIs(const metaObjectC& view, const char* text) { return nodeKeyIs(view.getTreePtr(), text); }

}  // namespace

// ---------------------------------------------------------------------------
// Name lists

int nameListIndexOf(const m3dNameListT& list, const mzComStringC& text) {
    // A linear scan from the front, so when the name occurs more than once only its first position
    // is reported; the 64-bit index is narrowed to int for the result.
    for (uint64_t i = 0; i < list.size(); ++i)
        if (list[i] == text) return int(i);
    return -1;
}

// Negative indices are filtered out here; the count is read after the erase, so it already
// reflects the removal.
int nameListRemoveAt(m3dNameListT& list, int index) {
    if (index >= 0) list.erase(uint64_t(index));
    return int(list.size());
}

// ---------------------------------------------------------------------------
// Node predicates

bool nodeKeyIs(metaTreePtrT node, const char* text) {
    // The checks run in order: null first, then whether a key exists, so a keyless node is never
    // handed to metaTreeKeyEquals.
    return node && node.hasKey() && metaTreeKeyEquals(node, metaKey(text));
}

// These overloads test a raw node; the view overloads below go through the view's tree pointer, so
// an unbound view answers false as a null node would.
bool isPatternNode(metaTreePtrT node) { return nodeKeyIs(node, "FEATPATTERN"); }
bool isPlaneNode(metaTreePtrT node) { return nodeKeyIs(node, "PLANE"); }
bool isItemsNode(metaTreePtrT node) { return nodeKeyIs(node, "ITEMS"); }
bool isArcNode(const metaObjectC& view) { return viewKeyIs(view, "ARC"); }
bool isCircleNode(const metaObjectC& view) { return viewKeyIs(view, "CIRCLE"); }
bool isBaseFeatureNode(const metaObjectC& view) { return viewKeyIs(view, "BASE"); }
bool isCutFeatureNode(const metaObjectC& view) { return viewKeyIs(view, "CUT"); }
bool isPatternNode(const metaObjectC& view) { return viewKeyIs(view, "FEATPATTERN"); }
bool isSweepNode(const metaObjectC& view) { return viewKeyIs(view, "SWEEP"); }
bool isPlaneNode(const metaObjectC& view) { return viewKeyIs(view, "PLANE"); }
bool isSketchNode(const metaObjectC& view) { return viewKeyIs(view, "SKETCH"); }
bool isItemsNode(const metaObjectC& view) { return viewKeyIs(view, "ITEMS"); }

// The null test comes first, so a null node answers false without reaching the tree query.
bool nodeHasString(metaTreePtrT node) { return node && metaTreeHasString(node); }
bool nodeHasNumber(metaTreePtrT node) { return node && metaTreeHasNumber(node); }

// A null node returns the default-constructed string without calling metaTreeGetString.
mzComStringC getNodeStringValue(metaTreePtrT node) {
    mzComStringC out;
    if (node) metaTreeGetString(node, out);
    return out;
}

// Walks the sibling chain from the first child; for a null node the loop starts on a null pointer
// and the count stays 0.
int countChildNodes(metaTreePtrT node) {
    int n = 0;
    for (metaTreePtrT c = node ? node.getFirstChild() : metaTreePtrT(); c; c = c.getNext()) ++n;
    return n;
}

// ---------------------------------------------------------------------------
// Geometry helpers

bool matrixIsMirroring(const double m[16]) {
    // Rows are m[0..2], m[4..6] and m[8..10]. Identity gives +1, so it is not mirroring; diag(1,
    // 1, -1) gives -1, so it is. A null matrix and a singular one (determinant exactly 0) both
    // answer false because the test is strict.
    if (!m) return false;
    double cx = m[1] * m[6] - m[2] * m[5];
    double cy = m[2] * m[4] - m[0] * m[6];
    double cz = m[0] * m[5] - m[1] * m[4];
    return cx * m[8] + cy * m[9] + cz * m[10] < 0.0;
}

// |cross(p - a, b - a)| / |b - a|. Example: p = (0, 1), a = (0, 0), b = (2, 0) gives |0*0 - 1*2| /
// 2 = 1. Only an exact zero length takes the fallback; a tiny nonzero length still divides.
double pointLineDistance2d(const double p[2], const double a[2], const double b[2]) {
    double dx = b[0] - a[0], dy = b[1] - a[1];
    double len = std::sqrt(dx * dx + dy * dy);
    double px = p[0] - a[0], py = p[1] - a[1];
    if (len == 0.0) return std::sqrt(px * px + py * py);
    return std::fabs(px * dy - py * dx) / len;
}

// The direction is normalised, then t is the signed distance of the foot from a. t is not clamped,
// so the foot can lie outside a..b. Example: p = (3, 1), a = (0, 0), b = (2, 0) gives t = 3 and
// out = (3, 0).
void projectPointOnLine2d(const double p[2], const double a[2], const double b[2], double out[2]) {
    double dx = b[0] - a[0], dy = b[1] - a[1];
    double len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0) {
        out[0] = a[0];
        out[1] = a[1];
        return;
    }
    dx /= len;
    dy /= len;
    double t = (p[0] - a[0]) * dx + (p[1] - a[1]) * dy;
    out[0] = a[0] + t * dx;
    out[1] = a[1] + t * dy;
}

// Row-vector convention: x times row 0 plus y times row 1 plus the translation row m[12..14]. The
// sketch z is 0, so row 2 never contributes. Example: the identity with m[12] = 5 maps (1, 2) to
// (6, 2, 0).
void sketchPointTo3d(const double m[16], const double p[2], double out[3]) {
    double x = p[0], y = p[1];
    for (int i = 0; i < 3; ++i) out[i] = x * m[i] + y * m[4 + i] + m[12 + i];
}

// ---------------------------------------------------------------------------
// Records

const mzComStringC& m3dFeatParamFieldC::typeKey() { return metaKeyOnce<"PARAM">(); }

// The three values are read as a point. Without them the mode is 0. The third value is tested
// before the second, so (x, 1, 1) gives 2. The comparisons are exact: 0.999 counts as no flag.
int m3dFeatParamFieldC::getExtentMode() const {
    double v[3];
    int found = 0;
    getPoint3d(v, &found);
    if (!found) return 0;
    if (v[2] == 1.0) return 2;
    if (v[1] == 1.0) return 1;
    return 0;
}

const mzComStringC& m3dFeatForeignDataC::typeKey() { return metaKeyOnce<"FEATDATA">(); }
const mzComStringC& m3dFeatForeignInfoC::typeKey() { return metaKeyOnce<"FEATINFO">(); }

// The later of the two separators wins, so mixed separators work: "a/b\c.x" gives "c.x". A path
// without either separator is returned whole.
mzComStringC pathLastComponent(const mzComStringC& path) {
    int slash = path.lastIndexOf(metaKey("/"), -1, 1);
    int backslash = path.lastIndexOf(metaKey("\\"), -1, 1);
    int last = slash > backslash ? slash : backslash;
    if (last < 0) return path;
    return path.mid(last + 1);
}

// setForeignData already stores only the last component; reading strips once more, so a full path
// written through setFileName also comes back as a bare name.
mzComStringC m3dFeatForeignInfoC::getFileName() {
    return pathLastComponent(getTypedProperty<metaObjStrC>(*this, "FILENAME"));
}
mzComStringC m3dFeatForeignInfoC::getFormatName() { return getTypedProperty<metaObjStrC>(*this, "FMTNAME"); }
mzComStringC m3dFeatForeignInfoC::getFormatVersion() { return getTypedProperty<metaObjStrC>(*this, "FMTVERSION"); }
void m3dFeatForeignInfoC::setFileName(const mzComStringC& name) { setTypedProperty<metaObjStrC>(*this, "FILENAME", name); }
void m3dFeatForeignInfoC::setFormatName(const mzComStringC& name) { setTypedProperty<metaObjStrC>(*this, "FMTNAME", name); }
void m3dFeatForeignInfoC::setFormatVersion(const mzComStringC& version) {
    setTypedProperty<metaObjStrC>(*this, "FMTVERSION", version);
}

// ---------------------------------------------------------------------------
// Feature attributes

mzComStringC m3dFeatGenC::getName() { return getTypedProperty<metaObjStrC>(*this, "NAME"); }
void m3dFeatGenC::setName(const mzComStringC& name) { setTypedProperty<metaObjStrC>(*this, "NAME", name); }
// A null pointer becomes an empty name instead of being passed to the string constructor.
void m3dFeatGenC::setName(const char* name) { setName(mzComStringC(name ? name : "", -1)); }
mzComStringC m3dFeatGenC::getUsed() { return getTypedProperty<metaObjStrC>(*this, "USED"); }
void m3dFeatGenC::setUsed(const mzComStringC& name) { setTypedProperty<metaObjStrC>(*this, "USED", name); }
// Only tests for the child; getTypeToken below creates "TYP" when it is missing.
bool m3dFeatGenC::hasType() const { return hasChild(metaKey("TYP")); }
mzComStringC m3dFeatGenC::getTypeToken() { return tokenOf(*this, "TYP"); }
void m3dFeatGenC::setType(const mzComStringC& type) { setTypedProperty<metaObjKeyC>(*this, "TYP", type); }

// Reading the parameters adds an empty "PARAM" to a feature that has none.
m3dFeatParamFieldC m3dFeatGenC::getParamField() { return m3dFeatParamFieldC(getOrCreateChild("PARAM"), 0); }

// Unbound when "PARAM" has no value child; getFirstParam then reads through that unbound node.
metaObjDoubleNodeC m3dFeatGenC::getExtent() { return getParamField().getFirstValueNode(); }

int m3dFeatGenC::getExtentMode() { return getParamField().getExtentMode(); }

double m3dFeatGenC::getFirstParam() { return getExtent().getValue(); }

double m3dFeatGenC::getDraftAngle() { return getTypedProperty<metaObjDoubleC>(*this, "EXTDFTANGLE"); }
bool m3dFeatGenC::hasDraftAngle() const { return hasChild(metaKey("EXTDFTANGLE")); }

// Creates "MAT" on first use, so getMatrix on a feature without one also adds the node.
mObjMatrix4x4C m3dFeatGenC::getMatrixNode() { return mObjMatrix4x4C(getOrCreateChild("MAT"), 0); }

void m3dFeatGenC::getMatrix(double out[16]) { getMatrixNode().getMatrix4x4(out, nullptr); }

// The null check comes before getMatrixNode, so a null matrix neither writes values nor creates
// "MAT".
void m3dFeatGenC::setMatrix(const double matrix[16]) {
    if (matrix) getMatrixNode().setValues(matrix, 16);
}

bool m3dFeatGenC::hasAnnotationSets() const { return hasChild(metaKey("ANNOTATIONSETS")); }

// "FEATDATA" is created when missing before the save is tried; the save's boolean is mapped to 1
// or 0.
int m3dFeatGenC::saveForeignData(const mzComStringC& path) {
    metaObjBinDataC data(getOrCreateChild("FEATDATA"), 0);
    return data.saveToFile(path) ? 1 : 0;
}

mzComStringC m3dFeatGenC::getForeignDataText() {
    metaObjBinDataC data(getOrCreateChild("FEATDATA"), 0);
    mzComStringC out;
    // A zero or negative decode result discards whatever was placed in out and returns an empty
    // string.
    if (data.getAsString(out) <= 0) return mzComStringC();
    return out;
}

m3dFeatPatternBaseFeatC m3dFeatGenC::getPatternBaseFeature() {
    return m3dFeatPatternBaseFeatC(getOrCreateChild("FPBASEFEAT"), 0);
}

// ---------------------------------------------------------------------------
// Body features, sweeps

mzComStringC m3dFeatBodyC::getType() { return tokenOf(*this, "TYP"); }

namespace {

// "TYP" exists and its token equals the text; creates nothing.
bool typeIs(const metaObjectC& view, const char* text) {
    // Uses findChild rather than getOrCreateChild, so isExtrude and isRotate leave a feature
    // without "TYP" unchanged.
    metaTreePtrT typ = view.findChild(metaKey("TYP"));
    if (!typ) return false;
    return metaObjKeyC(typ, 0).getValue() == metaKey(text);
}

}  // namespace

// The three body classes below share the key "BASE", so the node key cannot tell an extrude from a
// rotate; only the "TYP" token does.
bool m3dFeatBodyC::isExtrude() const { return typeIs(*this, "EXTRUDE"); }
bool m3dFeatBodyC::isRotate() const { return typeIs(*this, "ROTATE"); }

const mzComStringC& m3dFeatBaseC::typeKey() { return metaKeyOnce<"BASE">(); }
const mzComStringC& m3dFeatCutC::typeKey() { return metaKeyOnce<"CUT">(); }
const mzComStringC& m3dFeatBaseExtrudeC::typeKey() { return metaKeyOnce<"BASE">(); }
const mzComStringC& m3dFeatBaseRotateC::typeKey() { return metaKeyOnce<"BASE">(); }

const mzComStringC& m3dFeatSweepSketchListC::typeKey() { return metaKeyOnce<"SWEEPSKLIST">(); }
const mzComStringC& m3dFeatSweepC::typeKey() { return metaKeyOnce<"SWEEP">(); }
int m3dFeatSweepC::getSolidOp() { return getTypedProperty<metaObjIntC>(*this, "SOLIDOP"); }
m3dFeatSweepSketchListC m3dFeatSweepC::getSketchList() {
    return m3dFeatSweepSketchListC(getOrCreateChild("SWEEPSKLIST"), 0);
}

// ---------------------------------------------------------------------------
// Blends

const mzComStringC& m3dFeatBlendC::typeKey() { return metaKeyOnce<"BLEND">(); }
const mzComStringC& m3dFeatBlendChamferC::typeKey() { return metaKeyOnce<"BLENDCHAMFER">(); }
const mzComStringC& m3dFeatBlendRoundC::typeKey() { return metaKeyOnce<"BLENDROUND">(); }
const mzComStringC& m3dFeatBlendSelectionC::typeKey() { return metaKeyOnce<"BLENDSEL">(); }
const mzComStringC& m3dFeatBlendFacesC::typeKey() { return metaKeyOnce<"BLENDFACES">(); }
const mzComStringC& m3dFeatBlendFacesIntersectionC::typeKey() { return metaKeyOnce<"BLENDFACESINTER">(); }
const mzComStringC& m3dBlendRefSurfaceC::typeKey() { return metaKeyOnce<"BLENDSURREF">(); }

m3dFeatBlendChamferC m3dFeatBlendC::getChamfer() { return m3dFeatBlendChamferC(getOrCreateChild("BLENDCHAMFER"), 0); }
m3dFeatBlendRoundC m3dFeatBlendC::getRound() { return m3dFeatBlendRoundC(getOrCreateChild("BLENDROUND"), 0); }
m3dFeatBlendSelectionC m3dFeatBlendC::getSelection() {
    return m3dFeatBlendSelectionC(getOrCreateChild("BLENDSEL"), 0);
}
bool m3dFeatBlendC::hasRound() const { return hasChild(metaKey("BLENDROUND")); }
bool m3dFeatBlendC::hasChamfer() const { return hasChild(metaKey("BLENDCHAMFER")); }

double m3dFeatBlendChamferC::getOffset1() { return getTypedProperty<metaObjDoubleC>(*this, "BLENDCHAMFEROFF1"); }
double m3dFeatBlendChamferC::getOffset2() { return getTypedProperty<metaObjDoubleC>(*this, "BLENDCHAMFEROFF2"); }
double m3dFeatBlendRoundC::getRadius() { return getTypedProperty<metaObjDoubleC>(*this, "BLENDROUNDRAD"); }

// Negative indices are rejected here; any upper bound is left to getChildAt.
metaTreePtrT m3dFeatBlendSelectionC::getChildNode(int index) const {
    if (index < 0) return metaTreePtrT();
    return m3dGeomOpBaseC::getChildAt(index);
}

mObjVec3dC m3dBlendRefSurfaceC::getVec3d() { return mObjVec3dC(getOrCreateChild("VEC3D"), 0); }
mObjPoint3dC m3dBlendRefSurfaceC::getPoint3d() { return mObjPoint3dC(getOrCreateChild("POINT3D"), 0); }
void m3dBlendRefSurfaceC::getDirection(double out[3]) { getVec3d().getPoint3d(out, nullptr); }
void m3dBlendRefSurfaceC::getPoint(double out[3]) { getPoint3d().getPoint3d(out, nullptr); }

// ---------------------------------------------------------------------------
// Foreign-format features

const mzComStringC& m3dFeatForeignC::typeKey() { return metaKeyOnce<"FOEFEAT">(); }

m3dFeatForeignDataC m3dFeatForeignC::getData() { return m3dFeatForeignDataC(getOrCreateChild("FEATDATA"), 0); }
m3dFeatForeignInfoC m3dFeatForeignC::getInfo() { return m3dFeatForeignInfoC(getOrCreateChild("FEATINFO"), 0); }

bool m3dFeatForeignC::setForeignData(const mzComStringC& formatName, const mzComStringC& formatVersion,
                                     const mzComStringC& path) {
    // An unbound view fails before any node is allocated.
    if (!isValid()) return false;
    // Loaded into a detached node first: a file that cannot be read leaves
    // the feature's data and info as they were.
    metaTreePtrT fresh = metaTreeNewKeyNode(m3dFeatForeignDataC::typeKey());
    if (!fresh) return false;
    // A failed load releases the detached node, so nothing leaks and the feature is left
    // untouched.
    if (!metaObjBinDataC(fresh, 0).loadFromFile(path)) {
        metaTreeRelease(fresh);
        return false;
    }

    // The info is written only after the load succeeded; getInfo creates "FEATINFO" when missing.
    m3dFeatForeignInfoC info = getInfo();
    info.setFormatName(formatName);
    info.setFormatVersion(formatVersion);
    // Only the file's name is kept, not the directory it was loaded from.
    info.setFileName(pathLastComponent(path));

    metaTreePtrT old = findChild(m3dFeatForeignDataC::typeKey());
    // The old data is detached and released before the new node is appended, so the feature never
    // holds two "FEATDATA" children.
    if (old) metaTreeRelease(metaTreePtrT::detach(old));
    // If the append fails, the fresh node is released and false is returned.
    if (!metaTreeAppend(fresh, getTreePtr())) {
        metaTreeRelease(fresh);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Patterns and drillings

const mzComStringC& m3dFeatPatternBaseFeatC::typeKey() { return metaKeyOnce<"FPBASEFEAT">(); }
mzComStringC m3dFeatPatternBaseFeatC::getName() { return getTypedProperty<metaObjStrC>(*this, "NAME"); }
void m3dFeatPatternBaseFeatC::setName(const mzComStringC& name) { setTypedProperty<metaObjStrC>(*this, "NAME", name); }
mObjPoint3dC m3dFeatPatternBaseFeatC::getPosition() { return mObjPoint3dC(getOrCreateChild("POINT3D"), 0); }
const mzComStringC& m3dFeatPatternC::typeKey() { return metaKeyOnce<"FEATPATTERN">(); }
const mzComStringC& m3dFeatPatternSketchPointsC::typeKey() { return metaKeyOnce<"FPSKETCHPOINTS">(); }
const mzComStringC& m3dFeatPatternRotCenterPointC::typeKey() { return metaKeyOnce<"FPSKETCHROTCP">(); }
const mzComStringC& m3dFeatPatternSketchC::typeKey() { return metaKeyOnce<"FPSKETCH">(); }

m3dFeatPatternSketchPointsC m3dFeatPatternSketchC::getSketchPoints() {
    return m3dFeatPatternSketchPointsC(getOrCreateChild("FPSKETCHPOINTS"), 0);
}
bool m3dFeatPatternSketchC::hasRotationCenter() const { return hasChild(metaKey("FPSKETCHROTCP")); }
m3dFeatPatternRotCenterPointC m3dFeatPatternSketchC::getRotationCenter() {
    return m3dFeatPatternRotCenterPointC(getOrCreateChild("FPSKETCHROTCP"), 0);
}

m3dFeatPatternSketchC m3dFeatGenC::getPatternSketch() {
    return m3dFeatPatternSketchC(getOrCreateChild("FPSKETCH"), 0);
}
const mzComStringC& m3dFeatDrillingC::typeKey() { return metaKeyOnce<"DRILLING">(); }

// ---------------------------------------------------------------------------
// Planes

const mzComStringC& m3dPlaneC::typeKey() { return metaKeyOnce<"PLANE">(); }
const mzComStringC& m3dOffsetPlaneParamC::typeKey() { return metaKeyOnce<"PARAM">(); }
const mzComStringC& m3dRotPlaneParamC::typeKey() { return metaKeyOnce<"PARAM">(); }

// Starts from a new keyed "PLANE" node with no attributes; the subclasses fill in name, type and
// matrix.
m3dPlaneC::m3dPlaneC(int owned) : m3dFeatGenC(metaTreeNewKeyNode(typeKey()), owned) {}

namespace {

void initPlane(m3dFeatGenC& plane, const char* name, const char* type, const double rows[9]) {
    // A node that is not a "PLANE" is left as it is.
    if (!isPlaneNode(plane.getTreePtr())) return;
    plane.setName(name);
    plane.setType(metaKey(type));
    // rows holds the three rows of the 3x3 part. The translation row is zero and element 15 is 1,
    // so every basic plane passes through the origin.
    double m[16] = {rows[0], rows[1], rows[2], 0, rows[3], rows[4], rows[5], 0,
                    rows[6], rows[7], rows[8], 0, 0,       0,       0,       1};
    plane.setMatrix(m);
}

}  // namespace

void m3dBasicPlaneC::initPlaneXY(m3dFeatGenC& plane) {
    const double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    initPlane(plane, "Plane XY", "XY", rows);
}

void m3dBasicPlaneC::initPlaneYZ(m3dFeatGenC& plane) {
    // Row 2, the direction that offset planes move along, is +X here. (0, 0, -1) x (0, 1, 0) = (1,
    // 0, 0), and its dot with row 2 is +1, so matrixIsMirroring is false.
    const double rows[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    initPlane(plane, "Plane YZ", "YZ", rows);
}

void m3dBasicPlaneC::initPlaneZX(m3dFeatGenC& plane) {
    // Row 2 is +Y. (1, 0, 0) x (0, 0, -1) = (0, 1, 0), and its dot with row 2 is +1, so this too
    // is a rotation and not a reflection.
    const double rows[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    initPlane(plane, "Plane ZX", "ZX", rows);
}

m3dBasicPlaneC::m3dBasicPlaneC(const mzComStringC& kind, int owned) : m3dPlaneC(owned) {
    // Any other kind leaves a bare "PLANE" node without name, type or matrix.
    if (kind == metaKey("XY"))
        initPlaneXY(*this);
    else if (kind == metaKey("ZX"))
        initPlaneZX(*this);
    else if (kind == metaKey("YZ"))
        initPlaneYZ(*this);
}

// A null matrix is skipped by setMatrix, leaving the plane without "MAT"; getMatrix then yields
// the identity.
m3dAbsPlaneC::m3dAbsPlaneC(const mzComStringC& name, const double matrix[16], int owned) : m3dPlaneC(owned) {
    setName(name);
    setMatrix(matrix);
    setType(metaKey("ABS_PLANE"));
}

int m3dOffsetPlaneParamC::getOffset(int& flip, double& distance, mzComStringC& referenceName) const {
    // Requires exactly three children; otherwise the result is 0 and flip, distance and
    // referenceName keep their incoming values.
    if (getCount() != 3) return 0;
    double number = 0.0;
    metaTreeGetDouble(getChild(0), &number);
    flip = number != 0.0 ? 1 : 0;
    // Reset between reads, so a failed read of child 1 yields 0 and not the flip value left over
    // from child 0.
    number = 0.0;
    metaTreeGetDouble(getChild(1), &number);
    distance = number;
    referenceName = getNodeStringValue(getChild(2));
    return 1;
}

void m3dOffsetPlaneParamC::setOffset(int flip, double distance, const mzComStringC& referenceName) {
    // Flip is stored normalised to 0 or 1.
    if (!isValid()) return;
    int flag = flip != 0 ? 1 : 0;
    // Any other shape is rebuilt from scratch as int, double, string, in that order. A node that
    // cannot be appended is released, and resetCache runs after the list changes.
    if (getCount() != 3) {
        clear();
        metaTreePtrT nodes[3] = {metaTreeNewIntNode(flag), metaTreeNewDoubleNode(distance),
                                 metaTreeNewStringNode(referenceName)};
        for (metaTreePtrT node : nodes)
            if (node && !metaTreeAppend(node, getTreePtr())) metaTreeRelease(node);
        resetCache();
        return;
    }
    // With three children they are updated in place, but only a child holding the matching kind of
    // value is changed; a child of another kind keeps its content.
    metaTreePtrT c0 = getChild(0), c1 = getChild(1), c2 = getChild(2);
    if (nodeHasNumber(c0)) metaTreeSetInt(c0, flag);
    if (nodeHasNumber(c1)) metaTreeSetDouble(c1, distance);
    if (nodeHasString(c2)) metaTreeSetString(c2, referenceName);
}

m3dOffsetPlaneC::m3dOffsetPlaneC(const m3dFeatGenC& reference, const mzComStringC& name, int flip, double distance,
                                 int owned) {
    // A reference that is not a "PLANE" leaves this view unbound, with nothing allocated.
    if (!isPlaneNode(reference.getTreePtr())) return;
    attach(metaTreeNewKeyNode(typeKey()), owned);
    if (!isValid()) return;
    m3dFeatGenC source(reference.getTreePtr(), 0);
    double r[16];
    // Reading through getMatrix creates "MAT" on the reference when it lacks one, and getName
    // below may add its "NAME".
    source.getMatrix(r);
    double s = flip != 0 ? -1.0 : 1.0;
    // The origin moves along row 2 by plus or minus distance. Example: from the XY plane with
    // distance 5, flip 0 gives origin (0, 0, 5) and flip 1 gives (0, 0, -5).
    for (int i = 0; i < 3; ++i) r[12 + i] += s * distance * r[8 + i];
    setName(name);
    setType(metaKey("OFF_TO_PLANE"));
    setMatrix(r);
    // The reference's NAME is recorded in PARAM together with flip and distance.
    m3dOffsetPlaneParamC(getOrCreateChild("PARAM"), 0).setOffset(flip, distance, source.getName());
}

// ---------------------------------------------------------------------------
// Part records

const mzComStringC& m3dPartDetailLevelC::typeKey() { return metaKeyOnce<"PARTLOD">(); }

void m3dPartDetailLevelC::replaceExcludedFeature(const mzComStringC& name, const m3dNameListT& names) {
    // Uses findChild only, so a detail level without entries or lists is not changed. Entries not
    // keyed "PARTLODENT" are skipped.
    metaTreePtrT entries = findChild(metaKey("PARTLODENTS"));
    for (metaTreePtrT entry = entries ? entries.getFirstChild() : metaTreePtrT(); entry; entry = entry.getNext()) {
        if (!nodeKeyIs(entry, "PARTLODENT")) continue;
        metaObjectC entryView(entry, 0);
        metaTreePtrT list = entryView.findChild(metaKey("PARTLODEXCFEATLST"));
        if (!list) continue;
        // Only the last occurrence is replaced; earlier duplicates of the
        // name stay, and a list without the name is left untouched.
        metaTreePtrT match;
        for (metaTreePtrT item = list.getFirstChild(); item; item = item.getNext()) {
            mzComStringC text;
            // Items that do not hold a string are skipped; a later match overwrites an earlier
            // one.
            if (metaTreeGetString(item, text) && text == name) match = item;
        }
        if (!match) continue;
        // The replacement names take the excluded name's place, in order.
        metaTreePtrT previous = match;
        // Each name is inserted after the previously inserted one, so the names keep their order.
        // A name whose node cannot be made or inserted is dropped without breaking the chain.
        for (uint64_t i = 0; i < names.size(); ++i) {
            metaTreePtrT added = metaTreeNewStringNode(names[i]);
            if (!added) continue;
            if (metaTreeInsertAfter(added, previous))
                previous = added;
            else
                metaTreeRelease(added);
        }
        // The matched item is removed only after the insertions, because they anchor on it. With
        // an empty names list the excluded name is simply removed.
        metaTreeRelease(metaTreePtrT::detach(match));
    }
}

const mzComStringC& m3dPartEpxrRefDependVarsC::typeKey() { return metaKeyOnce<"PARTEXPRREFDEP">(); }
const mzComStringC& m3dPartExprRefC::typeKey() { return metaKeyOnce<"PARTEXPRREF">(); }
const mzComStringC& m3dPartExprRefsC::typeKey() { return metaKeyOnce<"PARTEXPRREFS">(); }
const mzComStringC& m3dPartExprC::typeKey() { return metaKeyOnce<"PARTEXPR">(); }

// found is handed through to the property read unchanged.
mzComStringC m3dPartExprRefC::getExpression(int* found) { return getTypedProperty<metaObjStrC>(*this, "EXPR", found); }

m3dPartEpxrRefDependVarsC m3dPartExprRefC::getDependVars() {
    return m3dPartEpxrRefDependVarsC(getOrCreateChild("PARTEXPRREFDEP"), 0);
}

// ---------------------------------------------------------------------------
// The part's feature records, reached from the document interface

m3dPartItemsC m3dDocumentC::getPartItems() {
    // "ITEMS" is created the first time it is asked for, as "PARTLOD" is below.
    return m3dPartItemsC(m3dGeomOpBaseC::getOrCreateChild("ITEMS"), 0);
}

m3dPartDetailLevelC m3dDocumentC::getPartDetailLevel() {
    return m3dPartDetailLevelC(m3dGeomOpBaseC::getOrCreateChild("PARTLOD"), 0);
}
