// Matrix views: a list of 16 number children, one 4x4 matrix in row-major
// order (points as row vectors, translation in elements 12 to 14). A list
// that does not hold exactly 16 values reads as the identity.
#pragma once

#include "metaKeys.h"
#include "metaObjContainer.h"

class metaObjMatrix4x4C : public metaObjListValContainerT<double> {
public:
    META_VIEW_CONSTRUCTORS(metaObjMatrix4x4C, metaObjListValContainerT<double>)
    ~metaObjMatrix4x4C() override = default;
};

// The placement matrix "MAT".
class mObjMatrix4x4C : public metaObjMatrix4x4C {
public:
    META_VIEW_CONSTRUCTORS(mObjMatrix4x4C, metaObjMatrix4x4C)
    ~mObjMatrix4x4C() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"MAT">(); }
};
