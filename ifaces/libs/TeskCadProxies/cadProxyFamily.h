// The parts every scripting class of TeskCadProxies is built from.
//
// A class X is an abstract interface derived from proxyObjectC (or from
// another interface of the family), a forwarding wrapper that implements X
// for a script object by calling its methods by name, a class-info record
// with a method table through which scripts call any X by method name, a
// registrar (proxyAutoRegisterT<X>, priority 80) and the converters
// proxyFromDispatch<X> and proxyFromVariant<X>. This header holds what the
// classes share:
//
// - the shared conversions between variants, dispatches and proxies;
// - forwardCall and its list forms: one wrapper operation, the call by name
//   with packed arguments and a converted result, a failure thrown;
// - familyStubT: the call stub of a method-table entry, generated from the
//   interface operation it calls;
// - the query and converter helpers each class uses.
#pragma once

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "blockArray.h"
#include "cadNativeTypes.h"
#include "metaTreeApi.h"
#include "mzComBase.h"
#include "mzComDispatch.h"
#include "mzComException.h"
#include "mzComString.h"
#include "mzComVariant.h"
#include "proxyAutoTypeCast.h"
#include "proxyFactory.h"
#include "proxyObject.h"

struct prxMetaBaseI;

namespace TeskCadProxies {

// Lists that operations return: blocks of 8 elements.
typedef blockArrayT<mzComStringC, 8> stringListT;
template <class X>
using proxyListT = blockArrayT<ProxyPtrT<X>, 8>;

// ---------------------------------------------------------------------------
// Shared conversions. None of them reports anything.

// Null for an empty value; otherwise a held symbol reference is replaced by
// what it refers to, and the object the value then holds is asked for
// "mzIDispatch" (null when it holds none or the object does not answer).
mzIDispatchC dispatchFromVariant(const mzComVariantC& value);
// An object value holding the dispatch's object; the empty value for null.
mzComVariantC variantFromDispatch(const mzIDispatchC& dispatch);
// The empty value for null, else the object's dispatch as an object value.
template <class X>
mzComVariantC variantFromProxy(const ProxyPtrT<X>& proxy) {
    if (!proxy) return mzComVariantC();
    return variantFromDispatch(proxy->GetDispatch());
}

// The native scripting object behind the interface, asked under the type
// name "proxyObjectC" with this module's token; null for an object of
// another module or one that is no scripting object.
proxyObjectC* getNativeProxyObject(mzIComNativePointer* native);
// The named engine component as a dispatch (interface "mzIDispatch", mode
// 0); null when it cannot be created.
mzIDispatchC createComponentDispatch(const mzComStringC& name);
// The node a script meta object is bound to (its node operation with the
// mode 0). The interface must not be null.
metaTreePtrT getMetaTreePtr(prxMetaBaseI* meta);

// ---------------------------------------------------------------------------
// Conversions of a call stub's arguments; a value that does not fit throws
// proxyAutoTypeCastExceptionC.

// The value unchanged; never fails.
mzComVariantC proxyArgToVariant(const proxyAutoTypeCastC& argument, bool conversionAllowed);
// The value (dispatch default members followed) as a list: converted when
// allowed, else only a list.
mzComVariantArrayC proxyArgToVariantArray(const proxyAutoTypeCastC& argument, bool conversionAllowed);
// The value (dispatch default members followed) as an int or a double:
// strictly it must pass the service's number test first.
int proxyArgToInt(const proxyAutoTypeCastC& argument, bool conversionAllowed);
double proxyArgToDouble(const proxyAutoTypeCastC& argument, bool conversionAllowed);

// ---------------------------------------------------------------------------
// Wrapper operations.

// Throws what a failed forwarded call leaves: the thread's last exception
// (as mzComPtrT<mzIException>) when there is one, else
// proxyExecuteExceptionC {1, "Scripting", "DSP Exception"}.
[[noreturn]] void throwForwardFailure();

// The script object's method of that name called with the arguments
// (flags 1), the result converted to R (int, bool, double, mzComStringC,
// mzComVariantArrayC; mzComVariantC as the script gave it). A failed call
// or a result that does not convert throws (throwForwardFailure).
template <class R, class... A>
R forwardCall(const mzIDispatchC& target, const char* name, const A&... arguments) {
    R out{};
    if (dispatchCallT<R(A...)>(target, mzComStringC(name), 1, out, arguments...) != 0) throwForwardFailure();
    return out;
}

// The same for a dispatch result: the answer through dispatchFromVariant.
template <class... A>
mzIDispatchC forwardDispatch(const mzIDispatchC& target, const char* name, const A&... arguments) {
    return dispatchFromVariant(forwardCall<mzComVariantC>(target, name, arguments...));
}

// The same for a proxy result: the answer through proxyFromVariant<X>, so
// that an answer without object gives null (X is complete where this is
// instantiated: the wrappers' users include cadProxies.h).
template <class X, class... A>
ProxyPtrT<X> forwardProxy(const mzIDispatchC& target, const char* name, const A&... arguments);

// The same for a vector or a matrix result: the answer through
// vectorFromVariant or matrixFromVariant, so that only a failed call throws.
template <class... A>
vectorC3d<double> forwardVector(const mzIDispatchC& target, const char* name, const A&... arguments) {
    return vectorFromVariant(forwardCall<mzComVariantC>(target, name, arguments...));
}
template <class... A>
matrixC4x4<double> forwardMatrix(const mzIDispatchC& target, const char* name, const A&... arguments) {
    return matrixFromVariant(forwardCall<mzComVariantC>(target, name, arguments...));
}

// A string list: the answer converted to a list (or the call fails before
// any element is copied), then each element's string, "" for a non-string.
stringListT forwardStringList(const mzIDispatchC& target, const char* name);
// The strings of a list: each element's string, "" for a non-string.
stringListT stringListFrom(const mzComVariantArrayC& list);

// ---------------------------------------------------------------------------
// Converters.

// Specialised by every class; a declaration of each specialisation comes
// with its class.
template <class X>
ProxyPtrT<X> proxyFromDispatch(const mzIDispatchC& dispatch);

template <class X>
ProxyPtrT<X> proxyFromVariant(const mzComVariantC& value) {
    return proxyFromDispatch<X>(dispatchFromVariant(value));
}

template <class X, class... A>
ProxyPtrT<X> forwardProxy(const mzIDispatchC& target, const char* name, const A&... arguments) {
    return proxyFromVariant<X>(forwardCall<mzComVariantC>(target, name, arguments...));
}

// Null for null; otherwise a new wrapper W on the dispatch, handed to the
// result at once.
template <class X, class W>
ProxyPtrT<X> wrapDispatch(const mzIDispatchC& dispatch) {
    ProxyPtrT<X> result;
    if (dispatch) result = new W(dispatch);
    return result;
}

// Null for null; the native X behind the dispatch when there is one; else a
// new wrapper W.
template <class X, class W>
ProxyPtrT<X> nativeOrWrap(const mzIDispatchC& dispatch) {
    ProxyPtrT<X> result;
    if (!dispatch) return result;
    result.queryFrom(dispatch);
    if (!result) result = new W(dispatch);
    return result;
}

// The type name a script object answers to the method (no arguments, the
// answer as a string); empty when the call fails or the answer does not
// convert, whose exception then stays in the thread's slot.
mzComStringC askTypeName(const mzIDispatchC& dispatch, const char* method);

// Throws cadExceptionC "Unknown Dispatch Type".
[[noreturn]] void throwUnknownDispatchType();

// Null for null; the native X behind the dispatch when there is one; else a
// new wrapper W when the object answers the method with exactly the type
// name, and "Unknown Dispatch Type" for any other answer.
template <class X, class W>
ProxyPtrT<X> nativeOrTypedWrap(const mzIDispatchC& dispatch, const char* method, const char* typeName) {
    ProxyPtrT<X> result;
    if (!dispatch) return result;
    result.queryFrom(dispatch);
    if (result) return result;
    if (askTypeName(dispatch, method) != mzComStringC(typeName)) throwUnknownDispatchType();
    result = new W(dispatch);
    return result;
}

// One row of a converter that switches on the type name a script object
// answers: the name and the converter of the class it names.
template <class X>
struct typeRowS {
    const char* typeName;
    ProxyPtrT<X> (*convert)(const mzIDispatchC& dispatch);
};

// The converter of a row, its result held as an X.
template <class X, class Y>
ProxyPtrT<X> convertAs(const mzIDispatchC& dispatch) {
    ProxyPtrT<Y> converted = proxyFromDispatch<Y>(dispatch);
    return ProxyPtrT<X>(converted.get());
}

// A meta tree node as the script sees it: a new catalog meta object bound
// to the node, as an object value (the empty value when none can be made).
mzComVariantC metaObjectValue(const metaTreePtrT& node);

// A list of proxies: the answer converted to a list (or the call fails
// before any element is copied), then each element through
// proxyFromVariant<X> (null for an element without object).
template <class X>
proxyListT<X> forwardProxyList(const mzIDispatchC& target, const char* name) {
    mzComVariantArrayC answer = forwardCall<mzComVariantArrayC>(target, name);
    proxyListT<X> list;
    for (int i = 0, n = answer.size(); i < n; ++i) list.pushBack(proxyFromVariant<X>(answer[i]));
    return list;
}

// The same list built as the model objects build theirs: a new list sized
// to the answer (blocks for one spare slot), element i the converter's
// result for answer element i. A conversion that throws drops the list.
template <class X, class... A>
proxyListT<X> forwardSizedProxyList(const mzIDispatchC& target, const char* name, const A&... arguments) {
    mzComVariantArrayC answer = forwardCall<mzComVariantArrayC>(target, name, arguments...);
    proxyListT<X> list;
    const int n = answer.size();
    list.resize(uint64_t(n));
    for (int i = 0; i < n; ++i) list[uint64_t(i)] = proxyFromVariant<X>(answer[i]);
    return list;
}

// ---------------------------------------------------------------------------
// Interfaces.

// The members every interface X of the family has, for X derived from Base
// (proxyObjectC or another interface): the interface id (length 0, the class
// name), a QueryInterface that answers it with the object itself and passes
// any other id to Base's, and getClassInfo giving X's record. X declares
// its static classInfo.
template <class X, class Base>
class familyInterfaceT : public Base {
public:
    static const mzIIDS& interfaceId() {
        static const mzIIDS id(X::classInfo().className);
        return id;
    }
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (cell && id == interfaceId()) {
            mzComStoreInCell(cell, static_cast<mzIDispatch*>(this));
            return 0;
        }
        return Base::QueryInterface(id, cell);
    }
    const proxyClassInfoS& getClassInfo() override { return X::classInfo(); }
};

