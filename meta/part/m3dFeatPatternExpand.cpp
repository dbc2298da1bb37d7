// Pattern expansion: a feature pattern turned into plain copies of its base
// feature, one per pattern point, with the reference planes and sketches
// the copies need; the cache of those copies and the passes that replace
// patterns by them.
#include "m3dFeatPatternExpand.h"

#include <cmath>

#include "m3dDocument.h"
#include "m3dFeatBody.h"
#include "m3dFeatDrilling.h"
#include "m3dFeatPattern.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dMatrix.h"
#include "m3dNesting.h"
#include "m3dPart.h"
#include "m3dPartDetailLevel.h"
#include "m3dPlane.h"
#include "metaTreeApi.h"

namespace {

mzComStringC text(const char* value) { return mzComStringC(value, -1); }

// a + the decimal number + b.
mzComStringC numbered(const mzComStringC& a, int number, const char* b = "") {
    mzComStringC out = a;
    out += mzComStringC::number(number);
    out += b;
    return out;
}

// a + b.
mzComStringC joined(const mzComStringC& a, const char* middle) {
    mzComStringC out = a;
    out += middle;
    return out;
}

// acc := acc * next: acc applied first, then next.
void chain(double acc[16], const double next[16]) {
    double out[16];
    multMatrix4x4(next, acc, out);
    for (int i = 0; i < 16; ++i) acc[i] = out[i];
}

void translation(double x, double y, double z, double out[16]) {
    identityMatrix4x4(out);
    out[12] = x;
    out[13] = y;
    out[14] = z;
}

// The angle of (x, y) counter-clockwise from the X axis, in [0, 360).
double angleDegrees(double x, double y) {
    double a = std::atan2(y, x) * 180.0 / 3.14159265358979323846;
    if (a < 0.0) a += 360.0;
    if (a >= 360.0) a -= 360.0;
    return a;
}

// The point's two values; (0, 0) unless it holds exactly two.
void pointOf(metaTreePtrT node, double out[2]) {
    out[0] = out[1] = 0.0;
    int found = 0;
    metaObjPoint2dC(node, 0).getPoint2d(out, &found);
    if (!found) out[0] = out[1] = 0.0;
}

// The pattern points ("POINT" children of FPSKETCHPOINTS, in order), read
// without creating the pattern's children.
blockArrayT<metaTreePtrT, 8> patternPoints(m3dFeatPatternC& pattern) {
    blockArrayT<metaTreePtrT, 8> points;
    metaTreePtrT sketch = pattern.findChild(m3dFeatPatternSketchC::typeKey());
    metaTreePtrT list = sketch ? metaObjectC(sketch, 0).findChild(m3dFeatPatternSketchPointsC::typeKey()) : metaTreePtrT();
    for (metaTreePtrT child = list ? list.getFirstChild() : metaTreePtrT(); child; child = child.getNext())
        points.pushBack(child);
    return points;
}

// A matrix's plane: the third row and the origin.
bool samePlane(const double q[16], const double x[16]) {
    const double* n = q + 8;
    double d = 0.0;
    for (int i = 0; i < 3; ++i) d += n[i] * (q[12 + i] - x[12 + i]);
    if (!(std::fabs(d) < 1e-8)) return false;
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(n[i] - x[8 + i]) <= 1e-8)) return false;
    return true;
}

// Links a new unattached node at the end of the container; released when it
// cannot be linked. The node, or null.
metaTreePtrT appendCopy(metaObjectC& container, metaTreePtrT node) {
    if (!node) return metaTreePtrT();
    if (container.appendChild(node, 0)) return node;
    metaTreeRelease(node);
    return metaTreePtrT();
}


// -- The three kinds of base -----------------------------------------------------

