// The vector's and the matrix's native value operations and conversions.
#include "cadNativeTypes.h"

#include <mutex>
#include <typeinfo>

#include "mzComDataStream.h"
#include "mzComDispatch.h"
#include "mzComEngine.h"
#include "mzComString.h"

namespace TeskCadProxies {

namespace {

typedef vectorC3d<double> vectorT;
typedef matrixC4x4<double> matrixT;

// The functions of a native type of plain doubles, for V = vectorT or
// matrixT.
template <class V>
struct doublesTypeT {
    static void typeName(mzComStringC& out) { mzComTypeName(typeid(V), out); }
    static void* create(const void* source) { return source ? new V(*static_cast<const V*>(source)) : new V(); }
    static void copy(const void* source, void* target) { *static_cast<V*>(target) = *static_cast<const V*>(source); }
    static void destroy(void* value) { delete static_cast<V*>(value); }
    static bool read(void* value, mzComDataStreamC& stream) {
        for (double& element : elements(*static_cast<V*>(value))) stream >> element;
        return stream.isOk();
    }
    static bool write(const void* value, mzComDataStreamC& stream) {
        for (double element : elements(*const_cast<V*>(static_cast<const V*>(value)))) stream << element;
        return true;
    }
    static mzComNativeTypeS record() {
        return mzComNativeTypeS{0, int32_t(sizeof(V)), &typeName, &create, &copy, &destroy, &read, &write};
    }

private:
    struct rangeS {
        double* first;
        double* last;
        double* begin() const { return first; }
        double* end() const { return last; }
    };
    static rangeS elements(vectorT& v) { return rangeS{&v.x, &v.x + 3}; }
    static rangeS elements(matrixT& m) { return rangeS{m.m, m.m + 16}; }
};

static_assert(sizeof(vectorT) == 3 * sizeof(double), "the vector is x, y, z without padding");

// The record's ID, registering it while it has none. One lock for both
// types: the first conversions of a process are rare, and a second thread
// must wait until the first has its ID.
std::mutex registrationLock;

mzNativeTypeId registeredId(mzComNativeTypeS& record) {
    std::lock_guard<std::mutex> hold(registrationLock);
    if (record.typeId == 0) mzComVariantC::nativeTypeId(record);
    return record.typeId;
}

// The value behind dispatch objects copied out as a native value of the
// type; target stays as it is when the value holds none.
void readNative(const mzComVariantC& value, mzNativeTypeId type, void* target) {
    value.resolveValue().getNativeValue(type, target);
}

// The object standing for the native value, asked for "mzIDispatch" and
// then "mzIUnknown"; the empty value when a step gives nothing.
mzComVariantC objectOfNative(const mzComVariantC& native) {
    mzComVariantC result;
    mzComPtrT<mzIUnknown> object;
    if (native.toObject(&object) != 0 || !object) return result;
    mzComPtrT<mzIDispatch> dispatch;
    if (dispatch.queryAssign(object.get()) != 0 || !dispatch) return result;
    mzComPtrT<mzIUnknown> identity;
    if (mzComQueryUnknown(dispatch.get(), identity) != 0 || !identity) return result;
    result = identity.get();
    return result;
}

}  // namespace

mzComNativeTypeS& vectorNativeType() {
    static mzComNativeTypeS record = doublesTypeT<vectorT>::record();
    return record;
}

mzNativeTypeId vectorTypeId() { return registeredId(vectorNativeType()); }

mzComNativeTypeS& matrixNativeType() {
    static mzComNativeTypeS record = doublesTypeT<matrixT>::record();
    return record;
}

mzNativeTypeId matrixTypeId() { return registeredId(matrixNativeType()); }

vectorT vectorFromVariant(const mzComVariantC& value) {
    vectorT vector;
    readNative(value, vectorTypeId(), &vector);
    return vector;
}

mzComVariantC variantFromVector(const vectorT& vector) {
    return objectOfNative(mzComVariantC(vectorTypeId(), &vector));
}

mzComVariantC nativeVariantFromMatrix(const matrixT& matrix) { return mzComVariantC(matrixTypeId(), &matrix); }

matrixT matrixFromVariant(const mzComVariantC& value) {
    matrixT matrix;
    readNative(value, matrixTypeId(), &matrix);
    return matrix;
}

mzComVariantC variantFromMatrix(const matrixT& matrix) { return objectOfNative(nativeVariantFromMatrix(matrix)); }

}  // namespace TeskCadProxies
