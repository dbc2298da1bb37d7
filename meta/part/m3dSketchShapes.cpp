// Sketch shapes, shape lists and the loops of a sketch.
#include "m3dSketchShapes.h"
#include "metaKeys.h"

namespace {

// Two lines meet when the earlier one ends where the later one starts.
constexpr double kShapePointTolerance = 1e-8;

}  // namespace

m3dShapeBaseC::~m3dShapeBaseC() = default;

// ---------------------------------------------------------------------------
// Shapes

m3dLineC::~m3dLineC() = default;

const mzComStringC& m3dLineC::typeKey() { return metaKeyOnce<"LINE">(); }

m3dLineC m3dLineC::createFromPoints(const point2dS& start, const point2dS& end, int owned) {
    metaTreePtrT node = metaTreeNewKeyNode(typeKey());
    if (!node) return m3dLineC();
    m3dLineC line(node, owned);
    line.setEndPoints(start, end);
    return line;
}

m3dCenterLineC::~m3dCenterLineC() = default;

const mzComStringC& m3dCenterLineC::typeKey() { return metaKeyOnce<"CENTER">(); }

m3dArcC::~m3dArcC() = default;

const mzComStringC& m3dArcC::typeKey() { return metaKeyOnce<"ARC">(); }

m3dArcC m3dArcC::createFromPoints(const point2dS& start, const point2dS& mid, const point2dS& end, int owned) {
    metaTreePtrT node = metaTreeNewKeyNode(typeKey());
    if (!node) return m3dArcC();
    m3dArcC arc(node, owned);
    // The point views create the missing "POINT" children up to each one.
    writePoint2d(arc.startPointView(), start);
    writePoint2d(arc.midPointView(), mid);
    writePoint2d(arc.endPointView(), end);
    return arc;
}

m3dCircleC::~m3dCircleC() = default;

const mzComStringC& m3dCircleC::typeKey() { return metaKeyOnce<"CIRCLE">(); }

// ---------------------------------------------------------------------------
// Shape lists

m3dShapesC::~m3dShapesC() = default;

mBaseShape2dC m3dShapesC::getShapeAt(int index) const { return mBaseShape2dC(getChild(index), 0); }

metaTreePtrT m3dShapesC::appendShape(const metaObjectVirtualDataBaseC& view, int copy) {
    metaTreePtrT node = view.getTreePtr();
    if (!isValid() || !node) return metaTreePtrT();
    if (!copy) {
        if (node.getParent()) return metaTreePtrT();
        return metaTreeAppend(node, getTreePtr()) ? node : metaTreePtrT();
    }
    metaTreePtrT added = metaTreeCopy(node, false);
    if (!added) return metaTreePtrT();
    if (metaTreeAppend(added, getTreePtr())) return added;
    metaTreeRelease(added);
    return metaTreePtrT();
}

mBaseShape2dC m3dShapesC::appendNewShape(const mzComStringC& shapeKey) {
    return mBaseShape2dC(mBaseShapes2dC::appendNewChild(shapeKey), 0);
}

m3dShapesC m3dShapesC::getParentShapes(const metaObjectVirtualDataBaseC& view) {
    return m3dShapesC(view.getTreePtr().getParent(), 0);
}

m3dLoopC::~m3dLoopC() = default;

const mzComStringC& m3dLoopC::typeKey() { return metaKeyOnce<"LOOP">(); }

void m3dLoopC::mergeCollinearLines() {
    metaTreePtrT parent = getTreePtr();
    const int n = getChildCount();
    if (!parent || n <= 1) return;
    // A cyclic walk of n + 1 steps over the children, so that the last line
    // can merge into the first. The next child is taken after a merge, when
    // the tree holds its final shape for this step.
    metaTreePtrT current = parent.getFirstChild();
    metaTreePtrT previous;
    point2dS previousDirection, previousEnd;
    for (int step = 0; step <= n && current; ++step) {
        if (isLineNode(current)) {
            m3dLineC line(current, 0);
            point2dS start = line.getStartPoint(), end = line.getEndPoint();
            point2dS direction{end.x - start.x, end.y - start.y};
            // A line never merges with itself: when the walk comes round to
            // the only line left, it is its own predecessor.
            if (previous && previous != current && isParallel2d(previousDirection, direction) &&
                pointsEqual2d(previousEnd, start, kShapePointTolerance)) {
                m3dLineC earlier(previous, 0);
                writePoint2d(line.startPointView(), earlier.getStartPoint());
                earlier.mBaseShape2dC::detach(1);  // released with the view
            }
            previous = current;
            previousDirection = direction;
            previousEnd = end;
        } else {
            previous = metaTreePtrT();
        }
        metaTreePtrT next = current.getNext();
        current = next ? next : parent.getFirstChild();
    }
}