void collectDrillingCopies(m3dFeatPatternC& pattern, featPatternExpansionC& set, m3dFeatGenC& base,
                           m3dFeatureBaseCollectionC& collection, int idx) {
    const mzComStringC& p = set.patternName;
    blockArrayT<metaTreePtrT, 8> points = patternPoints(pattern);
    for (uint64_t n = 0; n < points.size(); ++n) {
        const int i = int(n);
        double w[2];
        pointOf(points[n], w);
        std::array<double, 16> m = pattern.computeCopyTransform(w);
        metaTreePtrT node = metaTreeCopy(base.getTreePtr(), false);
        if (!node) continue;
        m3dFeatDrillingC copy(node, 0);
        copy.setName(numbered(joined(p, "_DRILLING_"), i));
        copy.transform(m.data());
        // A copy without an alternate history must not be given an empty
        // one by reading it.
        if (copy.hasChild(m3dFeatAlternateHistoryC::typeKey())) {
            m3dFeatAlternateHistoryC history = copy.getAlternateHistory();
            m3dSketchC sketch(history.getChild(0), 0);
            m3dFeatGenC body(history.getChild(1), 0);
            // Without a sketch first there is nothing to put on a plane; the
            // copy keeps its history as it is.
            if (nodeKeyIs(sketch.getTreePtr(), "SKETCH")) {
                double frame[16];
                sketch.getMatrix(frame);
                m3dPlaneC plane =
                    featPatternExpansionC::findOrCreatePlane(set, collection, idx, numbered(joined(p, "_PLANE_"), i), frame);
                m3dFeatGenC sketchFeature(sketch.getTreePtr(), 0);
                mzComStringC sketchName = joined(p, "_");
                sketchName += sketchFeature.getName();
                sketchName = numbered(joined(sketchName, "_"), i);
                sketchFeature.setName(sketchName);
                sketch.getSketchOn().setPlaneName(plane.getName());
                if (body.isValid()) {
                    mzComStringC bodyName = joined(p, "_");
                    bodyName += body.getName();
                    body.setName(numbered(joined(bodyName, "_"), i));
                    body.setUsed(sketchName);
                }
            }
        }
        appendCopy(set.features, node);
    }
}

void collectSweepCopies(m3dFeatPatternC& pattern, featPatternExpansionC& set, m3dFeatGenC& base,
                        m3dFeatureBaseCollectionC& collection, int idx) {
    const mzComStringC& p = set.patternName;
    blockArrayT<metaTreePtrT, 8> points = patternPoints(pattern);
    int c = 0;
    for (uint64_t n = 0; n < points.size(); ++n) {
        double w[2];
        pointOf(points[n], w);
        std::array<double, 16> m = pattern.computeCopyTransform(w);
        metaTreePtrT node = metaTreeCopy(base.getTreePtr(), false);
        if (!node) continue;
        m3dFeatSweepC copy(node, 0);
        copy.setName(numbered(joined(p, "_SWEEP_"), c));
        m3dFeatGenC(node, 0).transform(m.data());
        const int first = c;
        m3dFeatSweepSketchListC list = copy.getSketchList();
        const int count = list.getCount();
        for (int s = 0; s < count; ++s) {
            mzComStringC name = list.getString(s, nullptr);
            m3dSketchC sketch(collection.findFeature(name).getTreePtr(), 0);
            if (sketch.isValid()) {
                double frame[16], placed[16];
                sketch.getMatrix(frame);
                multMatrix4x4(m.data(), frame, placed);
                m3dPlaneC plane = featPatternExpansionC::findOrCreatePlane(set, collection, idx,
                                                                          numbered(joined(p, "_PLANE_"), c), placed);
                m3dSketchC made = featPatternExpansionC::copySketch(set, sketch, numbered(joined(p, "_SKETCH_"), c),
                                                                    m.data(), plane.getName());
                list.setString(s, m3dFeatGenC(made.getTreePtr(), 0).getName(), nullptr);
            }
            // A sketch that cannot be found keeps its entry; the counter
            // moves on all the same, so the names stay apart.
            ++c;
        }
        // A sweep without sketches would give every copy one name.
        if (c == first) ++c;
        appendCopy(set.features, node);
    }
}

