// Calls by name on COM objects through IDispatch: the caller names a method
// or property, hands over typed arguments and receives a typed result and a
// success flag. invokeHelperC is a local object of the calling function,
// used for one or more calls:
//
//   TeskCadWin::invokeHelperC helper;
//   long count = 0;
//   if (helper.getProperty(documents, "Count", count) == 0) ...
//   IDispatch* item = nullptr;
//   if (helper.getProperty(documents, "Item", item, 1) == 0 && item) { ...; item->Release(); }
//   helper.putProperty(application, "Visible", true);
//
// The declared type of an argument decides its VARIANT type: int VT_INT,
// long VT_I4, short VT_I2, double VT_R8, bool VT_BOOL (true is
// VARIANT_TRUE, -1), _bstr_t VT_BSTR (a copy), an IDispatch pointer
// VT_DISPATCH (one reference added), a VARIANT a copy. Other types do not
// compile.
//
// Results: long, int and short are taken as they are when the result holds
// that type and changed to it otherwise; _bstr_t likewise with VT_BSTR; a
// VARIANT receives a copy (the caller's variant must be initialised); a
// pointer to an interface is asked for that interface (the caller then owns
// one reference). A result that does not change to the wanted type raises
// _com_error with the HRESULT; an object that does not answer the wanted
// interface gives a null pointer and still counts as success.
//
// The members return 0 on success and 1 on failure (the out value is then
// left as it was); invoke returns the HRESULT itself.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <comdef.h>

#include <type_traits>
#include <vector>

namespace TeskCadWin {

class invokeHelperC {
public:
    // Invocation kinds, the wFlags of IDispatch::Invoke.
    static constexpr int kMethod = DISPATCH_METHOD;
    static constexpr int kPropertyGet = DISPATCH_PROPERTYGET;
    static constexpr int kPropertyPut = DISPATCH_PROPERTYPUT;

    invokeHelperC();
    // Releases the result and the remaining arguments.
    ~invokeHelperC();
    invokeHelperC(const invokeHelperC&) = delete;
    invokeHelperC& operator=(const invokeHelperC&) = delete;

    // Looks the name up and invokes it with the current arguments, storing
    // the returned value in result. The lookup's HRESULT when it fails, else
    // the invocation's (0 = success); E_POINTER for a null object, and
    // DISP_E_EXCEPTION when an exception escaped the object's Invoke.
    long invoke(IDispatch* object, const _bstr_t& name, const int& kind);

    // A property read, optionally with one index argument.
    template <class R>
    long getProperty(IDispatch* object, const _bstr_t& name, R& out) {
        clearArguments();
        return finish(invoke(object, name, kPropertyGet), out);
    }
    template <class R, class I>
    long getProperty(IDispatch* object, const _bstr_t& name, R& out, const I& index) {
        clearArguments();
        appendArgument(index);
        return finish(invoke(object, name, kPropertyGet), out);
    }
    // A method call; the arguments are stored from the last to the first.
    template <class R, class... A>
    long callMethod(IDispatch* object, const _bstr_t& name, R& out, const A&... arguments) {
        clearArguments();
        appendReversed(arguments...);
        return finish(invoke(object, name, kMethod), out);
    }
    // A property write of one value; no result is read.
    template <class T>
    long putProperty(IDispatch* object, const _bstr_t& name, const T& value) {
        clearArguments();
        appendArgument(value);
        return invoke(object, name, kPropertyPut) == 0 ? 0 : 1;
    }

    // Appends one VT_I4 argument (for invoke).
    void addArgument(long value);
    // Appends one argument of the types listed above.
    template <class T>
    void appendArgument(const T& value);
    // Releases every argument; the list keeps its storage.
    void clearArguments();

    // The arguments in the order DISPPARAMS expects: the last argument of
    // the call first.
    std::vector<VARIANT> args;
    // The value the last invocation returned.
    VARIANT result;

private:
    void appendVariant(const VARIANT& value);
    void appendReversed() {}
    template <class First, class... Rest>
    void appendReversed(const First& first, const Rest&... rest) {
        appendReversed(rest...);
        appendArgument(first);
    }

    template <class R>
    long finish(long hr, R& out) {
        if (hr != 0) return 1;
        takeResult(out);
        return 0;
    }

    // result converted into out; _com_error when it does not convert.
    void takeResult(long& out);
    void takeResult(int& out);
    void takeResult(short& out);
    void takeResult(_bstr_t& out);
    void takeResult(VARIANT& out);
    template <class I>
        requires std::is_base_of_v<IUnknown, I>
    void takeResult(I*& out) {
        IUnknown* found = queryResult(__uuidof(I));
        out = static_cast<I*>(found);
    }
    // result asked for the interface (with one reference for the caller);
    // null when the object does not answer it or there is none.
    IUnknown* queryResult(const IID& iid);
};

template <class T>
void invokeHelperC::appendArgument(const T& value) {
    VARIANT v;
    VariantInit(&v);
    if constexpr (std::is_same_v<T, bool>) {
        V_VT(&v) = VT_BOOL;
        V_BOOL(&v) = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else if constexpr (std::is_same_v<T, int>) {
        V_VT(&v) = VT_INT;
        V_INT(&v) = value;
    } else if constexpr (std::is_same_v<T, long>) {
        V_VT(&v) = VT_I4;
        V_I4(&v) = value;
    } else if constexpr (std::is_same_v<T, short>) {
        V_VT(&v) = VT_I2;
        V_I2(&v) = value;
    } else if constexpr (std::is_same_v<T, double>) {
        V_VT(&v) = VT_R8;
        V_R8(&v) = value;
    } else if constexpr (std::is_same_v<T, _bstr_t>) {
        V_VT(&v) = VT_BSTR;
        V_BSTR(&v) = value.copy();  // the argument owns its copy; a null string stays null
    } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<IDispatch, std::remove_cv_t<std::remove_pointer_t<T>>>) {
        V_VT(&v) = VT_DISPATCH;
        V_DISPATCH(&v) = const_cast<IDispatch*>(static_cast<const IDispatch*>(value));
        appendVariant(v);  // the copy adds the reference
        return;
    } else if constexpr (std::is_base_of_v<tagVARIANT, T>) {
        appendVariant(value);
        return;
    } else {
        static_assert(sizeof(T) == 0, "an argument type the helper does not pass");
    }
    args.push_back(v);
}

// The property "Name" as a string; empty for a null object or when it
// cannot be read.
_bstr_t getDispatchName(IDispatch* object);
// The property "Type" as long; 0 for a null object or when it cannot be
// read.
long getDispatchType(IDispatch* object);

}  // namespace TeskCadWin
