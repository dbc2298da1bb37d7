// The 4x4 matrix as a native value of the variant service: the position of
// a coordinate system, a component or an import, travelling between the
// add-in and the scripts inside variants. Its type record is one static
// record of the library, registered on first use.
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

// The matrix's record: size 128 and the functions of its type (name as
// mzComTypeName gives it; create copies the source or the default matrix;
// read and write stream the 16 doubles in order).
mzComNativeTypeS& matrixNativeType();
// The matrix's type ID, the record registered with the variant service when
// it has none yet.
mzNativeTypeId matrixTypeId();

}  // namespace TeskCadProxies
