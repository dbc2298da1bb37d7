// The native values of the variant service that travel between the add-in
// and the scripts: the vector (points and directions) and the 4x4 matrix
// (the position of a coordinate system, a component or an import). Each
// type's record is one static record of the library, registered once per
// process on first use. Scripts receive a value as the engine object that
// stands for it (its default member gives the value back).
#pragma once

#include "mzComNativeType.h"
#include "mzComVariant.h"

namespace TeskCadProxies {

// 16 values; the default matrix is all zero (code that needs the identity
// sets the diagonal itself).
template <class T>
struct matrixC4x4 {
    T m[16] = {};
};

// The vector's record: size 24 and the functions of its type (name as
// mzComTypeName gives it; create copies the source or the zero vector;
// read and write stream x, y, z).
mzComNativeTypeS& vectorNativeType();
// The vector's type ID, the record registered with the variant service when
// it has none yet (once, also when several threads ask first at once).
mzNativeTypeId vectorTypeId();

// The matrix's record: size 128 and the functions of its type (name as
// mzComTypeName gives it; create copies the source or the default matrix;
// read and write stream the 16 doubles in order).
mzComNativeTypeS& matrixNativeType();
// The matrix's type ID, registered as the vector's is.
mzNativeTypeId matrixTypeId();

// The vector a value holds, default members of dispatch objects followed;
// (0, 0, 0) for any value that holds none. Never fails.
vectorC3d<double> vectorFromVariant(const mzComVariantC& value);
// The engine object standing for a copy of the vector, as an object value;
// the empty value when the service makes none.
mzComVariantC variantFromVector(const vectorC3d<double>& vector);

// A new variant holding a copy of the matrix as a native value.
mzComVariantC nativeVariantFromMatrix(const matrixC4x4<double>& matrix);
// The matrix a value holds, default members followed; the all-zero matrix
// for any value that holds none. Never fails.
matrixC4x4<double> matrixFromVariant(const mzComVariantC& value);
// The engine object standing for a copy of the matrix, as an object value;
// the empty value when the service makes none.
mzComVariantC variantFromMatrix(const matrixC4x4<double>& matrix);

}  // namespace TeskCadProxies