// The dispatch of a native object: the object asked for "mzIDispatch".
inline mzIDispatchC nativeDispatchOf(proxyObjectC* self) { return mzIDispatchC(self); }

// The cast function of every record: the identity.
inline void* familyCast(proxyObjectC* object) { return object; }

// ---------------------------------------------------------------------------
// Call stubs.

namespace stub_detail {

template <class T>
struct isProxyPtrS : std::false_type {};
template <class Y>
struct isProxyPtrS<ProxyPtrT<Y>> : std::true_type {
    typedef Y classT;
};
template <class T>
struct isBlockListS : std::false_type {};
template <class E>
struct isBlockListS<blockArrayT<E, 8>> : std::true_type {
    typedef E elementT;
};

// The type a stub's type record declares for a C++ type: proxies, vectors
// and matrices as variants, lists as variant lists.
template <class T>
struct declaredS {
    typedef T type;
};
template <class Y>
struct declaredS<ProxyPtrT<Y>> {
    typedef mzComVariantC type;
};
template <class E>
struct declaredS<blockArrayT<E, 8>> {
    typedef mzComVariantArrayC type;
};
template <>
struct declaredS<vectorC3d<double>> {
    typedef mzComVariantC type;
};
template <>
struct declaredS<matrixC4x4<double>> {
    typedef mzComVariantC type;
};
template <class T>
using declaredT = typename declaredS<std::decay_t<T>>::type;

template <class A>
A takeArgument(proxyAutoTypeCastC& argument, bool convert) {
    if constexpr (std::is_same_v<A, mzComStringC>)
        return argument.toString(convert);
    else if constexpr (std::is_same_v<A, int>)
        return proxyArgToInt(argument, convert);
    else if constexpr (std::is_same_v<A, double>)
        return proxyArgToDouble(argument, convert);
    else if constexpr (std::is_same_v<A, bool>)
        return argument.toBool(convert);
    else if constexpr (std::is_same_v<A, mzIDispatchC>)
        return mzIDispatchC(argument.toDispatchPtr(convert));
    else if constexpr (std::is_same_v<A, mzComVariantC>)
        return proxyArgToVariant(argument, convert);
    else if constexpr (std::is_same_v<A, mzComVariantArrayC>)
        return proxyArgToVariantArray(argument, convert);
    else if constexpr (std::is_same_v<A, vectorC3d<double>>)
        return vectorFromVariant(argument.value);
    else if constexpr (std::is_same_v<A, matrixC4x4<double>>)
        return matrixFromVariant(argument.value);
    else {
        static_assert(isProxyPtrS<A>::value, "an argument type the stubs cannot take");
        return proxyFromVariant<typename isProxyPtrS<A>::classT>(proxyArgToVariant(argument, convert));
    }
}

template <class E>
mzComVariantC listElementValue(const E& element) {
    if constexpr (isProxyPtrS<E>::value)
        return variantFromProxy(element);
    else
        return mzComVariantC(element);
}

template <class R>
void storeResult(proxyAutoTypeCastC& result, const R& value) {
    if constexpr (std::is_same_v<R, mzIDispatchC>) {
        result.value = variantFromDispatch(value);
    } else if constexpr (isProxyPtrS<R>::value) {
        result.value = variantFromProxy(value);
    } else if constexpr (std::is_same_v<R, vectorC3d<double>>) {
        result.value = variantFromVector(value);
    } else if constexpr (std::is_same_v<R, matrixC4x4<double>>) {
        result.value = variantFromMatrix(value);
    } else if constexpr (isBlockListS<R>::value) {
        mzComVariantArrayC list;
        list.resize(unsigned(value.size()));
        for (uint64_t i = 0; i < value.size(); ++i) list[int(i)] = listElementValue(value[i]);
        result.value = list;
    } else {
        result.value = value;
    }
}

// The object type, result type and parameters of an operation: a member
// function of the class, or a free function taking the object first (an
// entry that calls an operation in a way of its own).
template <class F>
struct operationS;
template <class C, class R, class... A>
struct operationS<R (C::*)(A...)> {
    typedef C objectT;
    typedef R resultT;
    typedef std::tuple<std::decay_t<A>...> argumentsT;
};
template <class C, class R, class... A>
struct operationS<R (*)(C*, A...)> {
    typedef C objectT;
    typedef R resultT;
    typedef std::tuple<std::decay_t<A>...> argumentsT;
};

}  // namespace stub_detail

