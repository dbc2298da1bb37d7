// The dispatch client: calls a late-bound object (one answering "mzIDispatch")
// by method or property name. mzIDispatchC checks the object, passes the
// call with the calling thread's last-exception cell, logs failed calls of
// its value forms at 5000 on "tarvenn.codetrack", and offers the typed call
// functions dispatchCallT, which pack arguments into a variant list and
// convert the result.
//
// Call flags: 1 method call, 2 property get, 4 property put, 0x200
// asynchronous (an asynchronous method call passes 0x201).
//
// Failure records, all with code 1, left in the thread's last-exception cell
// (or in the cell the caller gave):
//   "Invoke" / "Call on NULL object"          invokeByName on an empty client
//   "Dispatch Call" / "Empty Object"          any other call on an empty client
//   "Typeconversion" / "Error convert return value in method '<name>'"
//                                             a result of the wrong kind
//
// Also here: script symbol references seen from the client, and one-
// dimensional safe arrays of doubles for matrices, points and pairs handed to
// the CAD system.
#pragma once

#include <type_traits>

#include <windows.h>
#include <oleauto.h>

#include "mzComBase.h"
#include "mzComException.h"
#include "mzComString.h"
#include "mzComVariant.h"

class proxyObjectC;

// ---------------------------------------------------------------------------
// Packing arguments. The kinds a call can carry: int, bool (the int 0 or 1,
// never a bool value), double, mzComStringC, a text (const char*, made a
// string; a null text is the empty string), an object (any mzComPtrT or
// mzIDispatchC, asked for "mzIUnknown"; a null pointer gives an object value
// without object), mzComVariantC (appended unchanged) and mzComVariantArrayC
// (a list value).

template <class A>
inline constexpr bool dispatchArgumentKindV =
    std::is_same_v<std::decay_t<A>, int> || std::is_same_v<std::decay_t<A>, bool> ||
    std::is_same_v<std::decay_t<A>, double> || std::is_same_v<std::decay_t<A>, const char*> ||
    std::is_same_v<std::decay_t<A>, char*> || std::is_base_of_v<mzComStringC, std::decay_t<A>> ||
    std::is_base_of_v<mzComVariantC, std::decay_t<A>> || std::is_same_v<std::decay_t<A>, mzComVariantArrayC> ||
    std::is_base_of_v<mzComPtrC, std::decay_t<A>>;

inline void dispatchPackArgument(mzComVariantArrayC& list, int value) { list.append(mzComVariantC(value)); }
// Only for a bool argument, so that no pointer or number becomes one.
template <class B>
    requires std::is_same_v<B, bool>
inline void dispatchPackArgument(mzComVariantArrayC& list, B value) {
    list.append(mzComVariantC(value ? 1 : 0));
}
inline void dispatchPackArgument(mzComVariantArrayC& list, double value) { list.append(mzComVariantC(value)); }
inline void dispatchPackArgument(mzComVariantArrayC& list, const mzComVariantArrayC& value) {
    list.append(mzComVariantC(value));
}
inline void dispatchPackArgument(mzComVariantArrayC& list, const char* text) {
    list.append(mzComVariantC(text ? mzComStringC(text) : mzComStringC()));
}
inline void dispatchPackArgument(mzComVariantArrayC& list, const mzComStringC& value) {
    list.append(mzComVariantC(value));
}
inline void dispatchPackArgument(mzComVariantArrayC& list, const mzComVariantC& value) { list.append(value); }
template <class T>
inline void dispatchPackArgument(mzComVariantArrayC& list, const mzComPtrT<T>& object) {
    list.append(mzComVariantC(object));
}

// The arguments in parameter order, as one list.
template <class... A>
    requires(dispatchArgumentKindV<A> && ...)
mzComVariantArrayC dispatchPackArguments(const A&... arguments) {
    mzComVariantArrayC list;
    (dispatchPackArgument(list, arguments), ...);
    return list;
}

// ---------------------------------------------------------------------------

