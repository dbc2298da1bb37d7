// The 4x4 placement matrix functions shared by every 3D view.
//
// A matrix is 16 doubles in row order, m[r * 4 + c]. Points are row vectors
// with w = 1 (p' = p * M), so rows 0 to 2 are the X, Y and Z axes of the
// placed frame in the parent's coordinates and elements 12 to 14 the
// translation. Applying A and then B is the product A * B; a chain of
// placements from inner to outer multiplies left to right.
#pragma once

// out = B * A: B is applied first, then A. out may not alias A or B.
void multMatrix4x4(const double a[16], const double b[16], double out[16]);
// The inverse of a rigid placement: the rotation transposed and the
// translation t' = -(t * R^T); elements 3, 7, 11 and 15 are copied from m.
// No general inversion and no check that m is rigid. out may not alias m.
void invertMatrix4x4(const double m[16], double out[16]);
// Rows X = xAxis, Y = yAxis, Z = X x Y (not normalised), translation
// origin; elements 3, 7 and 11 are 0 and element 15 is 1.
void matrixFromAxes(const double origin[3], const double xAxis[3], const double yAxis[3], double out[16]);
// out[i * 4 + j] = m[j * 4 + i]. out may not alias m.
void transposeMatrix4x4(const double m[16], double out[16]);
// A copy of m with its 3x3 rotation transposed (elements 1<->4, 2<->8 and
// 6<->9); out may be m.
void transposeRotation(const double m[16], double out[16]);

// The identity.
void identityMatrix4x4(double out[16]);
// Multiplies the translation (elements 12 to 14) by the factor.
void scaleMatrixTranslation(double m[16], double factor);
// Sets the translation from a 3-vector.
void setMatrixTranslation(double m[16], const double t[3]);
// The Z row (elements 8 to 10).
void getMatrixZAxis(const double m[16], double out[3]);
// Z . (X x Y) of the rotation rows: negative for a left-handed frame.
double matrixHandedness(const double m[16]);
// True when none of the n values is infinite or not a number.
bool allFinite(const double* values, int n);
