// The whole-list operations of the 2D and 3D point containers.
#include "metaObjValue.h"

namespace {

// Same text as mObjPoint2dC::typeKey() and mObjPoint3dC::typeKey(). The node tests compare against
// these strings, so if the two ever differ, appended points are no longer seen by getPoints, scale
// and transform.
const char* const kPoint = "POINT";
const char* const kPoint3d = "POINT3D";

}  // namespace

// ---------------------------------------------------------------------------
// metaObjListPoint2dContainerC

bool metaObjListPoint2dContainerC::isPointNode(metaTreePtrT node) { return metaTreeKeyEquals(node, mzComStringC(kPoint)); }

mObjPoint2dC metaObjListPoint2dContainerC::getPoint(int index) {
    // A negative index is refused before getOrCreateChild, which would otherwise add children
    // until index + 1 exist.
    if (index < 0 || !isValid()) return mObjPoint2dC();
    return mObjPoint2dC(getOrCreateChild(mObjPoint2dC::typeKey(), index), 0);
}

mObjPoint2dC metaObjListPoint2dContainerC::getPointAt(int index) const { return getChild(index); }

mObjPoint2dC metaObjListPoint2dContainerC::getLastPoint() const {
    return mObjPoint2dC(getLast(mObjPoint2dC::typeKey()), 0);
}

// The list is emptied first, so an invalid view gives an empty list and 0. Children with other
// keys are skipped, so for the children POINT, X, POINT the result is 2.
int metaObjListPoint2dContainerC::getPoints(point2dListT& out) const {
    out.resize(0);
    if (!isValid()) return 0;
    for (metaTreePtrT child = getTreePtr().getFirstChild(); child; child = child.getNext()) {
        if (!isPointNode(child)) continue;
        double xy[2];
        // The found flag is not wanted: a point that does not hold exactly two values still lands
        // in out, as (0, 0).
        mObjPoint2dC(child, 0).getPoint2d(xy, nullptr);
        out.pushBack(point2dS{xy[0], xy[1]});
    }
    return int(out.size());
}

// Only "POINT" children are scaled; other children keep their values.
void metaObjListPoint2dContainerC::scale(double factor) {
    if (!isValid()) return;
    for (metaTreePtrT child = getTreePtr().getFirstChild(); child; child = child.getNext())
        if (isPointNode(child)) mObjPoint2dC(child, 0).scaleValues(factor);
}

void metaObjListPoint2dContainerC::transform(const matrix3x3S& matrix) {
    if (!isValid()) return;
    for (metaTreePtrT child = getTreePtr().getFirstChild(); child; child = child.getNext()) {
        if (!isPointNode(child)) continue;
        mObjPoint2dC point(child, 0);
        double xy[2];
        point.getPoint2d(xy, nullptr);
        // Each point is read, mapped through the 3x3 matrix and written back with its two
        // coordinates.
        point2dS mapped = matrix.apply(point2dS{xy[0], xy[1]});
        const double values[2] = {mapped.x, mapped.y};
        point.setValues(values, 2);
    }
}

// False both for an invalid container and when appendChild yields no node; the coordinates are
// written only after the node is in the list.
bool metaObjListPoint2dContainerC::appendPoint(const point2dS& point) {
    if (!isValid()) return false;
    metaTreePtrT node = appendChild(mObjPoint2dC::typeKey());
    if (!node) return false;
    const double values[2] = {point.x, point.y};
    mObjPoint2dC(node, 0).setValues(values, 2);
    return true;
}

mObjPoint2dC metaObjListPoint2dContainerC::appendPoint() { return add(); }

// Always appends a new point and never overwrites an existing one; appendPoint's result is
// dropped.
void metaObjListPoint2dContainerC::setPoint2d(double x, double y) { appendPoint(point2dS{x, y}); }

int metaObjListPoint2dContainerC::getPointCount() const { return getCount(); }

// getPointAt never creates children, so unlike getPoint an index past the end does not grow the
// list.
void metaObjListPoint2dContainerC::setPoint(int index, double x, double y) {
    mObjPoint2dC point = getPointAt(index);
    const double values[2] = {x, y};
    point.setValues(values, 2);
}

