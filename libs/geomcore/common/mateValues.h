// The values of a mate as the assembly builder uses them, for translational
// and rotational mates alike.
#pragma once

#include "m3dMate.h"

// A rotational mate ("ROTATEZ"): its values are angles, read through a
// translational view on the same node. It has no scale or transform of its
// own and no registered class, so scaling an assembly leaves its angles.
class m3dMateRotateZC : public m3dMateC {
public:
    META_VIEW_CONSTRUCTORS(m3dMateRotateZC, m3dMateC)
    ~m3dMateRotateZC() override = default;

    static const mzComStringC& typeKey();
};

// "FREEVAL" when the mate has one, else "VALUE" (0 when neither exists).
double getMateOffset(const m3dMateTransZC& mate);
// Whether the mate is free within a range: it has "FREEVAL" and its bounds
// (absent ones read 0) differ by more than 1e-6.
bool isMateRangeFree(const m3dMateTransZC& mate);
