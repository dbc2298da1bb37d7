/*
 * Reads a translational mate's offset and whether it is free within a range, taking the free value
 * over the fixed one.
 */
#include "mateValues.h"

#include <cmath>

#include "metaKeys.h"

const mzComStringC& m3dMateRotateZC::typeKey() { return metaKeyOnce<"ROTATEZ">(); }

double getMateOffset(const m3dMateTransZC& mate) {
    return mate.hasFreeValue() ? mate.getFreeValue() : mate.getValue();
}

bool isMateRangeFree(const m3dMateTransZC& mate) {
    if (!mate.hasFreeValue()) return false;
    return std::fabs(mate.getMinValue() - mate.getMaxValue()) > 1e-6;
}
