// "TEXT": a text of a 2D drawing, reached through the shape interface by
// its key: "POINT" its position, "HEIGHT" and "TEXTBH" its heights. A text
// gives no geometry (no length, box, polygon or approximation); scaling
// multiplies the position and both heights, a transform moves the position.
#pragma once

#include "m2dShapes.h"
#include "metaKeys.h"

class m2dTextC : public m2dShapeBaseC, public mBaseShape2dC {
public:
    m2dTextC() = default;
    m2dTextC(metaTreePtrT node, int owned) : m2dShapeBaseC(node, owned) {}
    ~m2dTextC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"TEXT">(); }

    // Both heights multiplied (written also when missing, as 0), the
    // position multiplied; 1.
    int scale(double factor) override;
    // The position mapped; the heights stay; 1.
    int transform(const matrix3x3S& matrix) override;

    mObjPoint2dC pointView();
    double getTextBH();
    void setTextBH(double value);
    double getHeight();
    void setHeight(double value);

    META_SHAPE_NODE_MEMBERS()
};
