/*
 * Shared checks for the 3D handlers. The part context is taken from the data pointer, every number
 * must be finite, and a frame matrix must give a usable plane. Each failure throws errorC naming
 * the item.
 */
#include "gen3dHandlerBase.h"

#include <cmath>

#include "seErrors.h"

gen3dPartC* partContextOf(void* data, const mzComStringC& key) {
    if (!data) throw errorC(mzComStringC("item outside a part: ") + key);
    return static_cast<gen3dPartC*>(data);
}

void checkFiniteNumbers(const double* values, size_t count, const mzComStringC& item) {
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) throw errorC(mzComStringC("not a finite number: ") + item);
}

void checkFrameMatrix(const double matrix[16], const mzComStringC& item) {
    checkFiniteNumbers(matrix, 16, item);
    const double* u = matrix;
    const double* n = matrix + 8;
    double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // The cross product of U (elements 0 to 2) and the normal (elements 8 to 10) has length
    // |U|·|N|·sin of the angle between them. Scaling the threshold by both lengths makes the test
    // independent of scale: U (1,0,0) with N (2,0,0) gives 0 and throws.
    double cx = u[1] * n[2] - u[2] * n[1], cy = u[2] * n[0] - u[0] * n[2], cz = u[0] * n[1] - u[1] * n[0];
    // U along the normal leaves no direction in the plane.
    if (lu == 0 || ln == 0 || std::sqrt(cx * cx + cy * cy + cz * cz) <= 1e-9 * lu * ln)
        throw errorC(mzComStringC("degenerate frame: ") + item);
}

mzComStringC itemText(const mzComStringC& key, const mzComStringC& name) {
    return name.isEmpty() ? key : key + " " + name;
}
