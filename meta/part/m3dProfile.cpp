// Profile preparation of a sketch's loops: snapping to the centre line,
// starting each loop at its axis line, chaining and closing loose shapes,
// and moving all 2D shapes by one matrix. (The collinear merge and the
// splitting of full circles belong to the loops, m3dSketchShapes.cpp.)
#include <cmath>
#include <vector>

#include "m3dSketchShapes.h"

namespace {

constexpr double kPointTolerance = 1e-8;
// No chain is bridged to one at least this far away.
constexpr double kNoChainDistance = 1e10;

// The centre line's start and unit direction; false without a centre line
// or for one of zero length, which has no direction to project onto.
bool centreAxis(const m3dSketchBaseC& sketch, point2dS& origin, point2dS& unit) {
    point2dS end;
    if (!sketch.getCenterLinePoints(origin, end)) return false;
    double dx = end.x - origin.x, dy = end.y - origin.y, length = std::hypot(dx, dy);
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    unit = point2dS{dx / length, dy / length};
    return true;
}

point2dS projectOnAxis(const point2dS& p, const point2dS& origin, const point2dS& unit) {
    double t = (p.x - origin.x) * unit.x + (p.y - origin.y) * unit.y;
    return point2dS{origin.x + unit.x * t, origin.y + unit.y * t};
}

double distance(const point2dS& a, const point2dS& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The end points of a shape; (0, 0) for a shape that has none.
bool endsOf(metaTreePtrT node, point2dS& start, point2dS& end) {
    start = end = point2dS{};
    mBaseShape2dC shape(node, 0);
    return shape.getEndPoints(start, end) != 0;
}

point2dS startOf(metaTreePtrT node) {
    point2dS s, e;
    endsOf(node, s, e);
    return s;
}

point2dS endOf(metaTreePtrT node) {
    point2dS s, e;
    endsOf(node, s, e);
    return e;
}

void reverseShape(metaTreePtrT node) { mBaseShape2dC(node, 0).reverse(); }

}  // namespace

int snapLinesToCenterLine(m3dSketchBaseC& sketch, double tolerance) {
    point2dS origin, unit;
    if (!centreAxis(sketch, origin, unit)) return 1;
    forEachLoopLine(sketch, [&](m3dLineC& line) {
        point2dS s = line.getStartPoint(), e = line.getEndPoint();
        point2dS sOnAxis = projectOnAxis(s, origin, unit), eOnAxis = projectOnAxis(e, origin, unit);
        if (distance(s, sOnAxis) < tolerance) s = sOnAxis;
        if (distance(e, eOnAxis) < tolerance) e = eOnAxis;
        line.setEndPoints(s, e);
    });
    return 1;
}

int startLoopsAtAxisLine(m3dSketchBaseC& sketch, double tolerance) {
    point2dS origin, unit;
    if (!centreAxis(sketch, origin, unit)) return 1;
    sketch.getLoops().forEachFixed([&](m3dLoopC loop) {
        int axisLine = -1, index = 0;
        for (metaTreePtrT c = loop.getTreePtr().getFirstChild(); c; c = c.getNext(), ++index) {
            if (!isLineNode(c)) continue;
            m3dLineC line(c, 0);
            point2dS s = line.getStartPoint(), e = line.getEndPoint();
            if (distance(s, projectOnAxis(s, origin, unit)) < tolerance &&
                distance(e, projectOnAxis(e, origin, unit)) < tolerance)
                axisLine = index;  // the last such line wins
        }
        // The children before the axis line move behind the last one, in
        // order: the loop keeps its cyclic order and begins with that line.
        for (int k = 0; k < axisLine; ++k) {
            metaTreePtrT first = loop.getTreePtr().getFirstChild();
            if (!first || !metaTreeDetach(first)) break;
            if (!metaTreeAppend(first, loop.getTreePtr())) {
                metaTreeRelease(first);
                break;
            }
        }
    });
    return 1;
}

int chainAndCloseShapes(m3dShapesC& list) {
    metaTreePtrT parent = list.getTreePtr();
    if (!parent) return 1;
    std::vector<metaTreePtrT> nodes;
    for (metaTreePtrT c = parent.getFirstChild(); c; c = c.getNext()) nodes.push_back(c);
    if (nodes.size() <= 1) return 1;

    // Chains: each shape joins the first chain one of whose open ends it
    // meets, reversed where its direction runs against the chain.
    std::vector<std::vector<size_t>> chains{{0}};
    for (size_t o = 1; o < nodes.size(); ++o) {
        point2dS s, e;
        bool hasEnds = endsOf(nodes[o], s, e);
        bool placed = false;
        for (std::vector<size_t>& chain : chains) {
            if (!hasEnds) break;
            point2dS chainStart = startOf(nodes[chain.front()]), chainEnd = endOf(nodes[chain.back()]);
            if (pointsEqual2d(chainStart, s, kPointTolerance)) {
                reverseShape(nodes[o]);
                chain.insert(chain.begin(), o);
            } else if (pointsEqual2d(chainStart, e, kPointTolerance)) {
                chain.insert(chain.begin(), o);
            } else if (pointsEqual2d(chainEnd, s, kPointTolerance)) {
                chain.push_back(o);
            } else if (pointsEqual2d(chainEnd, e, kPointTolerance)) {
                reverseShape(nodes[o]);
                chain.push_back(o);
            } else {
                continue;
            }
            placed = true;
            break;
        }
        if (!placed) chains.push_back({o});
    }

    // Bridges: the end of chain w is joined by a new line to the nearest open
    // end of a later chain, which then follows it.
    for (size_t w = 0; w + 1 < chains.size(); ++w) {
        point2dS p = endOf(nodes[chains[w].back()]);
        double best = kNoChainDistance;
        size_t nearest = 0;
        bool forward = true;
        point2dS target;
        for (size_t k = w + 1; k < chains.size(); ++k) {
            point2dS first = startOf(nodes[chains[k].front()]), last = endOf(nodes[chains[k].back()]);
            double d1 = distance(p, first), d2 = distance(p, last), d = std::fmin(d1, d2);
            if (d < best) {
                best = d;
                nearest = k;
                forward = std::fabs(d1 - d) <= kPointTolerance;
                target = forward ? first : last;
            }
        }
        // Every later chain is out of reach (or its ends are no numbers):
        // the chains stay apart.
        if (nearest == 0) break;
        mBaseShape2dC bridge = list.appendNewShape(m3dLineC::typeKey());
        if (!bridge.isValid()) break;
        bridge.setEndPoints(p, target);
        nodes.push_back(bridge.getTreePtr());
        chains[w].push_back(nodes.size() - 1);
        std::vector<size_t> taken = chains[nearest];
        if (forward) {
            chains[w].insert(chains[w].end(), taken.begin(), taken.end());
        } else {
            for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
                reverseShape(nodes[*it]);
                chains[w].push_back(*it);
            }
        }
        chains.erase(chains.begin() + std::ptrdiff_t(nearest));
    }

