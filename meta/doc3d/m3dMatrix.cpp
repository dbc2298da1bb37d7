/*
 * Plain 4x4 arithmetic on row-major placement matrices, with no allocation and no state. Each
 * function writes only its output array, and callers pass 16-element arrays, or 3-element ones for
 * vectors.
 */
#include "m3dMatrix.h"

#include <cmath>

void multMatrix4x4(const double a[16], const double b[16], double out[16]) {
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            // out[i][c] = sum over k of b[i][k] * a[k][c], which is B * A. For a row vector p, p *
            // B * A applies B first.
            for (int k = 0; k < 4; ++k) sum += b[i * 4 + k] * a[k * 4 + c];
            out[i * 4 + c] = sum;
        }
}

void invertMatrix4x4(const double m[16], double out[16]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r * 4 + c] = m[c * 4 + r];
    for (int c = 0; c < 3; ++c)
        out[12 + c] = -(m[12] * out[c] + m[13] * out[4 + c] + m[14] * out[8 + c]);
    out[3] = m[3];
    out[7] = m[7];
    out[11] = m[11];
    out[15] = m[15];
}

void matrixFromAxes(const double origin[3], const double xAxis[3], const double yAxis[3], double out[16]) {
    for (int c = 0; c < 3; ++c) {
        out[c] = xAxis[c];
        out[4 + c] = yAxis[c];
        out[12 + c] = origin[c];
    }
    // This is X cross Y. For example, X (1,0,0) and Y (0,1,0) give Z (0,0,1).
    out[8] = xAxis[1] * yAxis[2] - xAxis[2] * yAxis[1];
    out[9] = xAxis[2] * yAxis[0] - xAxis[0] * yAxis[2];
    out[10] = xAxis[0] * yAxis[1] - xAxis[1] * yAxis[0];
    out[3] = out[7] = out[11] = 0.0;
    out[15] = 1.0;
}

void transposeMatrix4x4(const double m[16], double out[16]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i * 4 + j] = m[j * 4 + i];
}

void transposeRotation(const double m[16], double out[16]) {
    double copy[16];
    // Working on a copy lets out and m be the same array.
    for (int i = 0; i < 16; ++i) copy[i] = m[i];
    copy[1] = m[4], copy[4] = m[1];
    copy[2] = m[8], copy[8] = m[2];
    copy[6] = m[9], copy[9] = m[6];
    for (int i = 0; i < 16; ++i) out[i] = copy[i];
}

void identityMatrix4x4(double out[16]) {
    // Only indices 0, 5, 10 and 15, the diagonal, are divisible by 5.
    for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void scaleMatrixTranslation(double m[16], double factor) {
    for (int i = 12; i < 15; ++i) m[i] *= factor;
}

void setMatrixTranslation(double m[16], const double t[3]) {
    for (int i = 0; i < 3; ++i) m[12 + i] = t[i];
}

void getMatrixZAxis(const double m[16], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = m[8 + i];
}

double matrixHandedness(const double m[16]) {
    // This is the determinant of the 3x3 rotation, computed as the triple product. The identity
    // gives 1 and a mirrored X row gives -1.
    double cx = m[1] * m[6] - m[2] * m[5];
    double cy = m[2] * m[4] - m[0] * m[6];
    double cz = m[0] * m[5] - m[1] * m[4];
    return m[8] * cx + m[9] * cy + m[10] * cz;
}

bool allFinite(const double* values, int n) {
    // For n of 0 or less, the loop does not run, and the result is true.
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}