// How a stub takes one argument: the type it gives (type), the type its
// type record declares (declared), and take (the argument, the pass's
// convert flag), which throws proxyAutoTypeCastExceptionC for a value that
// does not fit. takeAsT takes a C++ type by the family's rules.
template <class T>
struct takeAsT {
    typedef T type;
    typedef stub_detail::declaredT<T> declared;
    static T take(proxyAutoTypeCastC& argument, bool convert) {
        return stub_detail::takeArgument<T>(argument, convert);
    }
};

// A dispatch from whatever object the value holds; a value without object
// gives a null dispatch, never a failure.
struct takeDispatchOrNullT {
    typedef mzIDispatchC type;
    typedef mzIDispatchC declared;
    static mzIDispatchC take(proxyAutoTypeCastC& argument, bool convert) {
        return dispatchFromVariant(proxyArgToVariant(argument, convert));
    }
};

// A proxy of Y from an object the value must hold (a value without object
// fails the candidate), by Y's converter.
template <class Y>
struct takeObjectAsProxyT {
    typedef ProxyPtrT<Y> type;
    typedef mzIDispatchC declared;
    static ProxyPtrT<Y> take(proxyAutoTypeCastC& argument, bool convert) {
        return proxyFromDispatch<Y>(mzIDispatchC(argument.toDispatchPtr(convert)));
    }
};