    // Closing: a line from the end of each chain of several shapes back to
    // its start, also when the two already meet.
    for (std::vector<size_t>& chain : chains) {
        if (chain.size() < 2) continue;
        point2dS from = endOf(nodes[chain.back()]), to = startOf(nodes[chain.front()]);
        mBaseShape2dC closing = list.appendNewShape(m3dLineC::typeKey());
        if (!closing.isValid()) continue;
        closing.setEndPoints(from, to);
        nodes.push_back(closing.getTreePtr());
        chain.push_back(nodes.size() - 1);
    }

    // One chain holds every child: the children take its order.
    if (chains.size() == 1) {
        for (size_t position : chains.front()) {
            metaTreePtrT node = nodes[position];
            if (!metaTreeDetach(node)) continue;
            if (!metaTreeAppend(node, parent)) metaTreeRelease(node);
        }
    }
    return 1;
}

int transformSketchShapes2d(m3dSketchBaseC& sketch, const matrix3x3S& matrix) {
    if (!sketch.isValid()) return 1;
    sketch.getLoops().forEachFixed([&](m3dLoopC loop) { loop.transform(matrix); });
    m3dSketchShapeCollectionC(sketch.getOrCreateChild(m3dSketchShapeCollectionC::typeKey()), 0).transform(matrix);
    sketch.getCenterLine().transform(matrix);
    return 1;
}
