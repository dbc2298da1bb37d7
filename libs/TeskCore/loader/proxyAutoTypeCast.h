// What stands between the name dispatcher and the methods of a scripting
// class: the argument list of one call, the holder of one argument or of the
// result being built, with its converters and result setters, the write-back
// helpers of by-reference arguments, the type names of the stubs' type
// lists, and the three exceptions of the proxy layer.
#pragma once

#include <typeinfo>

#include "mzComBase.h"
#include "mzComString.h"
#include "mzComVariant.h"
#include "proxyClassInfo.h"

// ---------------------------------------------------------------------------
// Exceptions, thrown by value and caught by reference.

// This candidate cannot take these arguments; the dispatcher tries the next.
class proxyAutoTypeCastExceptionC {
public:
    explicit proxyAutoTypeCastExceptionC(int c = 1) : code(c) {}
    int code;
};

// The method ran and failed.
class proxyExecuteExceptionC {
public:
    // Note the order: description, then source, then code.
    proxyExecuteExceptionC(const mzComStringC& description, const mzComStringC& source, int code);
    proxyExecuteExceptionC(const proxyExecuteExceptionC& other);
    ~proxyExecuteExceptionC();

    int code;
    mzComStringC source;
    mzComStringC description;
};

// The method failed with a component exception that is to be passed on.
class proxyExecuteComExceptionC {
public:
    // Takes a reference on the exception.
    proxyExecuteComExceptionC(const mzComPtrT<mzIException>& exception, int code);
    proxyExecuteComExceptionC(const proxyExecuteComExceptionC& other);
    ~proxyExecuteComExceptionC();

    int code;
    mzComPtrT<mzIException> exception;
};

// proxyAutoTypeCastExceptionC with code 1.
[[noreturn]] void throwTypeCastException();
[[noreturn]] void throwProxyExecuteException(const mzComStringC& description, const mzComStringC& source, int code);
[[noreturn]] void throwProxyExecuteComException(const mzComPtrT<mzIException>& exception, int code);

// ---------------------------------------------------------------------------
// By-reference arguments.

namespace proxy_helper {

// Writes a by-reference argument back to where it came from once the call
// has run.
class proxyAutoTypeCastRefHelperC {
public:
    virtual ~proxyAutoTypeCastRefHelperC() = default;
    // Remembers where the value came from and takes its current content;
    // false when the content is not of the helper's kind.
    virtual bool attach(const mzComVariantC& value) = 0;
    // Writes the possibly changed content back; true on success.
    virtual bool writeBack() = 0;

protected:
    proxyAutoTypeCastRefHelperC() = default;
};

// The content as a V: the variant itself, or its value converted (a list,
// a string, an int, a double or a bool); false when it does not convert.
bool proxyContentFromVariant(const mzComVariantC& value, mzComVariantC& out);
bool proxyContentFromVariant(const mzComVariantC& value, mzComVariantArrayC& out);
bool proxyContentFromVariant(const mzComVariantC& value, mzComStringC& out);
bool proxyContentFromVariant(const mzComVariantC& value, int& out);
bool proxyContentFromVariant(const mzComVariantC& value, double& out);
bool proxyContentFromVariant(const mzComVariantC& value, bool& out);

// The helper of a by-reference argument held in a script variable (a symbol
// reference): attach finds the reference to write into and takes its value
// as a V; writeBack stores the V there. An argument that is no variable has
// nowhere to go back to; its write-back does nothing and succeeds.
template <class V>
class proxyAutoTypeCastRefHelperT : public proxyAutoTypeCastRefHelperC {
public:
    bool attach(const mzComVariantC& value) override {
        mzComVariantC reference;
        if (value.resolveSymbolChain(reference) != 0) return false;
        symbol_ = reference.symbolRef();
        return proxyContentFromVariant(symbol_ ? reference.resolveSymbolValue() : reference, content_);
    }
    bool writeBack() override {
        if (!symbol_) return true;
        return mzComSetSymbolValue(symbol_.get(), mzComVariantC(content_)) == 0;
    }

    V& content() { return content_; }

private:
    mzComPtrT<mzScriptSymbolRefI> symbol_;
    V content_{};
};

}  // namespace proxy_helper

// ---------------------------------------------------------------------------
// One argument, or the result a stub builds.
class proxyAutoTypeCastC {
public:
    proxyAutoTypeCastC();
    // Holding the given value.
    explicit proxyAutoTypeCastC(mzComVariantC&& initial);
    virtual ~proxyAutoTypeCastC();
    proxyAutoTypeCastC(const proxyAutoTypeCastC&) = delete;
    proxyAutoTypeCastC& operator=(const proxyAutoTypeCastC&) = delete;

    // True when the value holds a non-null object.
    bool isObject() const;

