// The framework of the stand-in's objects.
//
// Every object answers IDispatch from one member table: a member has a name, a
// dispatch id, the kinds of call it answers (get, put, method) and one
// handler, so that a call by name and a call by id reach the same code. The
// object's type information carries the name of its type (what a script's
// TypeName shows: "RefPlane" for a reference plane) and its interface id (the
// class of a part document reports the part document's id); a class the CAD
// system gives no interface id has GUID_NULL and answers only IDispatch. An
// object may offer connection points for its events. Each call is recorded in the journal and
// may be made to fail (seJournal.h).
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>

#include <functional>
#include <string>
#include <vector>

#include "seComPtr.h"
#include "seJournal.h"
#include "seVariant.h"

namespace sestandin {

class seObjectC;

// One call of a member through IDispatch, with its arguments in declaration
// order (DISPPARAMS holds them in reverse).
class seCallC {
public:
    WORD kind = DISPATCH_METHOD;  // one of the DISPATCH_* flags
    std::vector<VARIANT*> args;
    VARIANT* value = nullptr;   // the value of a put
    VARIANT* result = nullptr;  // never null while a handler runs

    size_t count() const { return args.size(); }
    // The argument is given and not left out.
    bool has(size_t i) const;
    // Argument i (i < count), a by-reference variant followed.
    const VARIANT& arg(size_t i) const;
    // The variant a VT_BYREF|VT_VARIANT argument refers to, else null.
    VARIANT* refTarget(size_t i) const;

    // DISP_E_BADPARAMCOUNT unless min <= count <= max.
    HRESULT needArgs(size_t min, size_t max) const;
    // Conversions; DISP_E_PARAMNOTFOUND for a missing argument,
    // DISP_E_TYPEMISMATCH for one that does not convert and E_INVALIDARG
    // for a number that is not finite (the document's file holds none).
    HRESULT longArg(size_t i, long& out) const;
    HRESULT doubleArg(size_t i, double& out) const;
    HRESULT boolArg(size_t i, bool& out) const;
    HRESULT stringArg(size_t i, std::wstring& out) const;
    HRESULT longValue(long& out) const;
    HRESULT doubleValue(double& out) const;
    HRESULT boolValue(bool& out) const;
    HRESULT stringValue(std::wstring& out) const;

    void returnLong(long v);
    void returnDouble(double v);
    void returnBool(bool v);
    void returnString(const std::wstring& v);
    // The object with a new reference for the caller; null gives a null object.
    void returnObject(IDispatch* object);
    void returnVariant(const VARIANT& v);

    // Refuses the call with a reason: the caller gets hr with error
    // information whose description names the call ("Arcs2d.Add: " and the
    // reason), as a failure set up with a description reaches it.
    HRESULT refuse(HRESULT hr, std::wstring reason);
    const std::wstring& refusal() const { return refusal_; }

private:
    std::wstring refusal_;
};

using seHandlerF = std::function<HRESULT(seObjectC&, seCallC&)>;

// A parameter of a member's declaration: its type (VT_BYREF set for one
// passed by reference; VT_ARRAY|VT_EMPTY for an array of any element type)
// and whether a call may leave it out.
struct seParamS {
    VARTYPE vt = VT_VARIANT;
    bool optional = false;
};

// What a member declares of its arguments, as the CAD system's type library
// does: its positional parameters in order, and the value of a put. The
// dispatcher checks every call of a declared member against it before the
// handler runs (seObjectC::Invoke); an undeclared member takes no argument
// by reference.
struct seDeclS {
    bool declared = false;
    std::vector<seParamS> params;
    bool valueDeclared = false;
    seParamS value;
    // False for a declaration no published declaration of the CAD system's
    // member has been seen for: its parameters are what the add-in is known
    // to pass, and a real CAD system may declare them otherwise.
    bool confirmed = true;
};

// A declaration from its text, one word a parameter: var (a VARIANT), i2,
// i4, r4, r8, bool, bstr, disp (an object), arr (an array of any element
// type), r8[], i4[], var[], disp[], bstr[]; "&" before the type for one
// passed by reference, "?" after it for one a call may leave out. The value
// of a put follows "=": "i4 = &var" is a property with a Long index whose
// value passes by reference. "" declares a member without arguments. The
// text begins with "unconfirmed:" when no published declaration of the
// member has been seen (check those first against a real CAD system):
// "unconfirmed: i4, r8" (and "unconfirmed:" alone, a member without
// arguments). A malformed text stops the program: it is the stand-in's own
// mistake.
seDeclS declare(const wchar_t* text);

struct seMemberS {
    std::wstring name;
    DISPID id = DISPID_UNKNOWN;
    // One kind of member: DISPATCH_METHOD, or a property of
    // DISPATCH_PROPERTYGET and DISPATCH_PROPERTYPUT (or either alone).
    WORD kinds = 0;
    seHandlerF handler;
    seDeclS decl{};
};

struct seClassS {
    std::wstring name;
    GUID iid = GUID_NULL;
    std::vector<GUID> alsoAnswers;  // further ids answered with the object's IDispatch
    std::vector<seMemberS> members;

