// Native values: fixed-size records that travel inside variants under a
// type ID of the variant service. A module describes each of its types by
// one static mzComNativeTypeS and registers it once
// (mzComVariantC::nativeTypeId), which writes the ID into the record.
#pragma once

#include <cstdint>

#include "tesk/variantService.h"

class mzComStringC;
class mzComDataStreamC;

// A point, direction or normal: x, y, z; the zero vector by default.
template <class T>
struct vectorC3d {
    T x = T(0);
    T y = T(0);
    T z = T(0);
};

// The description of a native value type, laid out as the variant service's
// mzNativeTypeRecordS (a string or stream is one handle).
struct mzComNativeTypeS {
    mzNativeTypeId typeId;  // 0 until registered
    int32_t size;           // bytes of one value
    // The type's name (as mzComTypeName gives it).
    void (*typeName)(mzComStringC& out);
    // A new value copied from source, or the type's default for null.
    void* (*create)(const void* source);
    void (*copy)(const void* source, void* target);
    // Frees a value that create made.
    void (*destroy)(void* value);
    // Read and write one value; read answers the stream's isOk.
    bool (*read)(void* value, mzComDataStreamC& stream);
    bool (*write)(const void* value, mzComDataStreamC& stream);
};

static_assert(sizeof(mzComNativeTypeS) == sizeof(mzNativeTypeRecordS), "the record keeps the service's layout");
