#include "mBaseShapes2d.h"

#include <vector>

namespace {

// The children of a list as they are before an operation changes anything,
// so that a target that is the list itself cannot make the walk run on.
std::vector<metaTreePtrT> childrenOf(metaTreePtrT node) {
    std::vector<metaTreePtrT> children;
    for (metaTreePtrT c = node ? node.getFirstChild() : metaTreePtrT(); c; c = c.getNext()) children.push_back(c);
    return children;
}

}  // namespace

mBaseShapes2dC::~mBaseShapes2dC() = default;

void mBaseShapes2dC::scale(double factor) {
    if (factor == 0.0) return;
    for (metaTreePtrT child : childrenOf(getTreePtr())) mBaseShape2dC(child, 0).scale(factor);
}

void mBaseShapes2dC::transform(const matrix3x3S& matrix) {
    for (metaTreePtrT child : childrenOf(getTreePtr())) mBaseShape2dC(child, 0).transform(matrix);
}

void mBaseShapes2dC::rotate(double degrees) {
    transform(matrix3x3S::rotation(degrees * 3.141592653589793 / 180.0));
}

void mBaseShapes2dC::translate(const point2dS& v) { transform(matrix3x3S::translation(v.x, v.y)); }

bool mBaseShapes2dC::getBoundingBox(point2dS& min, point2dS& max) {
    min = point2dS{1e10, 1e10};
    max = point2dS{-1e10, -1e10};
    bool found = false;
    for (metaTreePtrT child : childrenOf(getTreePtr())) {
        if (!mBaseShape2dC::findShapePrototype(child)) continue;
        point2dS a, b;
        if (!mBaseShape2dC(child, 0).getBoundingBox(a, b)) continue;
        // The corners sorted per coordinate.
        min.x = geomMin(min.x, geomMin(a.x, b.x));
        min.y = geomMin(min.y, geomMin(a.y, b.y));
        max.x = geomMax(max.x, geomMax(a.x, b.x));
        max.y = geomMax(max.y, geomMax(a.y, b.y));
        found = true;
    }
    return found;
}

int mBaseShapes2dC::convertShapes(int mode, const blockArrayT<mzComStringC, 8>& keys, double step, double tolerance,
                                  mBaseShapes2dC& target) {
    if (!target.isValid()) return 0;
    int total = 0;
    metaTreePtrT place;  // the node the next copy follows
    for (metaTreePtrT child : childrenOf(getTreePtr())) {
        mzComStringC key = child.getKey();
        bool listed = false;
        for (uint64_t i = 0; i < keys.size() && !listed; ++i) listed = keys[i] == key;
        bool approximate = (mode == kApproximateListed && listed) || (mode == kApproximateUnlisted && !listed);
        // Only a registered shape class can approximate; any other child
        // goes over unchanged rather than being lost.
        if (approximate && mBaseShape2dC::findShapePrototype(child)) {
            total += mBaseShape2dC(child, 0).approximate(step, tolerance, target);
            place = target.getTreePtr().getLastChild();
            continue;
        }
        metaTreePtrT copy = metaTreeCopy(child, false);
        if (!copy) continue;
        bool linked = place ? metaTreeInsertAfter(copy, place) : metaTreeAppend(copy, target.getTreePtr());
        if (!linked) {
            metaTreeRelease(copy);
            continue;
        }
        place = copy;
    }
    return total;
}
