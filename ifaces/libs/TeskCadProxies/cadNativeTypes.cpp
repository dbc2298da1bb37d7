// The matrix's native value operations.
#include "cadNativeTypes.h"

#include <typeinfo>

#include "mzComDataStream.h"
#include "mzComEngine.h"
#include "mzComString.h"

namespace TeskCadProxies {

namespace {

typedef matrixC4x4<double> matrixT;

void matrixTypeName(mzComStringC& out) { mzComTypeName(typeid(matrixT), out); }

void* matrixCreate(const void* source) {
    return source ? new matrixT(*static_cast<const matrixT*>(source)) : new matrixT();
}

void matrixCopy(const void* source, void* target) {
    *static_cast<matrixT*>(target) = *static_cast<const matrixT*>(source);
}

void matrixDestroy(void* value) { delete static_cast<matrixT*>(value); }

bool matrixRead(void* value, mzComDataStreamC& stream) {
    for (double& element : static_cast<matrixT*>(value)->m) stream >> element;
    return stream.isOk();
}

bool matrixWrite(const void* value, mzComDataStreamC& stream) {
    for (double element : static_cast<const matrixT*>(value)->m) stream << element;
    return true;
}

}  // namespace

mzComNativeTypeS& matrixNativeType() {
    static mzComNativeTypeS record = {0,           int32_t(sizeof(matrixT)), &matrixTypeName, &matrixCreate,
                                      &matrixCopy, &matrixDestroy,           &matrixRead,     &matrixWrite};
    return record;
}

mzNativeTypeId matrixTypeId() {
    mzComNativeTypeS& record = matrixNativeType();
    if (record.typeId == 0) mzComVariantC::nativeTypeId(record);
    return record.typeId;
}

}  // namespace TeskCadProxies