class mzIDispatchC : public mzComPtrT<mzIDispatch> {
    typedef mzComPtrT<mzIDispatch> pointerT;

public:
    // The empty client.
    mzIDispatchC() noexcept = default;
    // Each of these keeps one added reference.
    mzIDispatchC(const pointerT& dispatch) : pointerT(dispatch) {}
    mzIDispatchC(mzIDispatch* dispatch) : pointerT(dispatch) {}
    mzIDispatchC(const mzIDispatchC& other) : pointerT(other) {}
    mzIDispatchC(mzIDispatchC&& other) noexcept : pointerT(std::move(other)) {}
    // From a pointer of another interface or from an implementation object:
    // the object asked for "mzIDispatch"; empty when the source is null or
    // does not answer.
    template <class U>
        requires(!std::is_same_v<U, mzIDispatch> && !std::is_base_of_v<proxyObjectC, U>)
    explicit mzIDispatchC(U* source) {
        queryAssign(source);
    }
    template <class U>
    explicit mzIDispatchC(const mzComPtrT<U>& source) {
        queryAssign(source.get());
    }
    // The scripting object asked for "mzIDispatch" (defined with the
    // scripting objects).
    explicit mzIDispatchC(proxyObjectC* object);
    ~mzIDispatchC() = default;

    mzIDispatchC& operator=(const mzIDispatchC& other) {
        pointerT::operator=(other);
        return *this;
    }
    mzIDispatchC& operator=(mzIDispatchC&& other) noexcept {
        pointerT::operator=(std::move(other));
        return *this;
    }
    mzIDispatchC& operator=(const pointerT& dispatch) {
        pointerT::operator=(dispatch);
        return *this;
    }
    mzIDispatchC& operator=(mzIDispatch* dispatch) {
        pointerT::operator=(dispatch);
        return *this;
    }

    // A new object of the class, through the engine; empty on failure.
    static mzIDispatchC createByName(const char* className);
    // The named component of the engine's running objects; empty on failure.
    static mzIDispatchC createComponent(const char* name, int mode);

    // Empties the thread's last-exception cell and passes the call with that
    // cell; the callee's result. On an empty client: the "Invoke" record and 1.
    unsigned invokeByName(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                          mzComVariantC& result) const;

    // Method calls (flags 1) returning the result variant as the callee left
    // it; an empty variant on an empty client. A failed call logs the
    // exception chain and leaves the exception in the thread's cell; a
    // successful one leaves the cell empty.
    mzComVariantC _invoke(const mzComStringC& name, const mzComVariantArrayC& arguments) const;
    mzComVariantC invoke(const mzComStringC& name, const mzComVariantArrayC& arguments) const {
        return _invoke(name, arguments);
    }
    // The same with the arguments packed in parameter order.
    template <class... A>
        requires(dispatchArgumentKindV<A> && ...)
    mzComVariantC invoke(const mzComStringC& name, const A&... arguments) const {
        return _invoke(name, dispatchPackArguments(arguments...));
    }
    // Flags 0x201.
    mzComVariantC _invokeAsync(const mzComStringC& name, const mzComVariantArrayC& arguments) const;

    unsigned invokeMethod(const mzComStringC& name, const mzComVariantArrayC& arguments, mzComVariantC& result) const;
    // The exception goes to the given cell (emptied first); the thread's cell
    // is emptied too. The form without result discards it.
    unsigned invokeMethodEx(const mzComStringC& name, const mzComVariantArrayC& arguments, mzComVariantC& result,
                            mzComPtrT<mzIException>& exception) const;
    unsigned invokeMethodEx(const mzComStringC& name, const mzComVariantArrayC& arguments,
                            mzComPtrT<mzIException>& exception) const;

    // The default method (empty name, flags 1, no arguments). The callee's
    // exception is dropped and the thread's cell left alone; an empty client
    // fails without any record.
    mzComVariantC invokeDefault() const;
    unsigned invokeDefault(mzComVariantC& result) const;

    // Property reads (flags 2, no arguments). The value form logs a failure
    // like _invoke and gives the value as the callee left it.
    mzComVariantC getProperty(const mzComStringC& name) const;
    unsigned getProperty(const mzComStringC& name, mzComVariantC& result) const;
    // The value as a client: empty unless it holds an object answering
    // "mzIDispatch".
    mzIDispatchC getPropertyDispatch(const mzComStringC& name) const;
    // The default property (empty name).
    unsigned getDefault(mzComVariantC& result) const;
    mzComVariantC getDefault() const;

    // Property writes (flags 4): one value, or the arguments as given.
    unsigned setProperty(const mzComStringC& name, const mzComVariantC& value) const;
    unsigned setProperty(const mzComStringC& name, const mzComVariantArrayC& arguments) const;
    // The default property (empty name, one argument).
    unsigned setDefault(const mzComVariantC& value) const;
    // The same, keeping the callee's result; the callee's exception is
    // dropped and the thread's cell left alone, and an empty client fails
    // without any record.
    unsigned setDefault(const mzComVariantC& value, mzComVariantC& result) const;