// ---------------------------------------------------------------------------
// metaObjListPoint3dContainerC

bool metaObjListPoint3dContainerC::isPoint3dNode(metaTreePtrT node) {
    return metaTreeKeyEquals(node, mzComStringC(kPoint3d));
}

mObjPoint3dC metaObjListPoint3dContainerC::getLastPoint() const {
    return mObjPoint3dC(getLast(mObjPoint3dC::typeKey()), 0);
}

int metaObjListPoint3dContainerC::getPoints(point3dListT& out) const {
    out.resize(0);
    if (!isValid()) return 0;
    for (metaTreePtrT child = getTreePtr().getFirstChild(); child; child = child.getNext()) {
        if (!isPoint3dNode(child)) continue;
        double xyz[3];
        mObjPoint3dC(child, 0).getPoint3d(xyz, nullptr);
        out.pushBack(point3dS{xyz[0], xyz[1], xyz[2]});
    }
    return int(out.size());
}

void metaObjListPoint3dContainerC::scale(double factor) {
    if (!isValid()) return;
    for (metaTreePtrT child = getTreePtr().getFirstChild(); child; child = child.getNext())
        if (isPoint3dNode(child)) mObjPoint3dC(child, 0).scaleValues(factor);
}

// A null matrix is ignored. transformPoint3d, not the vector variant, is used, so the translation
// in elements 12 to 14 moves each point.
void metaObjListPoint3dContainerC::transform(const double matrix[16]) {
    if (!isValid() || !matrix) return;
    for (metaTreePtrT child = getTreePtr().getFirstChild(); child; child = child.getNext())
        if (isPoint3dNode(child)) mObjPoint3dC(child, 0).transformPoint3d(matrix);
}

namespace {

// New "POINT3D" nodes for the count points that pointAt hands out, chained
// in order and appended to parent in one step. All or nothing: when a node
// cannot be made or linked, nothing is appended.
template <class PointAtF>
void appendPoint3dChain(metaTreePtrT parent, uint64_t count, PointAtF pointAt) {
    // first is the head of the detached chain and last its tail, where the next node is linked.
    metaTreePtrT first, last;
    for (uint64_t i = 0; i < count; ++i) {
        metaTreePtrT node = metaTreeNewKeyNode(mObjPoint3dC::typeKey());
        // The first node needs no link. Each later one is chained after last, and a failed make or
        // link releases the new node and the chain head and returns without touching parent.
        if (!node || (first && !metaTreeChainAfter(node, last))) {
            metaTreeRelease(node);
            metaTreeRelease(first);
            return;
        }
        const point3dS& p = pointAt(i);
        const double values[3] = {p.x, p.y, p.z};
        // The coordinates go into the node while it is still detached, before the chain joins the
        // tree.
        mObjPoint3dC(node, 0).appendValues(values, 3);
        if (!first) first = node;
        last = node;
    }
    // One metaTreeAppend links the whole chain. If it fails, the chain is released. A count of 0
    // leaves first null, so nothing happens.
    if (first && !metaTreeAppend(first, parent)) metaTreeRelease(first);
}

}  // namespace

void metaObjListPoint3dContainerC::appendPoints(const point3dListT& points) {
    if (!isValid()) return;
    appendPoint3dChain(getTreePtr(), points.size(), [&](uint64_t i) -> const point3dS& { return points[i]; });
}

void metaObjListPoint3dContainerC::appendPoints(const point3dS* points, int count) {
    // count is checked before the cast to uint64_t: a count of -1 would otherwise become
    // 18446744073709551615 iterations.
    if (!isValid() || !points || count <= 0) return;
    appendPoint3dChain(getTreePtr(), uint64_t(count), [&](uint64_t i) -> const point3dS& { return points[i]; });
}

mObjPoint3dC metaObjListPoint3dContainerC::appendPoint() { return add(); }

void metaObjListPoint3dContainerC::setPoint3d(double x, double y, double z) {
    const point3dS point{x, y, z};
    // Goes through the chain path with a count of 1, so it appends a new point rather than writing
    // an existing one.
    appendPoints(&point, 1);
}

int metaObjListPoint3dContainerC::getPointCount() const { return getCount(); }
