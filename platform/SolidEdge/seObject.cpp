/*
 * Runs dispatch objects whose members come from a class table (seClassS): each IDispatch call is
 * found by id, checked against the member's parsed declaration, written to the journal, and then
 * either answered by a failure the journal has set up or handed to the member's handler through an
 * seCallC. Type information for the same members is built on request by seTypeInfoC, and
 * declarations are parsed from short texts of type words by declare. Connection points keep the
 * sinks advised on an object so events can reach them. Every call, vtable call, event and advise
 * opens a journal entry first and finishes it with the result, so refused calls are recorded too.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include "seObject.h"

#include <mutex>

#include <new>

#include "seUnknown.h"

namespace sestandin {

namespace {

// Answered only by stand-in objects: hands out the seObjectC itself.
const GUID IID_seObjectSelf = {0x6CABD5AA, 0x767E, 0x4EAE, {0xB5, 0xBE, 0x8C, 0xB3, 0x56, 0xAC, 0x6C, 0x51}};

// --- Type information built from a member table ------------------------------

class seTypeInfoC final : public seUnknownT<seTypeInfoC, ITypeInfo, IID_ITypeInfo> {
public:
    // One entry per member per call form it allows, in member order and then method, get, put,
    // putref; a member that can be read and written gives two entries with the same id.
    explicit seTypeInfoC(const seClassS& cls) : cls_(cls) {
        for (const auto& m : cls.members)
            for (WORD kind : {seMethod, seGet, sePut, WORD(DISPATCH_PROPERTYPUTREF)})
                if (m.kinds & kind) funcs_.push_back({&m, kind});
    }

    // The TYPEATTR is made with new, so it must come back through ReleaseTypeAttr, which deletes
    // it.
    HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** out) override {
        if (!out) return E_POINTER;
        auto* attr = new (std::nothrow) TYPEATTR();
        if (!attr) return E_OUTOFMEMORY;
        attr->guid = cls_.iid;
        attr->lcid = 0;
        attr->memidConstructor = MEMBERID_NIL;
        attr->memidDestructor = MEMBERID_NIL;
        attr->cbSizeInstance = sizeof(void*);
        attr->typekind = TKIND_DISPATCH;
        attr->cFuncs = WORD(funcs_.size());
        attr->cVars = 0;
        attr->cImplTypes = 0;
        // IUnknown's three methods plus IDispatch's four.
        attr->cbSizeVft = WORD(7 * sizeof(void*));
        attr->cbAlignment = WORD(sizeof(void*));
        attr->wTypeFlags = TYPEFLAG_FDISPATCHABLE;
        attr->wMajorVerNum = 1;
        attr->wMinorVerNum = 0;
        *out = attr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    // The index runs over funcs_, not members, so a property with get and put answers at two
    // indexes; the result is freed by ReleaseFuncDesc.
    HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index >= funcs_.size()) return TYPE_E_ELEMENTNOTFOUND;
        auto* desc = new (std::nothrow) FUNCDESC();
        if (!desc) return E_OUTOFMEMORY;
        desc->memid = funcs_[index].member->id;
        desc->funckind = FUNC_DISPATCH;
        desc->invkind = INVOKEKIND(funcs_[index].kind);
        desc->callconv = CC_STDCALL;
        // No fixed parameters are described, whatever the member's declaration says.
        desc->cParams = 0;
        desc->cParamsOpt = -1;  // any number of arguments
        desc->elemdescFunc.tdesc.vt = VT_VARIANT;
        *out = desc;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVarDesc(UINT, VARDESC** out) override {
        if (out) *out = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    // Only the member's own name is given, never parameter names; with no room (max 0 or names
    // null) the count stays 0 and the call still succeeds.
    HRESULT STDMETHODCALLTYPE GetNames(MEMBERID id, BSTR* names, UINT max, UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        const seMemberS* m = cls_.byId(id);
        if (!m) return TYPE_E_ELEMENTNOTFOUND;
        if (max >= 1 && names) {
            // The caller owns the BSTR and must free it.
            names[0] = SysAllocString(m->name.c_str());
            *count = 1;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT, HREFTYPE* out) override {
        if (out) *out = 0;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT, INT* out) override {
        if (out) *out = 0;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    // Only the first name is looked up; any further names are argument names, which are not known,
    // so ids[0] is still set but the call fails with DISP_E_UNKNOWNNAME.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
        if (!names || !ids) return E_POINTER;
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) ids[i] = MEMBERID_NIL;
        const seMemberS* m = count && names[0] ? cls_.byName(names[0]) : nullptr;
        if (!m) return DISP_E_UNKNOWNNAME;
        ids[0] = m->id;
        if (count > 1) hr = DISP_E_UNKNOWNNAME;
        return hr;
    }
    // The instance is taken to be an IDispatch, so the call goes through that object's own Invoke
    // with its checks and journal entry.
    HRESULT STDMETHODCALLTYPE Invoke(PVOID instance, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argError) override {
        if (!instance) return E_INVALIDARG;
        auto* dispatch = static_cast<IDispatch*>(instance);
        return dispatch->Invoke(id, IID_NULL, 0, flags, params, result, exception, argError);
    }
    HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* helpContext,
                                               BSTR* helpFile) override {
        if (doc) *doc = nullptr;
        if (helpContext) *helpContext = 0;
        if (helpFile) *helpFile = nullptr;
        // MEMBERID_NIL asks about the type itself, which is named after the class.
        if (id == MEMBERID_NIL) {
            if (name) *name = SysAllocString(cls_.name.c_str());
            return S_OK;
        }
        const seMemberS* m = cls_.byId(id);
        if (!m) return TYPE_E_ELEMENTNOTFOUND;
        if (name) *name = SysAllocString(m->name.c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID, INVOKEKIND, BSTR* dll, BSTR* name, WORD* ordinal) override {
        if (dll) *dll = nullptr;
        if (name) *name = nullptr;
        if (ordinal) *ordinal = 0;
        return TYPE_E_BADMODULEKIND;
    }
    HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE, ITypeInfo** out) override {
        if (out) *out = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID, INVOKEKIND, PVOID* out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, PVOID* out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMops(MEMBERID, BSTR* out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** lib, UINT* index) override {
        if (lib) *lib = nullptr;
        if (index) *index = 0;
        return E_NOTIMPL;
    }
    // Only descriptions from this type info may be passed here, since these deletes pair with the
    // news above.
    void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }
    void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC* desc) override { delete desc; }
    // GetVarDesc never hands one out, so there is nothing to free.
    void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC*) override {}

private:
    // One callable form of a member: the member and one of its kind flags.
    struct funcS {
        const seMemberS* member;
        WORD kind;
    };
    // Held by reference, and funcs_ points into cls.members, so the class table must outlive this
    // object and its member list must not change meanwhile.
    const seClassS& cls_;
    std::vector<funcS> funcs_;
};

}  // namespace

// Only ids in more are compared with ids in first; the result keeps first's members in front, in
// order.
std::vector<seMemberS> joinMembers(std::vector<seMemberS> first, std::vector<seMemberS> more) {
    // Members from different files must not share an id: a call finds the
    // first member of its id, so the later one could never be reached.
    for (const auto& m : more)
        for (const auto& f : first)
            if (f.id == m.id) {
                std::fwprintf(stderr, L"stand-in: members %ls and %ls share the id %ld\n", f.name.c_str(), m.name.c_str(),
                              long(m.id));
                // A clash ends the process when the tables are joined rather than letting calls
                // reach the wrong member later.
                std::abort();
            }
    for (auto& m : more) first.push_back(std::move(m));
    return first;
}

// --- Declarations -------------------------------------------------------------------

namespace {

// A type word of a declaration and the VARTYPE it stands for.
struct typeWordS {
    const wchar_t* word;
    VARTYPE vt;
};
// "arr" is an array of any element type: its element part VT_EMPTY is read as "any" by takeByValue
// and paramText.
const typeWordS typeWords[] = {
    {L"var", VT_VARIANT}, {L"i2", VT_I2}, {L"i4", VT_I4}, {L"r4", VT_R4}, {L"r8", VT_R8}, {L"bool", VT_BOOL},
    {L"bstr", VT_BSTR}, {L"disp", VT_DISPATCH}, {L"arr", VT_ARRAY | VT_EMPTY}, {L"r8[]", VT_ARRAY | VT_R8},
    {L"i4[]", VT_ARRAY | VT_I4}, {L"var[]", VT_ARRAY | VT_VARIANT}, {L"disp[]", VT_ARRAY | VT_DISPATCH},
    {L"bstr[]", VT_ARRAY | VT_BSTR},
};

// A malformed declaration stops the process, so it shows when the table is built rather than on a
// call.
[[noreturn]] void badDeclaration(const wchar_t* text, const std::wstring& word) {
    std::fwprintf(stderr, L"stand-in: the declaration \"%ls\" holds \"%ls\", which is no parameter\n", text,
                  word.c_str());
    std::abort();
}

// A leading & marks by reference and a trailing ? optional, taken in that order: "&i4?" becomes
// VT_BYREF | VT_I4, optional, while "?i4" is no known word and aborts.
seParamS paramOf(const wchar_t* text, std::wstring word) {
    seParamS p;
    bool byRef = !word.empty() && word.front() == L'&';
    if (byRef) word.erase(0, 1);
    p.optional = !word.empty() && word.back() == L'?';
    if (p.optional) word.pop_back();
    for (const auto& t : typeWords)
        if (word == t.word) {
            p.vt = VARTYPE(t.vt | (byRef ? VT_BYREF : 0));
            return p;
        }
    badDeclaration(text, word);
}

// A by-value argument as its parameter takes it: converted as Automation
// converts (a by-reference argument followed), an array only into an array
// of its element type. False when it does not convert.
bool takeByValue(const VARIANT& in, VARTYPE vt, VARIANT& out) {
    // out is set to empty first, so the caller can clear it even when the conversion fails.
    VariantInit(&out);
    VARIANT* given = const_cast<VARIANT*>(&in);
    // A variant parameter takes any value, copied with a by-reference argument followed.
    if (vt == VT_VARIANT) return SUCCEEDED(VariantCopyInd(&out, given));
    if (vt & VT_ARRAY) {
        // The type actually held, after a by-reference argument is followed, without the reference
        // flag.
        VARTYPE has = V_VT(&derefVariant(in)) & ~VT_BYREF;
        if (!(has & VT_ARRAY)) return false;
        // Element types must match exactly unless the declaration is "arr": an i4 array given for
        // "r8[]" is refused, not converted.
        if ((vt & VT_TYPEMASK) != VT_EMPTY && (has & VT_TYPEMASK) != (vt & VT_TYPEMASK)) return false;
        return SUCCEEDED(VariantCopyInd(&out, given));
    }
    // Scalars convert as Automation converts them, so an i2 holding 2 given for "r8" arrives as an
    // r8 holding 2.0.
    return SUCCEEDED(VariantChangeType(&out, given, 0, vt));
}

// The type a parameter declares, as the journal names it.
std::wstring paramText(const seParamS& p) {
    VARTYPE vt = p.vt;
    // "arr" has no element type for vtName to name, so it gets its own text.
    if ((vt & VT_ARRAY) && (vt & VT_TYPEMASK) == VT_EMPTY) return (vt & VT_BYREF) ? L"an array by reference" : L"an array";
    return vtName(vt);
}

}  // namespace

// A declaration is "unconfirmed:" at most once at the very start, then parameter words separated
// by spaces or commas, then optionally "=" and one word for a property put's value; "r8, &i4? =
// bstr" gives an r8, an optional by-reference i4 and a bstr value.
seDeclS declare(const wchar_t* text) {
    seDeclS d;
    d.declared = true;
    bool value = false;
    std::wstring word;
    // Adds the word read so far as a parameter or, after "=", as the value; a second word after
    // "=" aborts.
    auto flush = [&]() {
        if (word.empty()) return;
        if (value) {
            if (d.valueDeclared) badDeclaration(text, word);
            d.value = paramOf(text, word);
            d.valueDeclared = true;
        } else {
            d.params.push_back(paramOf(text, word));
        }
        word.clear();
    };
    // A null text reads as empty: a declared member with no parameters, which accepts no
    // arguments.
    const wchar_t* c = text ? text : L"";
    static const wchar_t unconfirmed[] = L"unconfirmed:";
    // The prefix counts only at the first character; with a space before it, it would be read as a
    // word and abort.
    if (std::wcsncmp(c, unconfirmed, std::size(unconfirmed) - 1) == 0) {
        d.confirmed = false;
        c += std::size(unconfirmed) - 1;
    }
    for (; *c; ++c) {
        if (*c == L' ' || *c == L',') {
            flush();
        } else if (*c == L'=') {
            flush();
            // A second "=" aborts.
            if (value) badDeclaration(text, L"=");
            value = true;
        } else {
            word += *c;
        }
    }
    flush();
    // An "=" with no word after it aborts.
    if (value && !d.valueDeclared) badDeclaration(text, L"=");
    return d;
}

// --- seCallC -------------------------------------------------------------------

bool seCallC::has(size_t i) const { return i < args.size() && !isMissing(*args[i]); }

// No bounds check and no test for a missing argument: callers check with has first.
const VARIANT& seCallC::arg(size_t i) const { return derefVariant(*args[i]); }

// Only an argument passed as a reference to a VARIANT gives a target to write back into; a typed
// reference such as VT_BYREF | VT_I4 gives null.
VARIANT* seCallC::refTarget(size_t i) const {
    if (i >= args.size()) return nullptr;
    VARIANT* v = args[i];
    if (V_VT(v) == (VT_BYREF | VT_VARIANT)) return V_VARIANTREF(v);
    return nullptr;
}

// Both bounds are inclusive: needArgs(1, 2) accepts one or two arguments.
HRESULT seCallC::needArgs(size_t min, size_t max) const {
    return args.size() < min || args.size() > max ? DISP_E_BADPARAMCOUNT : S_OK;
}

// An index past the arguments gives DISP_E_PARAMNOTFOUND; otherwise variantToLong decides.
HRESULT seCallC::longArg(size_t i, long& out) const {
    if (i >= args.size()) return DISP_E_PARAMNOTFOUND;
    return variantToLong(*args[i], out);
}
// A number that is not finite is refused as the document's file refuses
// it: nothing a call keeps could be read again.
HRESULT seCallC::doubleArg(size_t i, double& out) const {
    if (i >= args.size()) return DISP_E_PARAMNOTFOUND;
    HRESULT hr = variantToDouble(*args[i], out);
    // A conversion error passes through unchanged; a converted NaN or infinity becomes
    // E_INVALIDARG.
    return SUCCEEDED(hr) && !std::isfinite(out) ? E_INVALIDARG : hr;
}
HRESULT seCallC::boolArg(size_t i, bool& out) const {
    if (i >= args.size()) return DISP_E_PARAMNOTFOUND;
    return variantToBool(*args[i], out);
}
HRESULT seCallC::stringArg(size_t i, std::wstring& out) const {
    if (i >= args.size()) return DISP_E_PARAMNOTFOUND;
    return variantToString(*args[i], out);
}
// value is the right-hand side of a property put; for a get or a method it is null and these give
// DISP_E_PARAMNOTFOUND.
HRESULT seCallC::longValue(long& out) const { return value ? variantToLong(*value, out) : DISP_E_PARAMNOTFOUND; }
HRESULT seCallC::doubleValue(double& out) const {
    if (!value) return DISP_E_PARAMNOTFOUND;
    HRESULT hr = variantToDouble(*value, out);
    // Same rule as doubleArg: a number that is not finite is refused.
    return SUCCEEDED(hr) && !std::isfinite(out) ? E_INVALIDARG : hr;
}
HRESULT seCallC::boolValue(bool& out) const { return value ? variantToBool(*value, out) : DISP_E_PARAMNOTFOUND; }
HRESULT seCallC::stringValue(std::wstring& out) const {
    return value ? variantToString(*value, out) : DISP_E_PARAMNOTFOUND;
}

void seCallC::returnLong(long v) {
    // Each return clears result first, so an earlier return value is freed and the last call wins.
    VariantClear(result);
    V_VT(result) = VT_I4;
    V_I4(result) = v;
}
void seCallC::returnDouble(double v) {
    VariantClear(result);
    V_VT(result) = VT_R8;
    V_R8(result) = v;
}
void seCallC::returnBool(bool v) {
    VariantClear(result);
    V_VT(result) = VT_BOOL;
    V_BOOL(result) = v ? VARIANT_TRUE : VARIANT_FALSE;
}
void seCallC::returnString(const std::wstring& v) {
    VariantClear(result);
    V_VT(result) = VT_BSTR;
    // The length is passed, so embedded nulls are kept.
    V_BSTR(result) = SysAllocStringLen(v.data(), UINT(v.size()));
}
void seCallC::returnObject(IDispatch* object) {
    VariantClear(result);
    V_VT(result) = VT_DISPATCH;
    V_DISPATCH(result) = object;
    // result holds its own reference, released when the variant is cleared.
    if (object) object->AddRef();
}
void seCallC::returnVariant(const VARIANT& v) {
    VariantClear(result);
    // A deep copy: v stays with the caller.
    VariantCopy(result, const_cast<VARIANT*>(&v));
}

// Returns hr, so a handler can write return call.refuse(hr, reason); Invoke turns the reason into
// an error description only if hr fails.
HRESULT seCallC::refuse(HRESULT hr, std::wstring reason) {
    refusal_ = std::move(reason);
    return hr;
}

// --- seClassS --------------------------------------------------------------------

const seMemberS* seClassS::byId(DISPID id) const {
    // Linear scan, first match wins: this is why joinMembers refuses shared ids.
    for (const auto& m : members)
        if (m.id == id) return &m;
    return nullptr;
}

const seMemberS* seClassS::byName(const std::wstring& name) const {
    // Also first match wins, compared through equalsNoCase.
    for (const auto& m : members)
        if (equalsNoCase(m.name, name)) return &m;
    return nullptr;
}

// --- seFireResultS ------------------------------------------------------------------

bool seFireResultS::ok() const {
    // E_NOTIMPL from a sink still counts as delivered; with no results the fire counts as ok.
    for (HRESULT hr : results)
        if (FAILED(hr) && hr != E_NOTIMPL) return false;
    return true;
}

std::wstring seFireResultS::text() const {
    // With two sinks the text is "2 sinks: " and each result's text joined by ", ".
    if (sinks == 0) return L"no sink";
    std::wstring t = std::to_wstring(sinks) + (sinks == 1 ? L" sink: " : L" sinks: ");
    for (size_t i = 0; i < results.size(); ++i) {
        if (i) t += L", ";
        t += hresultText(results[i]);
    }
    return t;
}

// --- seObjectC -----------------------------------------------------------------------

seObjectC::seObjectC(const seClassS& cls) : cls_(cls) {}

seObjectC::~seObjectC() {
    // Connection points can outlive this object through references callers hold, so each is
    // detached from it first.
    for (auto& p : points_) p->detach();
}

// Only objects of this class answer IID_seObjectSelf; the reference QueryInterface added is
// dropped at once, so the pointer is borrowed and stays valid only while the caller's own
// reference keeps the object alive.
seObjectC* seObjectC::fromUnknown(IUnknown* unknown) {
    if (!unknown) return nullptr;
    seObjectC* self = nullptr;
    if (FAILED(unknown->QueryInterface(IID_seObjectSelf, reinterpret_cast<void**>(&self))) || !self) return nullptr;
    self->Release();
    return self;
}

// A failure of the member "QueryInterface" set up for the class makes the
// object refuse its own interface id (as an object of another kind would).
bool seObjectC::refusesOwnInterface() const {
    // Asks the journal for a failure set up under the class name and "QueryInterface".
    seFailureS failure;
    return seJournalC::instance().takeFailure(cls_.name, L"QueryInterface", failure);
}

// The order matters: the private self id comes first, the class's own id may be refused, IUnknown,
// IDispatch and the own id answer as IDispatch, the connection point container only when points
// exist, then any extra ids the class lists, and last queryCustom.
HRESULT seObjectC::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_seObjectSelf)) {
        *out = this;
    } else if (IsEqualIID(iid, cls_.iid) && !IsEqualIID(iid, GUID_NULL) && refusesOwnInterface()) {
        // The refusal check is skipped for GUID_NULL, so a class without its own id never consumes
        // a QueryInterface failure this way.
        return E_NOINTERFACE;
    } else if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, cls_.iid)) {
        *out = static_cast<IDispatch*>(this);
    } else if (IsEqualIID(iid, IID_IConnectionPointContainer) && !points_.empty()) {
        *out = static_cast<IConnectionPointContainer*>(this);
    } else {
        for (const auto& also : cls_.alsoAnswers)
            if (IsEqualIID(iid, also)) *out = static_cast<IDispatch*>(this);
        if (!*out) {
            // queryCustom adds the reference itself.
            *out = queryCustom(iid);
            return *out ? S_OK : E_NOINTERFACE;
        }
    }
    // One reference for every branch above; queryCustom's branch returned before this.
    AddRef();
    return S_OK;
}

ULONG seObjectC::AddRef() { return ULONG(InterlockedIncrement(&refs_)); }

ULONG seObjectC::Release() {
    LONG n = InterlockedDecrement(&refs_);
    // n comes from the decrement itself, so nothing of the deleted object is read afterwards.
    if (n == 0) delete this;
    return ULONG(n);
}

HRESULT seObjectC::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT seObjectC::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    *info = new (std::nothrow) seTypeInfoC(cls_);
    return *info ? S_OK : E_OUTOFMEMORY;
}

HRESULT seObjectC::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    // Unlike the type info's lookup, zero names is refused outright.
    if (!names || !ids || count == 0) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    const seMemberS* m = names[0] ? cls_.byName(names[0]) : nullptr;
    if (!m) {
        // An unknown name is journaled as a failed lookup, since no Invoke entry will follow for
        // it.
        seJournalEntryS e;
        e.objectClass = cls_.name;
        e.object = label();
        e.member = names[0] ? names[0] : L"";
        e.kind = seCallKindE::lookup;
        e.result = DISP_E_UNKNOWNNAME;
        seJournalC::instance().record(std::move(e));
        return DISP_E_UNKNOWNNAME;
    }
    ids[0] = m->id;
    // Named arguments are not supported: their names are unknown.
    return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

namespace {

// A failure's description as EXCEPINFO and as the thread's error info.
HRESULT describedFailure(const seFailureS& failure, const std::wstring& source, EXCEPINFO* exception) {
    // The description is set as the thread's error info in any case; EXCEPINFO is filled only when
    // the caller passed one.
    ICreateErrorInfo* create = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&create)) && create) {
        create->SetDescription(const_cast<LPOLESTR>(failure.description.c_str()));
        create->SetSource(const_cast<LPOLESTR>(source.c_str()));
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))) && info) {
            SetErrorInfo(0, info);
            info->Release();
        }
        create->Release();
    }
    // Without EXCEPINFO the failure's own code is returned.
    if (!exception) return failure.hr;
    *exception = EXCEPINFO{};
    exception->bstrDescription = SysAllocString(failure.description.c_str());
    exception->bstrSource = SysAllocString(source.c_str());
    exception->scode = failure.hr;
    return DISP_E_EXCEPTION;
}

// A member with the method flag counts as a method even if it is also a property.
const wchar_t* memberKindText(WORD kinds) { return (kinds & DISPATCH_METHOD) ? L"a method" : L"a property"; }

// The by-value arguments a declared member takes, converted for its handler;
// cleared when the call ends.
class takenArgsC {
public:
    // Room for every parameter plus the value, so emplace_back never reallocates: call.args keeps
    // pointers into taken_, and a move would leave them dangling.
    explicit takenArgsC(size_t count) { taken_.reserve(count + 1); }
    ~takenArgsC() {
        // Converted copies live until Invoke returns; a handler must not keep pointers to its
        // arguments after the call.
        for (auto& v : taken_) VariantClear(&v);
    }
    takenArgsC(const takenArgsC&) = delete;
    takenArgsC& operator=(const takenArgsC&) = delete;
    // The argument taken as the parameter: the given one by reference, a
    // converted copy by value; null when it does not fit.
    VARIANT* take(VARIANT* given, const seParamS& p) {
        // A by-reference parameter needs the exact VARTYPE and gets the caller's own variant, so
        // writes by the handler reach the caller.
        if (p.vt & VT_BYREF) return V_VT(given) == p.vt ? given : nullptr;
        taken_.emplace_back();
        return takeByValue(*given, p.vt, taken_.back()) ? &taken_.back() : nullptr;
    }

private:
    std::vector<VARIANT> taken_;
};

// The call against its member's declaration, as a type library's dispatcher
// checks it: too many arguments or a required one left off
// DISP_E_BADPARAMCOUNT, a required one passed as missing
// DISP_E_PARAMNOTOPTIONAL, a by-reference argument of another type (or a
// by-value one where a reference is declared) or a value that does not
// convert DISP_E_TYPEMISMATCH. The arguments the handler sees are the
// converted ones. what says what was off, argError the argument's position
// in DISPPARAMS.
HRESULT checkDeclared(const seMemberS& m, seCallC& call, UINT cArgs, takenArgsC& taken, std::wstring& what,
                      UINT& argError) {
    const seDeclS& d = m.decl;
    // Too many arguments is checked before any argument is converted.
    if (call.args.size() > d.params.size()) {
        what = L"DISP_E_BADPARAMCOUNT: " + std::to_wstring(call.args.size()) + L" arguments where " +
               std::to_wstring(d.params.size()) + L" are declared";
        return DISP_E_BADPARAMCOUNT;
    }
    for (size_t i = 0; i < d.params.size(); ++i) {
        const seParamS& p = d.params[i];
        std::wstring at = L" at argument " + std::to_wstring(i + 1);
        // Trailing optional parameters may be left off; a required one may not.
        if (i >= call.args.size()) {
            if (p.optional) continue;
            what = L"DISP_E_BADPARAMCOUNT: argument " + std::to_wstring(i + 1) + L" left off";
            return DISP_E_BADPARAMCOUNT;
        }
        // DISPPARAMS holds arguments in reverse, so argument i sits at cArgs - 1 - i: with cArgs
        // 3, the first argument is position 2.
        argError = cArgs - 1 - UINT(i);
        // A missing optional argument stays as given, unconverted, for has to see.
        if (isMissing(*call.args[i])) {
            if (p.optional) continue;
            what = L"DISP_E_PARAMNOTOPTIONAL" + at;
            return DISP_E_PARAMNOTOPTIONAL;
        }
        VARIANT* a = taken.take(call.args[i], p);
        if (!a) {
            what = L"DISP_E_TYPEMISMATCH" + at + L": " + vtName(V_VT(call.args[i])) + L" where " + paramText(p) +
                   L" is declared";
            return DISP_E_TYPEMISMATCH;
        }
        // From here the handler sees the converted copy, not the caller's variant.
        call.args[i] = a;
    }
    // A put value is checked only when the declaration has "="; otherwise it passes as given.
    if (call.value && d.valueDeclared) {
        // The put value is rgvarg[0].
        argError = 0;
        VARIANT* a = taken.take(call.value, d.value);
        if (!a) {
            what = L"DISP_E_TYPEMISMATCH at the value: " + vtName(V_VT(call.value)) + L" where " + paramText(d.value) +
                   L" is declared";
            return DISP_E_TYPEMISMATCH;
        }
        call.value = a;
    }
    return S_OK;
}

// An undeclared member takes nothing by reference: a call that passes a
// reference is off its declaration (it still runs, as a by-value argument).
bool passesReference(const seCallC& call) {
    // Any reference flag on an argument or the value counts.
    for (const VARIANT* a : call.args)
        if (V_VT(a) & VT_BYREF) return true;
    return call.value && (V_VT(call.value) & VT_BYREF);
}

}  // namespace

HRESULT seObjectC::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                          UINT* argError) {
    // A call with no DISPPARAMS is treated as one with no arguments.
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    // These malformed calls are refused before a journal entry is opened, so they are not
    // journaled.
    if (params->cArgs && !params->rgvarg) return E_INVALIDARG;
    if (params->cNamedArgs > params->cArgs || (params->cNamedArgs && !params->rgdispidNamedArgs)) return E_INVALIDARG;
    // Holds a reference for the whole call, so a handler that drops the last outside reference
    // cannot delete the object under Invoke.
    seComPtrT<IDispatch> keep(dispatch());
    auto& journal = seJournalC::instance();

    const seMemberS* m = cls_.byId(id);
    seCallC call;
    // Put flags take precedence over method and get.
    WORD putFlags = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    if (putFlags) call.kind = (flags & DISPATCH_PROPERTYPUT) ? DISPATCH_PROPERTYPUT : DISPATCH_PROPERTYPUTREF;
    else call.kind = (flags & DISPATCH_METHOD) ? DISPATCH_METHOD : DISPATCH_PROPERTYGET;
    // A caller that allows both a method and a property read gets what the member is.
    if (!putFlags && m && (flags & DISPATCH_METHOD) && (flags & DISPATCH_PROPERTYGET))
        call.kind = (m->kinds & DISPATCH_METHOD) ? DISPATCH_METHOD : DISPATCH_PROPERTYGET;

    seJournalEntryS e;
    e.objectClass = cls_.name;
    e.object = label();
    // An unknown id is journaled as "#" and the number, such as "#42".
    e.member = m ? m->name : L"#" + std::to_wstring(id);
    e.dispId = id;
    e.kind = callKindOfFlags(call.kind);
    e.undeclared = m && !m->decl.declared;

    UINT named = params->cNamedArgs;
    UINT positional = params->cArgs - named;
    // Positional arguments are reversed into call order and the named ones at the low end are left
    // out: with cArgs 3 and one named, args are rgvarg[2] then rgvarg[1].
    for (UINT i = 0; i < positional; ++i) call.args.push_back(&params->rgvarg[params->cArgs - 1 - i]);
    HRESULT shapeError = S_OK;
    if (putFlags) {
        // A put must carry exactly one named argument, DISPID_PROPERTYPUT, which is its value.
        if (named != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) shapeError = DISP_E_PARAMNOTOPTIONAL;
        else call.value = &params->rgvarg[0];
    } else if (named) {
        shapeError = DISP_E_NONAMEDARGS;
    }
    for (VARIANT* a : call.args) e.args.push_back(describeArg(*a));
    if (call.value) e.args.push_back(describeArg(*call.value));
    // The entry opens before any check, so every refusal below is journaled against it.
    size_t index = journal.begin(std::move(e));

    if (!m) {
        journal.finish(index, DISP_E_MEMBERNOTFOUND);
        return DISP_E_MEMBERNOTFOUND;
    }
    if (FAILED(shapeError)) {
        journal.offDeclaration(index, hresultText(shapeError) + L": named arguments");
        journal.finish(index, shapeError);
        return shapeError;
    }
    // A call form the member lacks, such as a put on a read-only property, is refused as if the
    // member did not exist.
    if (!(m->kinds & call.kind)) {
        journal.offDeclaration(index, std::wstring(L"DISP_E_MEMBERNOTFOUND: ") + callKindName(callKindOfFlags(call.kind)) + L" of " +
                                          memberKindText(m->kinds));
        journal.finish(index, DISP_E_MEMBERNOTFOUND);
        return DISP_E_MEMBERNOTFOUND;
    }
    // Lives until Invoke returns, keeping converted arguments valid for the handler.
    takenArgsC taken(m->decl.params.size());
    if (m->decl.declared) {
        std::wstring what;
        UINT position = 0;
        HRESULT hr = checkDeclared(*m, call, params->cArgs, taken, what, position);
        if (FAILED(hr)) {
            if (argError) *argError = position;
            journal.offDeclaration(index, what);
            journal.finish(index, hr);
            return hr;
        }
    } else if (passesReference(call)) {
        // Recorded as off the declaration, but the call still runs.
        journal.offDeclaration(index, L"by reference to a member that declares no argument");
    }

    VARIANT local;
    VariantInit(&local);
    // A local result stands in when the caller wants none, so handlers always have somewhere to
    // write.
    call.result = result ? result : &local;
    VariantInit(call.result);

    seFailureS failure;
    // A failure set up for this class and member answers the call and the handler never runs.
    if (journal.takeFailure(cls_.name, m->name, failure)) {
        HRESULT hr = S_OK;
        // The journal entry is finished first, since the exception leaves Invoke.
        if (failure.mode == seFailureS::modeE::raise) {
            journal.finish(index, E_OUTOFMEMORY, L"", true);
            VariantClear(&local);
            throw std::bad_alloc();
        }
        if (failure.mode == seFailureS::modeE::hresult) {
            // Without a description the failure's own code is returned with no error info set.
            hr = failure.description.empty() ? failure.hr : describedFailure(failure, cls_.name, exception);
        } else if (failure.mode == seFailureS::modeE::nullObject) {
            call.returnObject(nullptr);
        } else {
            call.returnVariant(failure.value.ref());
        }
        // Successful calls other than a plain put record what they returned.
        std::wstring text = SUCCEEDED(hr) && call.kind != DISPATCH_PROPERTYPUT ? describeVariant(*call.result) : L"";
        journal.finish(index, hr, text, true);
        VariantClear(&local);
        return hr;
    }

    HRESULT hr;
    try {
        // Exceptions do not leave Invoke: out of memory becomes E_OUTOFMEMORY, anything else
        // E_FAIL.
        hr = m->handler(*this, call);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (...) {
        hr = E_FAIL;
    }
    // A failed call returns nothing, whatever the handler wrote.
    if (FAILED(hr)) VariantClear(call.result);
    if (FAILED(hr) && !call.refusal().empty()) {
        seFailureS refusal;
        refusal.hr = hr;
        // For example "Class.Member: " followed by the handler's reason.
        refusal.description = cls_.name + L"." + m->name + L": " + call.refusal();
        hr = describedFailure(refusal, cls_.name, exception);
    }
    std::wstring text;
    if (SUCCEEDED(hr) && V_VT(call.result) != VT_EMPTY) text = describeVariant(*call.result);
    // No argument is to blame once the handler has run.
    if (argError) *argError = 0;
    journal.finish(index, hr, text);
    // Only the local result is cleared; a result the caller passed stays with the caller.
    VariantClear(&local);
    return hr;
}

HRESULT seObjectC::EnumConnectionPoints(IEnumConnectionPoints** out) {
    if (out) *out = nullptr;
    // Callers must know the interface and use FindConnectionPoint.
    return E_NOTIMPL;
}

HRESULT seObjectC::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    seConnectionPointC* p = connectionPoint(iid);
    // An interface with no point gives CONNECT_E_NOCONNECTION.
    if (!p) return CONNECT_E_NOCONNECTION;
    p->AddRef();
    *out = p;
    return S_OK;
}

void seObjectC::addConnectionPoint(REFIID iid, const wchar_t* interfaceName) {
    // points_ owns the point's first reference; the point keeps the owner as a plain pointer, so
    // the two do not keep each other alive.
    points_.push_back(seComPtrT<seConnectionPointC>::adopt(new seConnectionPointC(this, iid, interfaceName)));
}

seConnectionPointC* seObjectC::connectionPoint(REFIID iid) const {
    for (const auto& p : points_)
        if (IsEqualIID(p->iid(), iid)) return p.get();
    return nullptr;
}

size_t seObjectC::sinkCount(REFIID iid) const {
    seConnectionPointC* p = connectionPoint(iid);
    // An interface with no point counts zero sinks.
    return p ? p->count() : 0;
}

std::vector<seComPtrT<IUnknown>> seObjectC::sinksOf(REFIID iid) const {
    seConnectionPointC* p = connectionPoint(iid);
    return p ? p->sinks() : std::vector<seComPtrT<IUnknown>>();
}

std::vector<seComPtrT<IUnknown>> seObjectC::allSinks() const {
    std::vector<seComPtrT<IUnknown>> all;
    for (const auto& p : points_)
        for (auto& sink : p->sinks()) all.push_back(sink);
    return all;
}

size_t seObjectC::beginEvent(const wchar_t* eventName, const std::vector<seArgS>& args) {
    seJournalEntryS e;
    e.objectClass = cls_.name;
    e.object = label();
    e.member = eventName;
    e.kind = seCallKindE::event;
    e.args = args;
    // The returned journal index is for the caller to finish once the event has been delivered.
    return seJournalC::instance().begin(std::move(e));
}

// --- seVtableCallC -------------------------------------------------------------------

seVtableCallC::seVtableCallC(seObjectC& object, const wchar_t* member, int position, std::vector<seArgS> args) {
    // The vtable position is journaled in the dispatch id's place.
    seJournalEntryS e;
    e.objectClass = object.classInfo().name;
    e.object = object.label();
    e.member = member;
    e.dispId = position;
    e.kind = seCallKindE::vtable;
    e.args = std::move(args);
    auto& journal = seJournalC::instance();
    index_ = journal.begin(std::move(e));
    // A failure set up for this member is taken once, here, and kept for the caller to act on.
    injected_ = journal.takeFailure(object.classInfo().name, member, failure_);
}

seVtableCallC::~seVtableCallC() {
    // A call left without done, by an early return or an exception, is journaled as E_UNEXPECTED.
    if (!finished_) seJournalC::instance().finish(index_, E_UNEXPECTED);
}

HRESULT seVtableCallC::done(HRESULT hr, const std::wstring& resultValue) {
    finished_ = true;
    // The entry is marked as injected when a set-up failure was taken.
    seJournalC::instance().finish(index_, hr, resultValue, injected_);
    return hr;
}

// --- Descriptions -----------------------------------------------------------------------

std::wstring describeVariant(const VARIANT& in) {
    // Objects of this class are described by their label, anything else by variantText.
    const VARIANT& v = derefVariant(in);
    VARTYPE vt = V_VT(&v) & ~VT_BYREF;
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
        IUnknown* unknown = nullptr;
        // A reference to an interface pointer may itself be null.
        if (V_VT(&v) & VT_BYREF) unknown = V_UNKNOWNREF(&v) ? *V_UNKNOWNREF(&v) : nullptr;
        else unknown = V_UNKNOWN(&v);
        if (seObjectC* o = seObjectC::fromUnknown(unknown)) return o->label();
    }
    return variantText(v);
}

seArgS describeArg(const VARIANT& v) {
    // The kind comes from seArgS::of, the text from describeVariant.
    seArgS a = seArgS::of(v);
    a.value = describeVariant(v);
    return a;
}

// --- seConnectionPointC -------------------------------------------------------------------

seConnectionPointC::seConnectionPointC(seObjectC* owner, REFIID iid, const wchar_t* interfaceName)
    : owner_(owner), iid_(iid), name_(interfaceName) {}

HRESULT seConnectionPointC::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    // Only IUnknown and IConnectionPoint are answered.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG seConnectionPointC::AddRef() { return ULONG(InterlockedIncrement(&refs_)); }

ULONG seConnectionPointC::Release() {
    LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return ULONG(n);
}

HRESULT seConnectionPointC::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = iid_;
    return S_OK;
}

HRESULT seConnectionPointC::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!owner_) return E_UNEXPECTED;
    // The owner answers IConnectionPointContainer because it has at least this point.
    return owner_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(out));
}

// Journaled as a connect entry naming the interface; a null sink or cookie gives E_POINTER, and a
// detached point E_UNEXPECTED.
HRESULT seConnectionPointC::Advise(IUnknown* sink, DWORD* cookie) {
    if (cookie) *cookie = 0;
    seJournalEntryS e;
    if (owner_) {
        e.objectClass = owner_->classInfo().name;
        e.object = owner_->label();
    }
    e.member = L"Advise";
    e.kind = seCallKindE::connect;
    e.args.push_back(seArgS::ofString(name_));
    auto& journal = seJournalC::instance();
    size_t index = journal.begin(std::move(e));
    HRESULT hr = S_OK;
    seFailureS failure;
    if (!sink || !cookie) {
        hr = E_POINTER;
    } else if (!owner_) {
        hr = E_UNEXPECTED;
    } else if (journal.takeFailure(owner_->classInfo().name, L"Advise", failure)) {
        // A set-up failure in hresult mode returns its code; any other mode refuses the
        // connection.
        hr = failure.mode == seFailureS::modeE::hresult ? failure.hr : CONNECT_E_CANNOTCONNECT;
    } else {
        seComPtrT<IUnknown> typed;
        // The sink must answer the point's interface, and that typed reference is the one kept.
        if (FAILED(sink->QueryInterface(iid_, reinterpret_cast<void**>(typed.put()))) || !typed) {
            hr = CONNECT_E_CANNOTCONNECT;
        } else {
            *cookie = nextCookie_++;
            sinks_.push_back({*cookie, typed});
        }
    }
    // On failure the text is empty; cookie is known to be non-null when the call succeeded.
    journal.finish(index, hr, SUCCEEDED(hr) ? L"cookie " + std::to_wstring(*cookie) : L"");
    return hr;
}

HRESULT seConnectionPointC::Unadvise(DWORD cookie) {
    seJournalEntryS e;
    if (owner_) {
        e.objectClass = owner_->classInfo().name;
        e.object = owner_->label();
    }
    e.member = L"Unadvise";
    e.kind = seCallKindE::connect;
    e.args.push_back(seArgS::ofString(name_));
    e.args.push_back(seArgS::ofLong(long(cookie)));
    auto& journal = seJournalC::instance();
    size_t index = journal.begin(std::move(e));
    // An unknown cookie, including one already unadvised, gives CONNECT_E_NOCONNECTION.
    HRESULT hr = CONNECT_E_NOCONNECTION;
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it)
        if (it->cookie == cookie) {
            // Released after the list is consistent: the sink's destructor may call back.
            seComPtrT<IUnknown> gone = std::move(it->sink);
            // erase invalidates it, so the loop ends here.
            sinks_.erase(it);
            hr = S_OK;
            journal.finish(index, hr);
            return hr;
        }
    journal.finish(index, hr);
    return hr;
}

HRESULT seConnectionPointC::EnumConnections(IEnumConnections** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

std::vector<seComPtrT<IUnknown>> seConnectionPointC::sinks() const {
    std::vector<seComPtrT<IUnknown>> r;
    // A copy with its own references, so sinks advised or unadvised while an event is delivered do
    // not disturb the caller's loop.
    for (const auto& s : sinks_) r.push_back(s.sink);
    return r;
}

}  // namespace sestandin