    // Whether the object answers "mzIUnknown" and then "mzIDispatch".
    bool isDispatch() const;
    // Whether the object answers "mzScriptSymbolRefI".
    bool isSymbolRef() const;
    // The object's "mzScriptSymbolRefI"; empty when it has none.
    mzComPtrT<mzScriptSymbolRefI> symbolRef() const;

    // Follows symbol references: while the object is one, its value's object
    // asked for "mzIDispatch" is the next. out receives the first object that
    // is no symbol reference (as "mzIUnknown"), or is emptied when the walk
    // ends without an object. A walk that meets an object again, or is longer
    // than mzComVariantC::kMaxChain, fails: out is emptied and the result is 1.
    unsigned resolveSymbolRef(mzComVariantC& out) const;
    // The variant's held dispatch replaced by the object resolveSymbolRef
    // finds behind it; a value that holds no dispatch stays as it is. 1 (the
    // value unchanged) when the walk fails.
    static unsigned resolveHeldSymbolRef(mzComVariantC& value);

    // The "Typeconversion" record for the method: into the given cell (its
    // previous exception released), or into the thread's cell when none is
    // given.
    static void setReturnConversionError(const mzComStringC& methodName, mzComPtrT<mzIException>* cell);

private:
    // Empties the thread's cell; on an empty client stores the "Empty Object"
    // record there and returns false.
    bool checkObject() const;
    // checkObject, then the object's call with the thread's cell.
    unsigned checkedCall(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                         mzComVariantC& result) const;
    // The value forms: checked call, failure logged with the text and
    // position given.
    mzComVariantC loggedCall(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                             const mzComStringC& logPrefix, const char* signature, int line) const;
    // The call with a cell of its own, dropped afterwards.
    unsigned quietCall(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                       mzComVariantC& result) const;
};

// ---------------------------------------------------------------------------
// Results of the typed calls: into the out value; false when the result
// variant does not convert (the out value is then left as it was).

inline bool dispatchTakeResult(const mzComVariantC& value, int& out) { return value.toInt(&out) == 0; }
inline bool dispatchTakeResult(const mzComVariantC& value, bool& out) { return value.toBool(&out) == 0; }
inline bool dispatchTakeResult(const mzComVariantC& value, double& out) { return value.toDouble(&out) == 0; }
inline bool dispatchTakeResult(const mzComVariantC& value, mzComStringC& out) { return value.toString(&out) == 0; }
inline bool dispatchTakeResult(const mzComVariantC& value, mzComVariantArrayC& out) {
    return value.toVariantArray(&out) == 0;
}
// A dispatch result needs an object that answers "mzIDispatch".
inline bool dispatchTakeResult(const mzComVariantC& value, mzComPtrT<mzIDispatch>& out) {
    mzComPtrT<mzIUnknown> object;
    if (value.toObject(&object) != 0 || !object) return false;
    mzComPtrT<mzIDispatch> dispatch;
    if (dispatch.queryAssign(object.get()) != 0) return false;
    out = dispatch;
    return true;
}

// The typed call functions, one instance per signature R(A...):
//
//   int count = 0;
//   unsigned rc = dispatchCallT<int(mzComStringC)>(target, "CountOf", 1, count, mzComStringC("Parts"));
//
// (target, method name, flags, out result, arguments..., exception cell or
// none). The arguments are packed in parameter order and the call goes
// through mzIDispatchC::invokeByName; a nonzero code is returned unchanged
// with the exception in the thread's cell. The result is then converted to R:
// int, bool, double, mzComStringC, mzComVariantArrayC, a dispatch (mzIDispatchC or
// mzComPtrT<mzIDispatch>), or mzComVariantC, which the callee fills directly.
// A result that does not convert records the "Typeconversion" exception (in
// the given cell, else the thread's) and gives 1. The list form takes the
// arguments already packed.
template <class Sig>
struct dispatchCallFnT;

template <class R, class... A>
struct dispatchCallFnT<R(A...)> {
    static_assert((dispatchArgumentKindV<A> && ...), "an argument kind the dispatch client cannot pack");

