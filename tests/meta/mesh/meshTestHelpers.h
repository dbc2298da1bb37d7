// Helpers of the mesh and option page tests: nodes by key path, matrices
// and points as text.
#pragma once

#include <initializer_list>
#include <string>

#include "metaTestHelpers.h"

namespace meshtest {

// The node reached from node through the first child with each key in turn;
// null when one is missing. Nothing is created.
inline metaTreePtrT at(metaTreePtrT node, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (!node) return node;
        node = metaObjectC(node, 0).findChild(mzComStringC(key, -1));
    }
    return node;
}

inline metatest::valuesT valuesAt(metaTreePtrT node, std::initializer_list<const char*> keys) {
    return metatest::valuesOf(at(node, keys));
}

// The sixteen values as the text of a keyed list: "KEY { v0 ... v15 }".
inline std::string listText(const char* key, const double* values, int n) {
    std::string text = std::string(key) + " {";
    for (int i = 0; i < n; ++i) text += " " + metatest::num(values[i]);
    return text + " }";
}

// A rigid placement: the rotation rows x, y, z and the translation t.
struct placementS {
    double m[16];
    placementS(const double x[3], const double y[3], const double z[3], const double t[3]) {
        const double* rows[4] = {x, y, z, t};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) m[r * 4 + c] = rows[r][c];
        m[3] = m[7] = m[11] = 0.0;
        m[15] = 1.0;
    }
    std::string text(const char* key) const { return listText(key, m, 16); }
    metatest::valuesT values() const { return metatest::valuesT(m, m + 16); }
};

inline placementS translation(double x, double y, double z) {
    const double ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0}, ez[3] = {0, 0, 1}, t[3] = {x, y, z};
    return placementS(ex, ey, ez, t);
}

}  // namespace meshtest
