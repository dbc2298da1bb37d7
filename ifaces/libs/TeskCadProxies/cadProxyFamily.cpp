// The shared functions of the scripting proxy family.
#include "cadProxyFamily.h"

#include "TeskCadXchg.h"
#include "cadException.h"
#include "mzComEngine.h"

// The typed calls of the family's classes, compiled once here.
template struct dispatchCallFnT<int(mzComStringC, mzComVariantC)>;
template struct dispatchCallFnT<bool(mzComStringC)>;
template struct dispatchCallFnT<bool()>;
template struct dispatchCallFnT<double()>;
template struct dispatchCallFnT<mzComStringC()>;
template struct dispatchCallFnT<mzComVariantArrayC()>;
template struct dispatchCallFnT<double(mzComVariantArrayC)>;
template struct dispatchCallFnT<mzComVariantArrayC(mzComStringC)>;
template struct dispatchCallFnT<mzComVariantArrayC(int, int, int)>;
template struct dispatchCallFnT<mzComVariantArrayC(mzComVariantC)>;
template struct dispatchCallFnT<mzComVariantC(mzComStringC, int, int, mzComVariantC)>;
template struct dispatchCallFnT<mzComVariantC(mzComStringC, int, int, mzComVariantC, mzIDispatchC)>;
template struct dispatchCallFnT<mzComVariantC(mzComVariantC, mzComStringC)>;
template struct dispatchCallFnT<int(mzComVariantC)>;
template struct dispatchCallFnT<int(mzComVariantC, mzComVariantC)>;
template struct dispatchCallFnT<bool(mzComVariantC, mzComStringC)>;
template struct dispatchCallFnT<int(mzComVariantC, mzComStringC, mzComVariantC)>;
template struct dispatchCallFnT<int(int)>;
template struct dispatchCallFnT<int(bool)>;
template struct dispatchCallFnT<int(mzIDispatchC, mzIDispatchC)>;
template struct dispatchCallFnT<int(mzComStringC, mzComStringC)>;
template struct dispatchCallFnT<mzComStringC(int)>;
template struct dispatchCallFnT<mzComStringC(mzComStringC)>;
template struct dispatchCallFnT<int(mzComStringC)>;