    unsigned operator()(const mzIDispatchC& target, const mzComStringC& name, unsigned flags, R& out,
                        const A&... arguments) const;
    unsigned operator()(const mzIDispatchC& target, const mzComStringC& name, unsigned flags, R& out,
                        const A&... arguments, mzComPtrT<mzIException>* exception) const;
    static unsigned withList(const mzIDispatchC& target, const mzComStringC& name, unsigned flags, R& out,
                             const mzComVariantArrayC& arguments, mzComPtrT<mzIException>* exception);
};

template <class Sig>
inline constexpr dispatchCallFnT<Sig> dispatchCallT{};

template <class R, class... A>
unsigned dispatchCallFnT<R(A...)>::withList(const mzIDispatchC& target, const mzComStringC& name, unsigned flags,
                                            R& out, const mzComVariantArrayC& arguments,
                                            mzComPtrT<mzIException>* exception) {
    if constexpr (std::is_same_v<R, mzComVariantC>) {
        return target.invokeByName(name, flags, arguments, out);
    } else {
        mzComVariantC result;
        unsigned rc = target.invokeByName(name, flags, arguments, result);
        if (rc != 0) return rc;
        if (!dispatchTakeResult(result, out)) {
            mzIDispatchC::setReturnConversionError(name, exception);
            return 1;
        }
        return 0;
    }
}

template <class R, class... A>
unsigned dispatchCallFnT<R(A...)>::operator()(const mzIDispatchC& target, const mzComStringC& name, unsigned flags,
                                              R& out, const A&... arguments) const {
    return withList(target, name, flags, out, dispatchPackArguments(arguments...), nullptr);
}

template <class R, class... A>
unsigned dispatchCallFnT<R(A...)>::operator()(const mzIDispatchC& target, const mzComStringC& name, unsigned flags,
                                              R& out, const A&... arguments,
                                              mzComPtrT<mzIException>* exception) const {
    return withList(target, name, flags, out, dispatchPackArguments(arguments...), exception);
}

// The instances of this module, compiled once in the dispatch client.
extern template struct dispatchCallFnT<mzComVariantC()>;
extern template struct dispatchCallFnT<int()>;
extern template struct dispatchCallFnT<mzIDispatchC()>;
extern template struct dispatchCallFnT<mzComVariantC(int)>;
extern template struct dispatchCallFnT<mzComVariantC(int, mzComStringC)>;
extern template struct dispatchCallFnT<int(const char*)>;
extern template struct dispatchCallFnT<mzIDispatchC(const char*)>;
extern template struct dispatchCallFnT<mzComVariantC(const char*, mzComStringC)>;
extern template struct dispatchCallFnT<mzComVariantC(const char*, mzIDispatchC, const char*)>;
extern template struct dispatchCallFnT<mzComVariantC(mzComStringC)>;
extern template struct dispatchCallFnT<int(mzComStringC)>;
extern template struct dispatchCallFnT<mzIDispatchC(mzComStringC)>;
extern template struct dispatchCallFnT<mzComVariantC(mzComStringC, mzComVariantC)>;
extern template struct dispatchCallFnT<mzComVariantC(mzComStringC, mzComStringC)>;
extern template struct dispatchCallFnT<mzComStringC(mzComStringC, mzComStringC)>;
extern template struct dispatchCallFnT<mzComStringC(mzComStringC, mzComStringC, mzComStringC)>;
extern template struct dispatchCallFnT<int(mzComStringC, mzComStringC, mzComStringC)>;
extern template struct dispatchCallFnT<mzComVariantC(mzComStringC, mzComStringC, mzComStringC, mzComStringC)>;
extern template struct dispatchCallFnT<int(mzIDispatchC)>;
extern template struct dispatchCallFnT<int(mzIDispatchC, mzComStringC)>;
extern template struct dispatchCallFnT<mzComVariantC(mzIDispatchC, mzComStringC)>;

// ---------------------------------------------------------------------------
// One-dimensional safe arrays of doubles (lower bound 0), for 4x4 matrices,
// points and pairs handed to the CAD system. An array already in the target
// is unlocked (once) and destroyed first, then a new one with the values in
// order takes its place; the caller owns it and destroys it with
// SafeArrayDestroy. E_POINTER for null values (the target is left as it
// was); an array in the target that stays locked by someone else is not
// touched and gives its error.
HRESULT makeDoubleSafeArray16(const double* values, SAFEARRAY*& target);
HRESULT makeDoubleSafeArray3(const double* values, SAFEARRAY*& target);
HRESULT makeDoubleSafeArray2(const double* values, SAFEARRAY*& target);
HRESULT makeDoubleSafeArray2(double first, double second, SAFEARRAY*& target);