    // Converters (conversion allowed or strict); a value that does not fit
    // throws proxyAutoTypeCastExceptionC.
    mzComStringC toString(bool conversionAllowed) const;
    // The value (dispatch default members followed) as a bool: strictly it
    // must pass the variant service's number test; then it must convert to
    // an int, and any int other than 0 is true.
    bool toBool(bool conversionAllowed) const;
    mzComPtrT<mzIDispatch> toDispatchPtr(bool conversionAllowed) const;
    // The value (script symbol references followed) as a native scripting
    // object of this module of type T, whatever the conversion mode: the
    // held object's native pointer asked under T's type name. The value then
    // holds that object itself; anything else throws
    // proxyAutoTypeCastExceptionC.
    template <class T>
    T* toNativeProxy(bool /*conversionAllowed*/) {
        return static_cast<T*>(toNativeObject(typeid(T)));
    }
    void* toNativeObject(const std::type_info& type);

    // Result setters.
    void setInt(int v);
    void setString(const mzComStringC& v);
    // An object value (the object's "mzIUnknown"); an object value without
    // object for a null pointer.
    void setDispatch(const mzComPtrT<mzIDispatch>& v);

    // Binds a by-reference argument: the holder takes the helper (deleting
    // one bound before) after it attached to the value; a helper that cannot
    // attach is deleted and proxyAutoTypeCastExceptionC is thrown.
    void bindWriteBack(proxy_helper::proxyAutoTypeCastRefHelperC* helper);
    template <class V>
    V& bindByReference() {
        auto* helper = new proxy_helper::proxyAutoTypeCastRefHelperT<V>();
        bindWriteBack(helper);
        return helper->content();
    }
    bool hasWriteBack() const { return writeBack != nullptr; }
    // Runs the bound helper's write-back and deletes it; true when there is
    // none.
    bool commitWriteBack();
    // Deletes the bound helper without writing back.
    void dropWriteBack();

    mzComVariantC value;
    proxy_helper::proxyAutoTypeCastRefHelperC* writeBack;  // owned
};

// The arguments of one call.
class proxyAutoParaListC {
public:
    // No arguments.
    proxyAutoParaListC();
    // One holder per element, holding a copy of it: the element's copy from
    // the list itself, no empty value made first.
    explicit proxyAutoParaListC(const mzComVariantArrayC& arguments);
    // Runs the write-backs that are still pending, in index order up to the
    // first that fails, and frees the holders. Never throws: invokeByName
    // runs and reports the write-backs itself (writeBackAll) before the
    // list goes.
    ~proxyAutoParaListC();
    proxyAutoParaListC(const proxyAutoParaListC&) = delete;
    proxyAutoParaListC& operator=(const proxyAutoParaListC&) = delete;

    int count() const { return count_; }
    // The index most recently asked for through arg; -1 when none was.
    int lastIndex() const { return lastIndex_; }
    // Records the index, then returns the holder at it; an index outside
    // the list throws proxyAutoTypeCastExceptionC.
    proxyAutoTypeCastC& arg(int i);

    // How toVariantArray takes each value.
    enum valueModeE { asIs = 0, resolvedSymbol = 1, resolvedValue = 2 };
    // out becomes a new list of count elements, each the holder's value (or
    // its resolved symbol or value).
    mzComVariantArrayC& toVariantArray(mzComVariantArrayC& out, valueModeE mode = asIs) const;

    // Writes the by-reference arguments back in index order. At the first
    // failure the write-backs stop and the helpers after it are deleted
    // without writing; returns false and the failed index into failedIndex.
    // Every helper is gone afterwards.
    bool writeBackAll(int* failedIndex = nullptr);

private:
    int count_;
    proxyAutoTypeCastC* items_;  // owned, count_ holders in raw storage; null for no arguments
    int lastIndex_;
};

// ---------------------------------------------------------------------------
// Type names of the stubs' type lists: "int", "double", "string", "object",
// "any" (an argument taken as it comes), "list of any" (all remaining
// arguments), else the cleaned name of the position's type. A position's
// type is recognised by its pointer type (the list's entries) and by itself.
mzComStringC proxyTypeName(const std::type_info& type);

// The type list of a stub returning R and taking Args, made once.
template <class R, class... Args>
proxyTypeListT proxyTypeListOf() {
    static const std::type_info* const list[] = {&typeid(R*), &typeid(Args*)..., nullptr};
    return list;
}

// ---------------------------------------------------------------------------
// Conversions of one call argument.

// The argument's value (dispatch default members followed) as text: any
// value that converts to text when conversion is allowed, else only a
// string. Throws proxyAutoTypeCastExceptionC otherwise.
mzComStringC proxyArgToString(const proxyAutoTypeCastC& argument, bool conversionAllowed);
// The object the argument holds (a bound script variable followed) as
// "mzIDispatch"; throws proxyAutoTypeCastExceptionC when it holds no such
// object. The flag is not used.
mzComPtrT<mzIDispatch> proxyArgToDispatch(const proxyAutoTypeCastC& argument, bool conversionAllowed);
// The string the variant holds, without conversion; empty for any other
// value.
mzComStringC variantToString(const mzComVariantC& value);