namespace TeskCadProxies {

// Every failure path returns a null dispatch instead of throwing, so callers test the result
// rather than catch an exception.
mzIDispatchC dispatchFromVariant(const mzComVariantC& value) {
    if (value.isEmpty()) return mzIDispatchC();
    mzComPtrT<mzIUnknown> object;
    // The symbol is resolved before toObject so that a script variable reference yields the object
    // it names; a nonzero status and a null object are treated alike.
    if (value.resolveSymbol().toObject(&object) != 0 || !object) return mzIDispatchC();
    return mzIDispatchC(object);
}

mzComVariantC variantFromDispatch(const mzIDispatchC& dispatch) {
    if (!dispatch) return mzComVariantC();
    // Casting to the base smart pointer selects the variant's constructor for a dispatch pointer,
    // so the value holds the dispatch object itself.
    return mzComVariantC(static_cast<const mzComPtrT<mzIDispatch>&>(dispatch));
}

proxyObjectC* getNativeProxyObject(mzIComNativePointer* native) {
    if (!native) return nullptr;
    void* pointer = nullptr;
    // The module token decides which objects can answer, and any nonzero status gives null rather
    // than a throw, so proxyNativeObjectOf returns null and converters can fall back to wrapping.
    if (native->getNativePointer(mzComStringC("proxyObjectC"), &moduleToken, pointer) != 0) return nullptr;
    return static_cast<proxyObjectC*>(pointer);
}

mzIDispatchC createComponentDispatch(const mzComStringC& name) {
    mzComPtrT<mzIDispatch> created;
    // The name is narrowed with toLocal8Bit because the creation call takes a C string; a failing
    // status and a success that leaves the pointer null both give null.
    if (mzComCreateComponent(name.toLocal8Bit().c_str(), 0, created, 0) != 0 || !created) return mzIDispatchC();
    return mzIDispatchC(mzComPtrT<mzIDispatch>(created));
}

metaTreePtrT getMetaTreePtr(prxMetaBaseI* meta) {
    metaNodeH node = nullptr;
    // The status is ignored: node starts as null, so a query that leaves it untouched yields a
    // null tree pointer.
    meta->getMetaTreePtr(&node, 0);
    return metaTreePtrT(node);
}

// The convert flag is unused: any value, even an empty one, passes through unchanged.
mzComVariantC proxyArgToVariant(const proxyAutoTypeCastC& argument, bool) { return argument.value; }

mzComVariantArrayC proxyArgToVariantArray(const proxyAutoTypeCastC& argument, bool conversionAllowed) {
    mzComVariantC resolved;
    if (argument.value.resolveValue(resolved) != 0) throwTypeCastException();
    mzComVariantArrayC list;
    // Without conversion, only a value already holding an array passes; each failure throws, so
    // the stub's candidate is rejected rather than given an empty list.
    if ((conversionAllowed ? resolved.toVariantArray(&list) : resolved.getArray(&list)) != 0) throwTypeCastException();
    return list;
}

namespace {

// The value behind the argument, strictly only a number.
mzComVariantC numberArgument(const proxyAutoTypeCastC& argument, bool conversionAllowed) {
    mzComVariantC resolved;
    if (argument.value.resolveValue(resolved) != 0) throwTypeCastException();
    if (!conversionAllowed && !resolved.isNumber()) throwTypeCastException();
    return resolved;
}

}  // namespace

int proxyArgToInt(const proxyAutoTypeCastC& argument, bool conversionAllowed) {
    int value = 0;
    // A conversion status other than 0 throws, so the initial 0 is never returned for a failed
    // conversion.
    if (numberArgument(argument, conversionAllowed).toInt(&value) != 0) throwTypeCastException();
    return value;
}

double proxyArgToDouble(const proxyAutoTypeCastC& argument, bool conversionAllowed) {
    double value = 0.0;
    if (numberArgument(argument, conversionAllowed).toDouble(&value) != 0) throwTypeCastException();
    return value;
}

void throwForwardFailure() {
    mzComPtrT<mzIException> last = mzComGetLastException();
    // The engine's own exception pointer is thrown as is, so its details reach the caller; the
    // generic execute exception is used only when the slot is empty.
    if (last) throw last;
    throwProxyExecuteException(mzComStringC("DSP Exception"), mzComStringC("Scripting"), 1);
}

mzComStringC askTypeName(const mzIDispatchC& dispatch, const char* method) {
    mzComStringC type;
    // A failing call yields the empty string, which nativeOrTypedWrap then finds unequal to any
    // non-empty expected name and reports as an unknown type.
    if (dispatchCallT<mzComStringC()>(dispatch, mzComStringC(method), 1, type) != 0) return mzComStringC();
    return type;
}

void throwUnknownDispatchType() { throw cadExceptionC(mzComStringC("Unknown Dispatch Type")); }

mzComVariantC metaObjectValue(const metaTreePtrT& node) {
    // A null dispatch from the exchange call becomes the empty value through variantFromDispatch.
    return variantFromDispatch(TeskCadXchg::getDispatchFromMetaObject(node, 0));
}

metaTreePtrT takeMetaNodeT::take(proxyAutoTypeCastC& argument, bool convert) {
    mzIDispatchC object = dispatchFromVariant(proxyArgToVariant(argument, convert));
    mzComPtrT<prxMetaBaseI> meta;
    // Checking both object and meta before getMetaTreePtr keeps its non-null precondition; a
    // missing object, a failed query or a null result all throw the cast exception.
    if (!object || meta.queryAssign(object.get()) != 0 || !meta) throwTypeCastException();
    return getMetaTreePtr(meta.get());
}

stringListT forwardStringList(const mzIDispatchC& target, const char* name) {
    return stringListFrom(forwardCall<mzComVariantArrayC>(target, name));
}

stringListT stringListFrom(const mzComVariantArrayC& list) {
    stringListT strings;
    // The size is read once, and the strings are appended in the list's order.
    for (int i = 0, n = list.size(); i < n; ++i) strings.pushBack(variantToString(list[i]));
    return strings;
}

}  // namespace TeskCadProxies
