// Feature patterns: the base feature reference, the pattern sketch with its
// target points and rotation centre, and the pattern feature itself (its
// scale and transform, its feature slots, its base feature and the tests
// between its sketch plane and the base feature).
#include <cmath>

#include "m3dAnnotation.h"
#include "m3dFeatBody.h"
#include "m3dFeatDrilling.h"
#include "m3dFeatPattern.h"
#include "m3dFeatPatternExpand.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dFeatureRename.h"
#include "m3dMatrix.h"
#include "m3dNesting.h"
#include "m3dPart.h"
#include "m3dPartDetailLevel.h"
#include "m3dSketch.h"

namespace {

// The normal (third row) and origin (elements 12 to 14) of a placement.
void planeOf(const double m[16], double normal[3], double origin[3]) {
    for (int i = 0; i < 3; ++i) {
        normal[i] = m[8 + i];
        origin[i] = m[12 + i];
    }
}

// y := -y for a point that holds exactly two values; other children stay.
void mirrorPointY(metaObjPoint2dC& point) {
    double xy[2];
    int found = 0;
    point.getPoint2d(xy, &found);
    if (!found) return;
    const double values[2] = {xy[0], 0.0 - xy[1]};
    point.setValues(values, 2);
}

// The patterns whose solid operation is being asked on this thread, so that
// a base feature chain that leads back to a pattern ends instead of
// recursing without end.
constexpr int kMaxPatternChain = 64;
thread_local metaTreePtrT patternsAsked[kMaxPatternChain];
thread_local int patternsAskedCount = 0;

class patternAskedGuardC {
public:
    explicit patternAskedGuardC(metaTreePtrT node) {
        if (!node || patternsAskedCount >= kMaxPatternChain) return;
        for (int i = 0; i < patternsAskedCount; ++i)
            if (patternsAsked[i] == node) return;
        patternsAsked[patternsAskedCount++] = node;
        entered_ = true;
    }
    ~patternAskedGuardC() {
        if (entered_) --patternsAskedCount;
    }
    patternAskedGuardC(const patternAskedGuardC&) = delete;
    patternAskedGuardC& operator=(const patternAskedGuardC&) = delete;
    bool entered() const { return entered_; }

private:
    bool entered_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------
// Small geometry

double vectorDot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double pointPlaneDistance(const double p[3], const double o[3], const double n[3]) {
    const double d[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
    return std::fabs(vectorDot(d, n));
}

void projectPointOnPlane(const double p[3], const double o[3], const double n[3], double out[3]) {
    const double d[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
    double t = vectorDot(d, n);
    double x = p[0] - n[0] * t, y = p[1] - n[1] * t, z = p[2] - n[2] * t;
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

bool pointsEqualWithin(const double a[3], const double b[3], double tolerance) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance)) return false;
    return true;
}

bool areVectorsPerpendicular(const double a[3], const double b[3]) { return std::fabs(vectorDot(a, b)) < 1e-10; }

bool isDrillingNode(metaTreePtrT node) { return nodeKeyIs(node, "DRILLING"); }

// ---------------------------------------------------------------------------
// Base feature reference

void m3dFeatPatternBaseFeatC::getPositionValue(double out[3], int* found) { getPosition().getPoint3d(out, found); }

void m3dFeatPatternBaseFeatC::setPosition(const double xyz[3]) {
    if (xyz) getPosition().setValues(xyz, 3);
}

int m3dFeatPatternBaseFeatC::scale(double factor) {
    if (isValid()) getPosition().scaleValues(factor);
    return 1;
}

int m3dFeatPatternBaseFeatC::transform(const double matrix[16]) {
    if (!matrix) return 0;
    if (isValid()) getPosition().transformPoint3d(matrix);
    return 1;
}

// ---------------------------------------------------------------------------
// Pattern sketch

void m3dFeatPatternSketchC::getPointValue(int index, double out[2], int* found) {
    getSketchPoints().getPointAt(index).getPoint2d(out, found);
}

void m3dFeatPatternSketchC::getRotationCenterValue(double out[2], int* found) {
    getRotationCenter().getPoint2d(out, found);
}

int m3dFeatPatternSketchC::scale(double factor) {
    if (!isValid()) return 1;
    m3dSketchBaseC::scale(factor);
    getSketchPoints().scale(factor);
    if (hasRotationCenter()) getRotationCenter().scaleValues(factor);
    return 1;
}

int m3dFeatPatternSketchC::transform(const double matrix[16]) {
    if (!matrix) return 0;
    if (!isValid()) return 1;
    // Whether the sketch will turn its Y axis round: decided on the moved
    // frame, as the sketch's own transform decides it.
    double m[16], placed[16];
    getMatrix(m);
    multMatrix4x4(matrix, m, placed);
    bool mirrored = isMirrored(placed);
    m3dSketchBaseC::transform(matrix);
    if (!mirrored) return 1;
    // With the Y axis turned round, a point keeps its place in the part only
    // when its y is negated too.
    m3dFeatPatternSketchPointsC points = getSketchPoints();
    for (metaTreePtrT child = points.getTreePtr().getFirstChild(); child; child = child.getNext()) {
        if (!metaObjListPoint2dContainerC::isPointNode(child)) continue;
        mObjPoint2dC point(child, 0);
        mirrorPointY(point);
    }
    if (hasRotationCenter()) {
        m3dFeatPatternRotCenterPointC centre = getRotationCenter();
        mirrorPointY(centre);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The pattern feature: scale and transform

int m3dFeatPatternC::scale(double factor) {
    if (!isValid()) return 1;
    if (hasAnnotationSets()) getAnnotationSets().scale(factor);
    // The copies cached in "HISTORY" were computed from the values about
    // to change.
    dropAlternateHistory();
    getBaseFeatureRef().scale(factor);
    getPatternSketch().scale(factor);
    return 1;
}

int m3dFeatPatternC::transform(const double matrix[16]) {
    if (!matrix) return 0;
    if (!isValid()) return 1;
    if (hasAnnotationSets()) getAnnotationSets().transform(matrix);
    // The copies cached in "HISTORY" were computed from the values about
    // to change.
    dropAlternateHistory();
    getPatternSketch().transform(matrix);
    getBaseFeatureRef().transform(matrix);
    return 1;
}

// ---------------------------------------------------------------------------
// Feature slots

unsigned m3dFeatPatternC::getAxes(featureAxisListT& axes) { return getAlternateHistory().getAxes(axes); }

int m3dFeatPatternC::getSolidOperation() {
    patternAskedGuardC guard(getTreePtr());
    if (!guard.entered()) return 2;
    return getBaseFeature().getSolidOperation();
}

int m3dFeatPatternC::buildAlternateHistory() {
    m3dNestingStopS stop;
    return expand(stop);
}

int m3dFeatPatternC::expand(m3dNestingStopS& stop) {
    metaTreePtrT node = getTreePtr();
    metaTreePtrT collection = node ? node.getParent() : metaTreePtrT();
    metaTreePtrT partNode = collection ? collection.getParent() : metaTreePtrT();
    // The copies go into the part's "ITEMS" next to the pattern, so the
    // pattern must stand there; anywhere else it stays as it is.
    if (!nodeKeyIs(partNode, "PART") || !isItemsNode(collection)) return 0;
    m3dFeatAlternateHistoryC history = copies(&stop);
    if (!history.isValid()) return 0;
    // The cached copies move (no second copy) into the pattern's place, in
    // their order.
    m3dNameListT names;
    metaTreePtrT previous = node;
    while (metaTreePtrT child = history.getTreePtr().getFirstChild()) {
        metaTreePtrT moved = metaTreePtrT::detach(child);
        if (!moved) break;
        if (!metaTreeInsertAfter(moved, previous)) {
            metaTreeRelease(moved);
            continue;
        }
        previous = moved;
        names.pushBack(m3dFeatGenC(moved, 0).getName());
    }
    // A detail level that excluded the pattern now excludes its copies.
    m3dPartC part(partNode, 0);
    if (metaObjectC(partNode, 0).hasChild(m3dPartDetailLevelC::typeKey()))
        part.getPartDetailLevel().replaceExcludedFeature(getName(), names);
    // The pattern leaves the part; this view owns it from now on and
    // releases it, its "HISTORY" with it.
    detach(1);
    return 1;
}

int m3dFeatPatternC::getUsedFeatures(m3dNameListT& names) {
    m3dFeatGenC base = getBaseFeature();
    if (base.isValid()) names.pushBack(base.getName());
    return 1;
}

int m3dFeatPatternC::renameReference(const mzComStringC& oldName, const mzComStringC& newName) {
    return m3dRunPass(getTreePtr(), "m3dFeatPatternC::renameReference", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC& nesting) {
        int count = 0;
        bool dropped = false;
        m3dFeatPatternBaseFeatC reference = getBaseFeatureRef();
        if (reference.getName() == oldName) {
            reference.setName(newName);
            count = 1;
            // The cached copies were made from the base under its old name (and
            // are named after it); they are made anew when next asked for.
            dropAlternateHistory();
            dropped = true;
        }
        if (getPatternSketch().renameReference(oldName, newName) != 0) ++count;
        // The renames inside the copies, as the feature default makes them; run
        // here directly, since forwarding by key would only come back to this
        // class. A dropped cache has nothing to rename.
        if (!dropped && hasAlternateHistory()) {
            count += getAlternateHistory().renameReference(oldName, newName);
            m3dNoteHistoryRenamed(getTreePtr());
        }
        return count;
    }).value;
}

m3dFeatAlternateHistoryC m3dFeatPatternC::getAlternateHistory() { return copies(nullptr); }

m3dFeatAlternateHistoryC m3dFeatPatternC::copies(m3dNestingStopS* stop) {
    // A "HISTORY" that exists is the cache, whoever wrote it.
    if (metaTreePtrT cached = findChild(m3dFeatAlternateHistoryC::typeKey())) return m3dFeatAlternateHistoryC(cached, 0);
    if (!isValid()) return m3dFeatAlternateHistoryC();
    // The expansion looks the base feature up, which expands the patterns
    // the lookup passes: a pattern of patterns recurses once per link. A
    // stopped expansion leaves no cache: its transaction takes it back.
    m3dNestingGuardC nesting(getTreePtr(), "m3dFeatPatternC::getAlternateHistory");
    auto stopped = [&] {
        if (stop) *stop = nesting.stop();
        return m3dFeatAlternateHistoryC();
    };
    if (!nesting.allowed()) return stopped();
    m3dNestingTransactionC edits(nesting);
    // Created before the copies are made: a lookup that comes back to this
    // pattern while they are made finds it and does not start again.
    m3dFeatAlternateHistoryC history(getOrCreateChild(m3dFeatAlternateHistoryC::typeKey()), 0);
    // A view of its own: this one may be a prototype that the lookups
    // below bind to other nodes for a while.
    m3dFeatPatternC pattern(getTreePtr(), 0);
    featPatternExpansionC set(pattern.getName());
    featPatternExpansionC::collectCopies(pattern, set);
    featPatternExpansionC::emitCopies(set, history, metaTreePtrT());
    if (!nesting.completed()) return stopped();
    return history;
}

bool m3dFeatPatternC::hasAlternateHistory() { return true; }

// ---------------------------------------------------------------------------
// Base feature and its sketch

m3dFeatGenC m3dFeatPatternC::getBaseFeature() {
    m3dFeatureBaseCollectionC collection = getCollection();
    if (!collection.isValid()) return m3dFeatGenC();
    return collection.findFeature(getBaseFeatureRef().getName());
}

m3dSketchC m3dFeatPatternC::getBaseFeatureSketch() {
    m3dFeatGenC base = getBaseFeature();
    metaTreePtrT node = base.getTreePtr();
    mzComStringC sketchName;
    if (nodeKeyIs(node, "BASE") || nodeKeyIs(node, "CUT")) {
        sketchName = base.getUsed();
    } else if (nodeKeyIs(node, "SWEEP")) {
        m3dFeatSweepSketchListC list = m3dFeatSweepC(node, 0).getSketchList();
        if (list.getCount() <= 0) return m3dSketchC();
        sketchName = list.getString(0, nullptr);
    } else {
        return m3dSketchC();
    }
    m3dFeatGenC item = getCollection().findFeature(sketchName);
    return m3dSketchC(item.getTreePtr(), 0);
}

bool m3dFeatPatternC::getFaceColor(double rgb[3]) {
    if (m3dFeatGenC::getFaceColor(rgb)) return true;
    m3dFeatGenC base = getBaseFeature();
    return base.isValid() && base.getFaceColor(rgb);
}

// ---------------------------------------------------------------------------
// Tests between the pattern sketch and the base feature

bool m3dFeatPatternC::isBasePositionInSketchPlane() {
    double m[16], n[3], o[3], position[3];
    getPatternSketch().getMatrix(m);
    planeOf(m, n, o);
    getBaseFeatureRef().getPositionValue(position);
    return pointPlaneDistance(position, o, n) < 1e-8;
}

namespace {

// The planes of the pattern sketch and of the base feature's profile sketch.
void sketchPlanes(m3dFeatPatternC& pattern, double patternNormal[3], double patternOrigin[3],
                  double profileNormal[3], double profileOrigin[3]) {
    double m[16];
    pattern.getPatternSketch().getMatrix(m);
    planeOf(m, patternNormal, patternOrigin);
    pattern.getBaseFeatureSketch().getMatrix(m);
    planeOf(m, profileNormal, profileOrigin);
}

}  // namespace

bool m3dFeatPatternC::isProfileSketchNormalParallel() {
    double n[3], o[3], np[3], op[3];
    sketchPlanes(*this, n, o, np, op);
    return vectorsParallel(np, n);
}

bool m3dFeatPatternC::isProfileSketchCoplanar() {
    double n[3], o[3], np[3], op[3];
    sketchPlanes(*this, n, o, np, op);
    return vectorsParallel(np, n) && pointPlaneDistance(op, o, n) < 1e-8;
}

bool m3dFeatPatternC::isProfileSketchParallel() {
    double n[3], o[3], np[3], op[3];
    sketchPlanes(*this, n, o, np, op);
    return vectorDot(np, n) > 0.999999;
}

bool m3dFeatPatternC::isProfileSketchPerpendicular() {
    double n[3], o[3], np[3], op[3];
    sketchPlanes(*this, n, o, np, op);
    return areVectorsPerpendicular(np, n);
}

bool m3dFeatPatternC::isBaseAxisParallelToSketchNormal() {
    double m[16], n[3], o[3];
    getPatternSketch().getMatrix(m);
    planeOf(m, n, o);
    return getBaseFeature().isAxisParallel(n);
}
