// Helpers of the 2D shape tests: shape trees from text and point checks.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "mBaseShape2d.h"
#include "mBaseShapes2d.h"
#include "metaTestHelpers.h"

namespace shapetest {

constexpr double kPi = 3.141592653589793;

inline point2dS pt(double x, double y) { return point2dS{x, y}; }

// The first top-level node of an owning tree.
inline metaTreePtrT nodeOf(const metaObjectC& tree) { return tree.getTreePtr(); }

inline ::testing::AssertionResult samePoint(const point2dS& actual, const point2dS& expected, double tolerance = 1e-9) {
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not (" << expected.x << ", "
                                         << expected.y << ")";
}

inline blockArrayT<mzComStringC, 8> keyList(std::initializer_list<const char*> keys) {
    blockArrayT<mzComStringC, 8> list;
    for (const char* k : keys) list.pushBack(mzComStringC(k));
    return list;
}

}  // namespace shapetest