// Only a native Y of this library, in both passes; a script object, or any
// other value, fails the candidate.
template <class Y>
struct takeNativeProxyT {
    typedef ProxyPtrT<Y> type;
    typedef Y* declared;
    static ProxyPtrT<Y> take(proxyAutoTypeCastC& argument, bool convert) {
        return ProxyPtrT<Y>(argument.toNativeProxy<Y>(convert));
    }
};

// The value with a held script symbol reference replaced by what it refers
// to.
struct takeSymbolValueT {
    typedef mzComVariantC type;
    typedef mzComVariantC declared;
    static mzComVariantC take(proxyAutoTypeCastC& argument, bool) { return argument.value.resolveSymbol(); }
};

// The object the value holds (a held script symbol reference replaced by
// what it refers to), asked for "mzIDispatch"; null when it holds none.
struct takeSymbolDispatchT {
    typedef mzIDispatchC type;
    typedef mzIDispatchC declared;
    static mzIDispatchC take(proxyAutoTypeCastC& argument, bool) {
        mzComPtrT<mzIUnknown> object;
        if (argument.value.resolveSymbol().toObject(&object) != 0 || !object) return mzIDispatchC();
        return mzIDispatchC(object);
    }
};

// The node of the catalog meta object the value holds; a value holding no
// object that answers "prxMetaBaseI" fails the candidate.
struct takeMetaNodeT {
    typedef metaTreePtrT type;
    typedef mzComVariantC declared;
    static metaTreePtrT take(proxyAutoTypeCastC& argument, bool convert);
};

