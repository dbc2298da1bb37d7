// Approximation of a point list by lines, three-point arcs and full circles.
//
// The segmentation walks the points once. Four points that lie on one circle
// within the tolerance start an arc, which then takes in every further point
// on the same circle; when the run comes back to its first point it is a
// full circle and the walk ends. Otherwise the point starts a line, which is
// merged with the line before it when both run in one direction (the
// tolerance read as a percentage). Fewer than four points left become lines.
#include <cmath>

#include "mBaseShape2d.h"
#include "mBaseShapes2d.h"

namespace {

const int32_t kLine = 0;
const int32_t kArc = 1;
const int32_t kCircle = 2;

// The unit direction from a to b; false for coincident points, which have
// none.
bool unitDirection(const point2dS& a, const point2dS& b, point2dS& out) {
    double length = pointDistance2d(a, b);
    if (!(length > 0.0)) return false;
    out = point2dS{(b.x - a.x) / length, (b.y - a.y) / length};
    return true;
}

bool coincident(const point2dS& a, const point2dS& b) {
    return std::fabs(a.x - b.x) <= 1e-8 && std::fabs(a.y - b.y) <= 1e-8;
}

// Whether the line from points[i] to points[i + 1] continues the line from
// points[i - 1] to points[i] in one direction.
bool continuesLine(const point2dListT& points, uint64_t i, double tolerance) {
    point2dS ahead, behind;
    if (!unitDirection(points[i], points[i + 1], ahead) || !unitDirection(points[i - 1], points[i], behind))
        return false;
    return ahead.x * behind.x + ahead.y * behind.y > 1.0 - tolerance / 100.0;
}

}  // namespace

void segmentPolyline(point2dListT& points, blockArrayT<int32_t, 8>& kinds, double tolerance) {
    kinds.resize(0);
    uint64_t i = 0;
    for (;;) {
        uint64_t n = points.size();
        if (n < i + 4) {
            for (uint64_t k = i; k < n; ++k) kinds.pushBack(kLine);
            return;
        }
        if (!points[i].fitsCircle(points[i + 1], points[i + 2], points[i + 3], tolerance)) {
            // A line; the kinds so far cover the points before i, so the
            // last kind tells whether a line ends at points[i].
            if (kinds.size() > 0 && kinds[kinds.size() - 1] == kLine && continuesLine(points, i, tolerance)) {
                points.erase(i);
                continue;
            }
            kinds.pushBack(kLine);
            ++i;
            continue;
        }
        // An arc through points[i], points[i + 1] and the former points[i + 3].
        points.erase(i + 2);
        while (i + 3 < points.size()) {
            if (coincident(points[i + 3], points[i])) {
                // Back at the start: a full circle; whatever follows is left.
                points.erase(points.size() - 1);
                kinds.pushBack(kCircle);
                kinds.pushBack(kCircle);
                return;
            }
            if (!points[i].fitsCircle(points[i + 1], points[i + 2], points[i + 3], tolerance)) break;
            points.erase(i + 2);  // the arc's end moves on
        }
        kinds.pushBack(kArc);
        kinds.pushBack(kArc);
        i += 2;
    }
}

int approximatePolyline(const point2dListT& points, double tolerance, mBaseShapes2dC& target) {
    if (!target.isValid() || points.size() < 2) return 0;
    point2dListT p(points);
    blockArrayT<int32_t, 8> kinds;
    segmentPolyline(p, kinds, tolerance);

    int made = 0;
    metaTreePtrT previous;
    uint64_t m = kinds.size();
    for (uint64_t i = 0; i + 1 < m;) {
        metaTreePtrT node;
        if (kinds[i] == kLine) {
            mBaseLine2dC line = mBaseLine2dC::newShapeNode(0);
            line.setEndPoints(p[i], p[i + 1]);
            node = line.getTreePtr();
            i += 1;
        } else if (i + 2 < p.size() && kinds[i] == kArc) {
            mBaseArc2dC arc = mBaseArc2dC::newShapeNode(0);
            writePoint2d(arc.getPoint(0), p[i]);
            writePoint2d(arc.getPoint(1), p[i + 1]);
            writePoint2d(arc.getPoint(2), p[i + 2]);
            node = arc.getTreePtr();
            i += 2;
        } else if (i + 2 < p.size()) {
            mBaseCircle2dC circle = mBaseCircle2dC::newShapeNode(0);
            point2dS centre;
            circumCentre2d(p[i], p[i + 1], p[i + 2], centre);
            writePoint2d(circle.centerView(), centre);
            circle.setRadius(pointDistance2d(centre, p[i]));
            node = circle.getTreePtr();
            i += 2;
        } else {
            break;
        }
        // In the order of the points, after the target's existing children.
        bool linked = node && (previous ? metaTreeInsertAfter(node, previous) : metaTreeAppend(node, target.getTreePtr()));
        if (!linked) {
            metaTreeRelease(node);
            break;
        }
        previous = node;
        ++made;
    }
    return made;
}