int m3dLoopC::splitFullCircle() {
    if (getChildCount() != 1) return 1;
    metaTreePtrT child = getChildAt(0);
    if (!metaTreeKeyEquals(child, m3dCircleC::typeKey())) return 1;
    m3dCircleC circle(child, 0);
    point2dS c = circle.getCenter();
    double r = circle.getRadius();
    m3dArcC upper = m3dArcC::createFromPoints({c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}, 0);
    m3dArcC lower = m3dArcC::createFromPoints({c.x - r, c.y}, {c.x, c.y - r}, {c.x + r, c.y}, 0);
    if (!upper.isValid() || !lower.isValid()) {
        metaTreeRelease(upper.getTreePtr());
        metaTreeRelease(lower.getTreePtr());
        return 1;
    }
    {
        m3dCircleC removed(child, 0);
        removed.mBaseShape2dC::detach(1);
    }
    if (!appendShape(upper, 0)) metaTreeRelease(upper.getTreePtr());
    if (!appendShape(lower, 0)) metaTreeRelease(lower.getTreePtr());
    return 1;
}

m3dSketchShapeCollectionC::~m3dSketchShapeCollectionC() = default;

const mzComStringC& m3dSketchShapeCollectionC::typeKey() { return metaKeyOnce<"SKETCHSHAPECOL">(); }

m3dCosShapesC::~m3dCosShapesC() = default;

const mzComStringC& m3dCosShapesC::typeKey() { return metaKeyOnce<"COSSHAPES">(); }

m3dLoopsC::~m3dLoopsC() = default;

// The passes over the loops edit inside the loops and add or remove no loop,
// so they walk the loops as they were when the pass began.
void m3dLoopsC::scale(double factor) {
    auto loops = snapshot();
    for (uint64_t i = loops.size(); i-- > 0;) m3dLoopC(loops[i], 0).scale(factor);
}

void m3dLoopsC::transform(const matrix3x3S& matrix) {
    forEachFixed([&](m3dLoopC loop) { loop.transform(matrix); });
}

int m3dLoopsC::splitFullCircles() {
    forEachFixed([](m3dLoopC loop) { loop.splitFullCircle(); });
    return 1;
}

// ---------------------------------------------------------------------------
// Small queries on shapes and lists

bool isLineNode(metaTreePtrT node) { return node && node.hasKey() && node.getKey() == m3dLineC::typeKey(); }

bool isLineView(const metaObjectVirtualDataBaseC& view) { return isLineNode(view.getTreePtr()); }

bool isItemsView(const metaObjectVirtualDataBaseC& view) {
    metaTreePtrT node = view.getTreePtr();
    return node && node.hasKey() && node.getKey() == metaKey("ITEMS");
}

namespace {

// The position of node among the children of parent; -1 when it is none.
int positionIn(metaTreePtrT parent, metaTreePtrT node) {
    int i = 0;
    for (metaTreePtrT c = parent ? parent.getFirstChild() : metaTreePtrT(); c; c = c.getNext(), ++i)
        if (node && c == node) return i;
    return -1;
}

}  // namespace

m3dShapeBaseC getNextShape(const m3dShapesC& list, const metaObjectVirtualDataBaseC& shape) {
    metaTreePtrT parent = list.getTreePtr();
    if (!parent) return m3dShapeBaseC();
    metaTreePtrT first = parent.getFirstChild();
    if (positionIn(parent, shape.getTreePtr()) < 0) return m3dShapeBaseC(first, 0);
    metaTreePtrT next = shape.getTreePtr().getNext();
    return m3dShapeBaseC(next ? next : first, 0);
}

m3dShapeBaseC getPreviousShape(const m3dShapesC& list, const metaObjectVirtualDataBaseC& shape) {
    metaTreePtrT parent = list.getTreePtr();
    if (!parent) return m3dShapeBaseC();
    metaTreePtrT last = parent.getLastChild();
    if (positionIn(parent, shape.getTreePtr()) < 0) return m3dShapeBaseC(last, 0);
    metaTreePtrT previous = shape.getTreePtr().getPrevious();
    return m3dShapeBaseC(previous ? previous : last, 0);
}