// A dispatch result a stub stores as an object value even when it is null
// (an object value without object), where the others store the empty value.
struct objectValueS {
    mzIDispatchC dispatch;
};

namespace stub_detail {

template <>
struct declaredS<objectValueS> {
    typedef mzIDispatchC type;
};

template <class R>
void storeValue(proxyAutoTypeCastC& result, const R& value) {
    if constexpr (std::is_same_v<R, objectValueS>) {
        if (value.dispatch)
            result.value = variantFromDispatch(value.dispatch);
        else
            result.value = mzComVariantC(static_cast<mzIUnknown*>(nullptr));
    } else {
        storeResult(result, value);
    }
}

}  // namespace stub_detail

// The call stub of a method-table entry calling Operation with arguments
// taken by Takers: without an object it only stores its type record;
// otherwise it takes the arguments in order, calls the operation and
// stores its result.
template <auto Operation, class... Takers>
struct familyTakingStubT {
    typedef stub_detail::operationS<decltype(Operation)> operationT;
    typedef typename operationT::objectT objectT;
    typedef typename operationT::resultT resultT;

    static void call(void* target, proxyAutoParaListC& arguments, proxyAutoTypeCastC& result,
                     proxyTypeListT& types, bool convert) {
        types = proxyTypeListOf<stub_detail::declaredT<resultT>, typename Takers::declared...>();
        if (!target) return;
        objectT* object = static_cast<objectT*>(static_cast<proxyObjectC*>(target));
        callTaking(object, arguments, result, convert, std::index_sequence_for<Takers...>());
    }

private:
    template <std::size_t... I>
    static void callTaking(objectT* object, proxyAutoParaListC& arguments, proxyAutoTypeCastC& result,
                           bool convert, std::index_sequence<I...>) {
        (void)arguments;
        (void)convert;  // unused by operations without arguments
        // Braces take the arguments in order.
        std::tuple<typename Takers::type...> taken{Takers::take(arguments.arg(int(I)), convert)...};
        stub_detail::storeValue(result, std::invoke(Operation, object, std::get<I>(taken)...));
    }
};

namespace stub_detail {

template <auto Operation, class Arguments>
struct plainStubS;
template <auto Operation, class... A>
struct plainStubS<Operation, std::tuple<A...>> {
    typedef familyTakingStubT<Operation, takeAsT<A>...> type;
};

}  // namespace stub_detail

// The stub taking every argument by the family's rules for its type.
template <auto Operation>
using familyStubT =
    typename stub_detail::plainStubS<Operation, typename stub_detail::operationS<decltype(Operation)>::argumentsT>::type;

// A method-table entry (a method call) for the operation.
template <auto Operation>
constexpr proxyMethodEntryS familyMethod(const char* name, int argc) {
    return proxyMethodEntryS{name, proxyKindCall, argc, &familyStubT<Operation>::call};
}
// The same with the arguments taken as the Takers say.
template <auto Operation, class... Takers>
constexpr proxyMethodEntryS familyMethodTaking(const char* name, int argc) {
    return proxyMethodEntryS{name, proxyKindCall, argc, &familyTakingStubT<Operation, Takers...>::call};
}

// The class-info record of X derived from the interface Base: the class
// name, the identity cast, the parent list {Base's record}, the method
// table, nothing creatable. Made on the first call.
template <class Base>
proxyClassInfoS familyRecord(const char* className, const proxyMethodEntryS* methods) {
    static const proxyClassInfoS* const bases[] = {&Base::classInfo(), nullptr};
    return proxyClassInfoS{className, &familyCast, bases, methods, nullptr, 0, nullptr};
}

// The end of a method table.
constexpr proxyMethodEntryS familyTableEnd{nullptr, 0, 0, nullptr};

}  // namespace TeskCadProxies

// The native T behind a component object of this module (ProxyPtrT::queryFrom).
template <class T>
T* proxyNativeObjectOf(mzIUnknown* object) {
    mzComPtrT<mzIComNativePointer> native;
    if (native.queryAssign(object) != 0) return nullptr;
    return dynamic_cast<T*>(TeskCadProxies::getNativeProxyObject(native.get()));
}