    const seMemberS* byId(DISPID id) const;
    const seMemberS* byName(const std::wstring& name) const;  // without regard to case
};

inline constexpr WORD seGet = DISPATCH_PROPERTYGET;
inline constexpr WORD sePut = DISPATCH_PROPERTYPUT;
inline constexpr WORD seGetPut = DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT;
inline constexpr WORD seMethod = DISPATCH_METHOD;

// The members of a class followed by further ones (a class whose members
// come from more than one file).
std::vector<seMemberS> joinMembers(std::vector<seMemberS> first, std::vector<seMemberS> more);

// A member handled by a member function of T.
template <class T>
seMemberS memberOf(const wchar_t* name, DISPID id, WORD kinds, HRESULT (T::*fn)(seCallC&), seDeclS decl = {}) {
    return {name, id, kinds, [fn](seObjectC& o, seCallC& c) { return (static_cast<T&>(o).*fn)(c); }, std::move(decl)};
}

// A property kept in a field of T.
template <class T>
seMemberS boolField(const wchar_t* name, DISPID id, bool T::*field, bool writable = true) {
    return {name, id, WORD(writable ? seGetPut : seGet), [field](seObjectC& o, seCallC& c) -> HRESULT {
                T& self = static_cast<T&>(o);
                if (c.kind == seGet) {
                    c.returnBool(self.*field);
                    return S_OK;
                }
                return c.boolValue(self.*field);
            }, declare(writable ? L"unconfirmed: = bool" : L"unconfirmed:")};
}
template <class T>
seMemberS longField(const wchar_t* name, DISPID id, long T::*field, bool writable = true) {
    return {name, id, WORD(writable ? seGetPut : seGet), [field](seObjectC& o, seCallC& c) -> HRESULT {
                T& self = static_cast<T&>(o);
                if (c.kind == seGet) {
                    c.returnLong(self.*field);
                    return S_OK;
                }
                return c.longValue(self.*field);
            }, declare(writable ? L"unconfirmed: = i4" : L"unconfirmed:")};
}
template <class T>
seMemberS stringField(const wchar_t* name, DISPID id, std::wstring T::*field, bool writable = true) {
    return {name, id, WORD(writable ? seGetPut : seGet), [field](seObjectC& o, seCallC& c) -> HRESULT {
                T& self = static_cast<T&>(o);
                if (c.kind == seGet) {
                    c.returnString(self.*field);
                    return S_OK;
                }
                return c.stringValue(self.*field);
            }, declare(writable ? L"unconfirmed: = bstr" : L"unconfirmed:")};
}

class seConnectionPointC;

// What firing an event into the sinks of a connection point gave.
struct seFireResultS {
    int sinks = 0;
    std::vector<HRESULT> results;
    // Every sink answered a success code or E_NOTIMPL (a normal answer).
    bool ok() const;
    // "2 sinks: S_OK, E_NOTIMPL" or "no sink".
    std::wstring text() const;
};

class seObjectC : public IDispatch, public IConnectionPointContainer {
public:
    explicit seObjectC(const seClassS& cls);
    virtual ~seObjectC();
    seObjectC(const seObjectC&) = delete;
    seObjectC& operator=(const seObjectC&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argError) override;
    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** out) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