void collectBodyCopies(m3dFeatPatternC& pattern, featPatternExpansionC& set, m3dFeatGenC& base,
                       m3dFeatureBaseCollectionC& collection, int idx) {
    const mzComStringC& p = set.patternName;
    // A base that cannot be found gives no copies, and no planes for them.
    if (!base.isValid()) return;
    m3dSketchC profile = pattern.getBaseFeatureSketch();
    double profileFrame[16];
    profile.getMatrix(profileFrame);
    const mzComStringC baseName = base.getName();
    blockArrayT<metaTreePtrT, 8> points = patternPoints(pattern);
    for (uint64_t n = 0; n < points.size(); ++n) {
        const int k = int(n) + 1;
        double w[2];
        pointOf(points[n], w);
        std::array<double, 16> m = pattern.computeCopyTransform(w);
        double placed[16];
        multMatrix4x4(m.data(), profileFrame, placed);
        m3dPlaneC plane =
            featPatternExpansionC::findOrCreatePlane(set, collection, idx, numbered(joined(p, " Plane "), k), placed);
        m3dSketchC made = featPatternExpansionC::copySketch(set, profile, numbered(joined(p, "_SKETCH_"), k), m.data(),
                                                            plane.getName());
        metaTreePtrT node = metaTreeCopy(base.getTreePtr(), false);
        if (!node) continue;
        // The transform of the class registered for the copy's key.
        m3dGeomOpBaseC(node, 0).transform(m.data());
        m3dFeatGenC copy(node, 0);
        copy.setName(numbered(joined(baseName, "_"), k));
        if (made.isValid()) copy.setUsed(m3dFeatGenC(made.getTreePtr(), 0).getName());
        appendCopy(set.features, node);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The working set

featPatternExpansionC::featPatternExpansionC(const mzComStringC& name)
    : patternName(name),
      planes(metaTreeNewKeyNode(mzComStringC()), 1),
      sketches(metaTreeNewKeyNode(mzComStringC()), 1),
      features(metaTreeNewKeyNode(mzComStringC()), 1) {}

void featPatternExpansionC::clear() {
    clearPlanes();
    clearSketches();
    while (features.getFirst()) features.removeChildAt(0);
}

m3dPlaneC featPatternExpansionC::findOrCreatePlane(featPatternExpansionC& set, m3dFeatureBaseCollectionC& collection,
                                                   int count, const mzComStringC& name, const double matrix[16]) {
    double target[16];
    if (matrix)
        for (int i = 0; i < 16; ++i) target[i] = matrix[i];
    else
        identityMatrix4x4(target);
    // The planes that stand before the pattern, then those made here.
    int i = 0;
    for (metaTreePtrT item = collection.getTreePtr() ? collection.getTreePtr().getFirstChild() : metaTreePtrT();
         item && i < count; item = item.getNext(), ++i) {
        if (!isPlaneNode(item)) continue;
        double q[16];
        m3dFeatGenC(item, 0).getMatrix(q);
        if (samePlane(q, target)) return m3dPlaneC(item, 0);
    }
    for (metaTreePtrT item = set.planes.getFirst(m3dPlaneC::typeKey()); item; item = item.getNext()) {
        if (!isPlaneNode(item)) continue;
        double q[16];
        m3dFeatGenC(item, 0).getMatrix(q);
        if (samePlane(q, target)) return m3dPlaneC(item, 0);
    }
    m3dAbsPlaneC made(name, target, 0);
    return m3dPlaneC(appendCopy(set.planes, made.getTreePtr()), 0);
}

m3dSketchC featPatternExpansionC::copySketch(featPatternExpansionC& set, const m3dSketchC& source,
                                             const mzComStringC& name, const double matrix[16],
                                             const mzComStringC& planeName) {
    if (!source.isValid()) return m3dSketchC();
    metaTreePtrT node = metaTreeCopy(source.getTreePtr(), false);
    if (!node) return m3dSketchC();
    // The frame moves; a pattern's matrices never mirror, so the profile
    // keeps its sketch coordinates.
    m3dSketchBaseC(node, 0).transform(matrix);
    m3dFeatGenC(node, 0).setName(name);
    m3dSketchBaseC(node, 0).getSketchOn().setPlaneName(planeName);
    return m3dSketchC(appendCopy(set.sketches, node), 0);
}

bool featPatternExpansionC::collectCopies(m3dFeatPatternC& pattern, featPatternExpansionC& set) {
    set.clear();
    // A pattern without a base reference has no base; none is created.
    m3dFeatGenC base = pattern.hasChild(m3dFeatPatternBaseFeatC::typeKey()) ? pattern.getBaseFeature() : m3dFeatGenC();
    m3dFeatureBaseCollectionC collection = pattern.getCollection();
    const int idx = metaTreeIndexInParent(pattern.getTreePtr());
    if (isDrillingNode(base.getTreePtr()))
        collectDrillingCopies(pattern, set, base, collection, idx);
    else if (nodeKeyIs(base.getTreePtr(), "SWEEP"))
        collectSweepCopies(pattern, set, base, collection, idx);
    else
        collectBodyCopies(pattern, set, base, collection, idx);
    return true;
}

void featPatternExpansionC::emitCopies(featPatternExpansionC& set, m3dFeatureBaseCollectionC& target, metaTreePtrT after) {
    if (!target.isValid()) return;
    m3dNameListT names;
    // Each inserted in front of the one inserted before it, from the last
    // feature back to the first plane: planes, sketches, features in their
    // order come out after the insertion node.
    metaTreePtrT front = after ? after.getNext() : target.getTreePtr().getFirstChild();
    auto insertFromLast = [&](metaTreePtrT group) {
        for (metaTreePtrT child = group ? group.getLastChild() : metaTreePtrT(); child; child = child.getPrevious()) {
            metaTreePtrT copy = metaTreeCopy(child, false);
            if (!copy) continue;
            bool linked = front ? metaTreeInsertBefore(copy, front)
                                : (after ? metaTreeInsertAfter(copy, after) : metaTreeAppend(copy, target.getTreePtr()));
            if (!linked) {
                metaTreeRelease(copy);
                continue;
            }
            front = copy;
        }
    };
    insertFromLast(set.features.getTreePtr());
    insertFromLast(set.sketches.getTreePtr());
    insertFromLast(set.planes.getTreePtr());

    // Copies put into a part's items stand for the pattern in the part's
    // detail levels too.
    metaTreePtrT part = target.getParent();
    if (!isItemsNode(target.getTreePtr()) || !nodeKeyIs(part, "PART")) return;
    metaObjectC partView(part, 0);
    if (!partView.hasChild(m3dPartDetailLevelC::typeKey())) return;
    for (metaTreePtrT group : {set.planes.getTreePtr(), set.sketches.getTreePtr(), set.features.getTreePtr()})
        for (metaTreePtrT child = group ? group.getFirstChild() : metaTreePtrT(); child; child = child.getNext())
            names.pushBack(m3dFeatGenC(child, 0).getName());
    m3dPartC(part, 0).getPartDetailLevel().replaceExcludedFeature(set.patternName, names);
}

// ---------------------------------------------------------------------------
// The copy transform

std::array<double, 16> m3dFeatPatternC::computeCopyTransform(const double point[2]) {
    std::array<double, 16> result;
    identityMatrix4x4(result.data());
    const double w[2] = {point ? point[0] : 0.0, point ? point[1] : 0.0};

    double s[16], inverse[16];
    m3dFeatPatternSketchC sketch(findChild(m3dFeatPatternSketchC::typeKey()), 0);
    sketch.getMatrix(s);
    invertMatrix4x4(s, inverse);
    const double n[3] = {s[8], s[9], s[10]}, o[3] = {s[12], s[13], s[14]};

    double b[3] = {0.0, 0.0, 0.0};
    m3dFeatPatternBaseFeatC reference(findChild(m3dFeatPatternBaseFeatC::typeKey()), 0);
    if (reference.isValid() && reference.hasChild(text("POINT3D"))) {
        int found = 0;
        reference.getPositionValue(b, &found);
        if (!found) b[0] = b[1] = b[2] = 0.0;
    }

    // The base position in sketch coordinates, projected on the sketch
    // plane first.
    double projected[3], local[3];
    projectPointOnPlane(b, o, n, projected);
    applyMatrix4x4(inverse, projected, local);
    // The target point in part coordinates.
    double target[3];
    sketchPointTo3d(s, w, target);

    double m[16];
    translation(target[0] - b[0], target[1] - b[1], target[2] - b[2], m);

    metaTreePtrT centreNode = sketch.isValid() ? sketch.findChild(m3dFeatPatternRotCenterPointC::typeKey()) : metaTreePtrT();
    if (centreNode) {
        double c[2];
        pointOf(centreNode, c);
        if (std::hypot(w[0] - c[0], w[1] - c[1]) > 1e-5) {
            const double turn = angleDegrees(w[0] - c[0], w[1] - c[1]) - angleDegrees(local[0] - c[0], local[1] - c[1]);
            double r[16], t[16], back[16];
            rotationMatrix(0.0, 0.0, 1.0, turn, r);
            translation(w[0], w[1], 0.0, t);
            translation(-w[0], -w[1], 0.0, back);
            // Into sketch coordinates, turned about the point, and back.
            chain(m, inverse);
            chain(m, back);
            chain(m, r);
            chain(m, t);
            chain(m, s);
        }
    }
    for (int i = 0; i < 16; ++i) result[size_t(i)] = m[i];
    return result;
}

// ---------------------------------------------------------------------------
// The cache

void m3dFeatPatternC::dropAlternateHistory() {
    while (removeChild(m3dFeatAlternateHistoryC::typeKey())) {
    }
}

// ---------------------------------------------------------------------------
// Passes

namespace {

// The "FEATPATTERN" children of the collection, in order, taken before any
// of them is replaced, so that inserting copies does not disturb the walk.
metaNodeListT patternItemsOf(metaTreePtrT collection) {
    metaNodeListT patterns;
    for (metaTreePtrT child = collection ? collection.getFirstChild() : metaTreePtrT(); child; child = child.getNext())
        if (isPatternNode(child)) patterns.pushBack(child);
    return patterns;
}

}  // namespace

int m3dPartItemsC::resolvePatterns() {
    return m3dRunPass(getTreePtr(), "m3dPartItemsC::resolvePatterns", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC& nesting) {
        // From the last item to the first; the copies a pattern leaves behind it
        // are not visited again.
        metaNodeListT patterns = patternItemsOf(getTreePtr());
        int met = 0;
        for (uint64_t i = patterns.size(); i > 0; --i) {
            ++met;
            m3dFeatGenC(patterns[i - 1], 0).buildAlternateHistory();
            if (!nesting.completed()) break;
        }
        return met;
    }).value;
}

int m3dDocumentC::expandAllPatterns() {
    m3dNestingGuardC nesting(getTreePtr(), "m3dDocumentC::expandAllPatterns");
    // Every pattern of every part is expanded, and a copy takes its feature
    // whole, histories and all: the document is measured before the first.
    if (!nesting.measureFirst()) return 0;
    m3dNestingTransactionC edits(nesting);
    int count = 0;
    metaNodeListT parts = getPartNodes();
    for (uint64_t i = 0; i < parts.size() && nesting.completed(); ++i) {
        metaTreePtrT items = metaObjectC(parts[i], 0).findChild(m3dPartItemsC::typeKey());
        metaNodeListT patterns = patternItemsOf(items);
        for (uint64_t j = 0; j < patterns.size() && nesting.completed(); ++j)
            if (m3dFeatGenC(patterns[j], 0).buildAlternateHistory() != 0) ++count;
    }
    return nesting.completed() ? count : 0;
}
