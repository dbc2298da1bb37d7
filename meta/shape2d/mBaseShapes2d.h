// Shape lists: a node whose children are 2D shapes of any kind, each handled
// through a plain mBaseShape2dC view, so the class registered for the
// child's key answers. Children without a key or with an unregistered key
// are left as they are.
#pragma once

#include "mBaseShape2d.h"
#include "metaObjContainer.h"

class mBaseShapes2dC : public metaObjListObjectCommonBaseTemplateC<mBaseShape2dC> {
public:
    META_VIEW_CONSTRUCTORS(mBaseShapes2dC, metaObjListObjectCommonBaseTemplateC<mBaseShape2dC>)
    ~mBaseShapes2dC() override;

    // convertShapes modes: which children are approximated.
    static constexpr int kApproximateListed = 0;
    static constexpr int kApproximateUnlisted = 1;

    // Scales every shape; nothing at all for a factor of exactly 0.
    void scale(double factor);
    void transform(const matrix3x3S& matrix);
    // A counter-clockwise turn about the origin by the angle in degrees.
    void rotate(double degrees);
    // A move by the vector.
    void translate(const point2dS& v);
    // The box around the boxes of all shapes; false, with min (1e10, 1e10)
    // and max (-1e10, -1e10), when no shape has one.
    bool getBoundingBox(point2dS& min, point2dS& max);
    // Appends to target, in the order of this list's children, each child
    // either approximated by lines, arcs and circles or copied unchanged:
    // mode 0 approximates the children whose key is in keys, mode 1 those
    // whose key is not, any other mode none. A child to be approximated
    // whose key has no registered shape class is copied. Returns the number
    // of shapes made by approximation; this list is not changed.
    int convertShapes(int mode, const blockArrayT<mzComStringC, 8>& keys, double step, double tolerance,
                      mBaseShapes2dC& target);
};