    const seClassS& classInfo() const { return cls_; }
    // The name of the instance in the journal.
    virtual std::wstring label() const { return cls_.name; }
    IDispatch* dispatch() { return static_cast<IDispatch*>(this); }

    // The stand-in object behind an interface pointer, or null (no reference
    // is added: valid while the caller holds the pointer).
    static seObjectC* fromUnknown(IUnknown* unknown);

    // The sinks connected for an event interface.
    size_t sinkCount(REFIID iid) const;
    // The sinks of every connection point.
    std::vector<seComPtrT<IUnknown>> allSinks() const;

    // Fires an event into every sink connected for the interface I (in the
    // order they were connected), recording each call. call(I*) makes the call
    // and returns the sink's HRESULT. The object and the sinks stay alive while
    // the sinks run, also when a sink disconnects itself.
    template <class I, class F>
    seFireResultS fire(REFIID iid, const wchar_t* eventName, const std::vector<seArgS>& args, F&& call);

protected:
    // Custom interfaces of a derived class (with a reference added), or null.
    virtual void* queryCustom(REFIID iid) { return nullptr; }
    void addConnectionPoint(REFIID iid, const wchar_t* interfaceName);
    seConnectionPointC* connectionPoint(REFIID iid) const;

private:
    bool refusesOwnInterface() const;
    size_t beginEvent(const wchar_t* eventName, const std::vector<seArgS>& args);
    std::vector<seComPtrT<IUnknown>> sinksOf(REFIID iid) const;

    const seClassS& cls_;
    LONG refs_ = 1;
    std::vector<seComPtrT<seConnectionPointC>> points_;
};

// A call of a custom interface method of a stand-in object: recorded like a
// dispatch call and subject to injected failures.
class seVtableCallC {
public:
    seVtableCallC(seObjectC& object, const wchar_t* member, int position, std::vector<seArgS> args);
    ~seVtableCallC();
    // A failure was set up for this member: answer with it.
    bool injected() const { return injected_; }
    const seFailureS& failure() const { return failure_; }
    // Records the result and returns it.
    HRESULT done(HRESULT hr, const std::wstring& resultValue = {});

private:
    size_t index_;
    bool finished_ = false;
    bool injected_ = false;
    seFailureS failure_;
};

// A new object of class T with one reference held by the result.
template <class T, class... A>
seComPtrT<T> makeObject(A&&... args) {
    return seComPtrT<T>::adopt(new T(std::forward<A>(args)...));
}

// variantText, with stand-in objects shown by their label.
std::wstring describeVariant(const VARIANT& v);
seArgS describeArg(const VARIANT& v);

class seConnectionPointC final : public IConnectionPoint {
public:
    seConnectionPointC(seObjectC* owner, REFIID iid, const wchar_t* interfaceName);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** out) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** out) override;

    const GUID& iid() const { return iid_; }
    const std::wstring& interfaceName() const { return name_; }
    // The connected sinks, each as the event interface.
    std::vector<seComPtrT<IUnknown>> sinks() const;
    size_t count() const { return sinks_.size(); }
    // The owner goes away: the point answers no more calls for it.
    void detach() { owner_ = nullptr; }

private:
    struct sinkS {
        DWORD cookie;
        seComPtrT<IUnknown> sink;
    };
    LONG refs_ = 1;
    seObjectC* owner_;
    GUID iid_;
    std::wstring name_;
    std::vector<sinkS> sinks_;
    DWORD nextCookie_ = 1;
};

template <class I, class F>
seFireResultS seObjectC::fire(REFIID iid, const wchar_t* eventName, const std::vector<seArgS>& args, F&& call) {
    seFireResultS r;
    seComPtrT<IDispatch> keep(dispatch());
    for (auto& sink : sinksOf(iid)) {
        size_t index = beginEvent(eventName, args);
        HRESULT hr = call(reinterpret_cast<I*>(sink.get()));
        seJournalC::instance().finish(index, hr);
        ++r.sinks;
        r.results.push_back(hr);
    }
    return r;
}

}  // namespace sestandin
