// The variant service of the core library stand-in, and its script symbol
// references (class "MZSCR.Symbol").
//
// A handle is a pointer to a heap variant object. A value owns what it
// holds: strings and lists as copies made through their services, objects
// by a reference, native records as a copy of their bytes. A new value is
// built completely before it replaces the old one, and the old one is let go
// only after the variant holds the new one, so that releasing an object that
// reaches this variant again finds it in a sound state.
//
// Kind numbers (operation 51): 0 empty, 1 bool, 2 int, 3 double, 4 string,
// 5 list, 6 object, 7 native, 8 pointer, 9 64-bit integer.
#include "registries.h"
#include "services.h"

#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <cwchar>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace teskcore {

// The shape of a script symbol reference as its callers see it: the call by
// name of a dispatch object, then the value and the flag word. A reference
// parameter and a pointer pass the same way. External linkage, as the
// callers' objects of this shape are built in other modules.
struct symbolRefLikeI : dispatchLikeI {
    virtual unsigned getValue(mzVariantCellS* out) = 0;                                  // 4
    virtual unsigned getFlags(int* out) = 0;                                             // 5
};

namespace {

enum tcKind : int {
    kEmpty = 0,
    kBool = 1,
    kInt = 2,
    kDouble = 3,
    kString = 4,
    kList = 5,
    kObject = 6,
    kNative = 7,
    kPointer = 8,
    kInt64 = 9,
};

// The native types: the vector of three doubles is built in; modules
// register further ones by type name (registerNativeType), one ID per name,
// and their values are held by the registered size.
constexpr mzNativeTypeId kVectorTypeId = 0x4E560003u;
const wchar_t* const kVectorTypeName = L"vectorC3d<double>";
std::mutex nativeLock;
std::map<std::wstring, mzNativeTypeId> nativeIds;  // by type name
std::map<mzNativeTypeId, size_t> nativeSizes;
mzNativeTypeId nextNativeId = 0x4E560100u;
// Set by tcTestVariantNoNativeObjects.
std::atomic<bool> noNativeObjects{false};

size_t nativeSize(mzNativeTypeId type) {
    if (type == kVectorTypeId) return 3 * sizeof(double);
    std::lock_guard<std::mutex> hold(nativeLock);
    auto found = nativeSizes.find(type);
    return found == nativeSizes.end() ? 0 : found->second;
}

mzIStringService* strings() { return theStringService(); }
mzIVariantArrayService* lists() { return theVariantArrayService(); }

// A value and what it owns. Not copyable; copies go through copyOf.
struct tcValue {
    int kind = kEmpty;
    bool b = false;
    int i = 0;
    double d = 0.0;
    int64_t i64 = 0;
    void* pointer = nullptr;
    mzStrH s = nullptr;
    mzVarArrH list = nullptr;
    mzIUnknown* object = nullptr;
    mzNativeTypeId nativeType = 0;
    std::vector<uint8_t> native;

    tcValue() = default;
    tcValue(const tcValue&) = delete;
    tcValue& operator=(const tcValue&) = delete;
    tcValue(tcValue&& other) noexcept { swap(other); }
    ~tcValue() {
        if (s) strings()->release(&s);
        if (list) lists()->release(&list);
        if (object) {
            mzIUnknown* o = object;
            object = nullptr;
            o->Release();
        }
    }

    void swap(tcValue& o) noexcept {
        std::swap(kind, o.kind);
        std::swap(b, o.b);
        std::swap(i, o.i);
        std::swap(d, o.d);
        std::swap(i64, o.i64);
        std::swap(pointer, o.pointer);
        std::swap(s, o.s);
        std::swap(list, o.list);
        std::swap(object, o.object);
        std::swap(nativeType, o.nativeType);
        native.swap(o.native);
    }
};

struct tcVariant {
    tcValue value;
    tcVariant() { countValue(valueKindE::variant, 1); }
    ~tcVariant() { countValue(valueKindE::variant, -1); }
};

tcVariant* var(mzVarH h) { return static_cast<tcVariant*>(h); }

// Puts the new value in place, then lets the old one go.
void replaceValue(tcVariant* v, tcValue&& fresh) {
    tcValue old;
    old.swap(v->value);
    v->value.swap(fresh);
}

// A copy of a value; false when a string or list copy could not be made.
bool copyOf(const tcValue& source, tcValue& out) {
    tcValue copy;
    copy.kind = source.kind;
    copy.b = source.b;
    copy.i = source.i;
    copy.d = source.d;
    copy.i64 = source.i64;
    copy.pointer = source.pointer;
    copy.nativeType = source.nativeType;
    copy.native = source.native;
    if (source.s && strings()->createCopy(source.s, &copy.s) != 0) return false;
    if (source.list && lists()->createCopy(source.list, &copy.list) != 0) return false;
    if (source.object) {
        source.object->AddRef();
        copy.object = source.object;
    }
    out.swap(copy);
    return true;
}

tcValue boolValue(bool v) {
    tcValue x;
    x.kind = kBool;
    x.b = v;
    return x;
}
tcValue intValue(int v) {
    tcValue x;
    x.kind = kInt;
    x.i = v;
    return x;
}
tcValue doubleValue(double v) {
    tcValue x;
    x.kind = kDouble;
    x.d = v;
    return x;
}
tcValue int64Value(int64_t v) {
    tcValue x;
    x.kind = kInt64;
    x.i64 = v;
    return x;
}
tcValue pointerValue(void* p) {
    tcValue x;
    x.kind = kPointer;
    x.pointer = p;
    return x;
}
tcValue variantObjectValue(mzIUnknown* o) {
    tcValue x;
    x.kind = kObject;
    if (o) o->AddRef();
    x.object = o;
    return x;
}
// False when the copy of the text could not be made.
bool stringValue(const mzStringCellS* cell, tcValue& out) {
    tcValue x;
    x.kind = kString;
    if (strings()->createCopy(cell->handle, &x.s) != 0) return false;
    out.swap(x);
    return true;
}
bool variantListValue(const mzVariantArrayCellS* cell, tcValue& out) {
    tcValue x;
    x.kind = kList;
    if (lists()->createCopy(cell->handle, &x.list) != 0) return false;
    out.swap(x);
    return true;
}

// ---------------------------------------------------------------------------
// Conversions

bool isNumeric(const tcValue& v) { return v.kind == kInt || v.kind == kDouble || v.kind == kInt64; }
// Numbers and bools: the value as a double.
bool asDouble(const tcValue& v, double* out) {
    switch (v.kind) {
    case kBool: *out = v.b ? 1.0 : 0.0; return true;
    case kInt: *out = double(v.i); return true;
    case kDouble: *out = v.d; return true;
    case kInt64: *out = double(v.i64); return true;
    default: return false;
    }
}
// Numbers and bools as a 64-bit integer; a double is cut toward zero and
// must lie in range (not NaN).
bool asInt64(const tcValue& v, int64_t* out) {
    switch (v.kind) {
    case kBool: *out = v.b ? 1 : 0; return true;
    case kInt: *out = v.i; return true;
    case kInt64: *out = v.i64; return true;
    case kDouble: {
        double t = std::trunc(v.d);
        if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) return false;
        *out = int64_t(t);
        return true;
    }
    default: return false;
    }
}
bool asInt(const tcValue& v, int* out) {
    int64_t wide = 0;
    if (!asInt64(v, &wide) || wide < INT32_MIN || wide > INT32_MAX) return false;
    *out = int(wide);
    return true;
}

std::wstring formatted(const wchar_t* format, ...) {
    wchar_t buffer[64];
    va_list args;
    va_start(args, format);
    int n = std::vswprintf(buffer, sizeof buffer / sizeof buffer[0], format, args);
    va_end(args);
    return n > 0 ? std::wstring(buffer, size_t(n)) : std::wstring();
}

// The shortest text that reads back as the same double.
std::wstring variantDoubleText(double d) {
    std::wstring text = formatted(L"%.15g", d);
    if (std::wcstod(text.c_str(), nullptr) != d) text = formatted(L"%.17g", d);
    return text;
}

std::wstring valueTextOf(const tcValue& v, bool display);

// The texts of a list's elements, in brackets.
std::wstring listText(mzVarArrH list, bool display) {
    unsigned n = 0;
    lists()->size(list, &n);
    std::wstring text = L"[";
    for (unsigned k = 0; k < n; ++k) {
        mzVarH element = nullptr;
        if (k) text += L", ";
        if (lists()->getElement(list, int(k), &element) == 0 && element) {
            text += valueTextOf(var(element)->value, display);
            theVariantService()->release(&element);
        }
    }
    return text + L"]";
}

std::wstring valueTextOf(const tcValue& v, bool display) {
    switch (v.kind) {
    case kBool: return display ? (v.b ? L"true" : L"false") : (v.b ? L"1" : L"0");
    case kInt: return formatted(L"%d", v.i);
    case kDouble: return variantDoubleText(v.d);
    case kInt64: return formatted(L"%lld", static_cast<long long>(v.i64));
    case kString: {
        mzStringCellS cell{v.s};
        return display ? L"\"" + cellText(&cell) + L"\"" : cellText(&cell);
    }
    case kList: return listText(v.list, display);
    case kObject: return v.object ? L"object" : L"null object";
    case kNative:
        if (v.nativeType == kVectorTypeId && v.native.size() == 3 * sizeof(double)) {
            double xyz[3];
            std::memcpy(xyz, v.native.data(), sizeof xyz);
            return L"(" + variantDoubleText(xyz[0]) + L", " + variantDoubleText(xyz[1]) + L", " + variantDoubleText(xyz[2]) + L")";
        }
        return L"native";
    case kPointer: return L"pointer";
    default: return L"";
    }
}

const wchar_t* kindNameOf(int kind) {
    switch (kind) {
    case kEmpty: return L"empty";
    case kBool: return L"bool";
    case kInt: return L"int";
    case kDouble: return L"double";
    case kString: return L"string";
    case kList: return L"list";
    case kObject: return L"object";
    case kNative: return L"native";
    case kPointer: return L"pointer";
    case kInt64: return L"int64";
    default: return L"";
    }
}

mzIUnknown* identityOf(mzIUnknown* object) {
    if (!object) return nullptr;
    mzIUnknown* identity = nullptr;
    if (object->QueryInterface(mzIIDS("mzIUnknown"), &identity) != 0 || !identity) return object;
    identity->Release();  // only compared, never used
    return identity;
}

bool equalValues(const tcValue& a, const tcValue& b);

bool equalLists(mzVarArrH a, mzVarArrH b) {
    unsigned na = 0, nb = 0;
    lists()->size(a, &na);
    lists()->size(b, &nb);
    if (na != nb) return false;
    for (unsigned k = 0; k < na; ++k) {
        mzVarH ea = nullptr, eb = nullptr;
        lists()->getElement(a, int(k), &ea);
        lists()->getElement(b, int(k), &eb);
        bool same = ea && eb && equalValues(var(ea)->value, var(eb)->value);
        if (ea) theVariantService()->release(&ea);
        if (eb) theVariantService()->release(&eb);
        if (!same) return false;
    }
    return true;
}

// Numbers and bools compare by value across their kinds; other kinds only
// with their own.
bool equalValues(const tcValue& a, const tcValue& b) {
    if (a.kind == kInt64 && b.kind == kInt64) return a.i64 == b.i64;
    double da = 0, db = 0;
    if (asDouble(a, &da) && asDouble(b, &db)) return da == db;
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case kEmpty: return true;
    case kString: {
        int cmp = 1;
        return strings()->compare(a.s, b.s, 1, &cmp) == 0 && cmp == 0;
    }
    case kList: return equalLists(a.list, b.list);
    case kObject: return identityOf(a.object) == identityOf(b.object);
    case kNative: return a.nativeType == b.nativeType && a.native == b.native;
    case kPointer: return a.pointer == b.pointer;
    default: return false;
    }
}

unsigned storeText(mzStringCellS* out, const std::wstring& text) { return out ? setCellText(out, text) : 1; }

// Stores an object with an added reference into an out cell, releasing what
// the cell held.
void storeValueObject(mzIUnknown** cell, mzIUnknown* object) {
    if (object) object->AddRef();
    mzIUnknown* old = *cell;
    *cell = object;
    if (old) old->Release();
}

unsigned copyStringInto(mzStrH source, mzStringCellS* out) {
    if (!out->handle) return strings()->createCopy(source, &out->handle);
    return strings()->assign(out->handle, source);
}
unsigned copyListInto(mzVarArrH source, mzVariantArrayCellS* out) {
    if (!out->handle) return lists()->createCopy(source, &out->handle);
    return lists()->assign(out->handle, source);
}

unsigned flagOut(uint8_t* out, bool value) {
    if (!out) return 1;
    *out = value ? 1 : 0;
    return 0;
}

#define TC_MISSING(slot) (reportMissing("mzIVariantService", slot), 1u)

// The counted objects the service hands out (symbol references, native
// value objects): the count starts at 0, the last Release deletes the
// object, and QueryInterface answers "mzIUnknown", "mzIDispatch" and the
// further name given with the object itself.
template <class I>
class countedObjectT : public I {
public:
    explicit countedObjectT(const char* furtherName = nullptr) : furtherName_(furtherName) {}

    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (!cell) return 1;
        if (id.equalsName("mzIUnknown") || id.equalsName("mzIDispatch") ||
            (furtherName_ && id.equalsName(furtherName_))) {
            storeValueObject(cell, this);
            return 0;
        }
        return 1;
    }
    int AddRef() override { return InterlockedIncrement(&count_); }
    int Release() override {
        LONG n = InterlockedDecrement(&count_);
        if (n == 0) delete this;
        return int(n);
    }

protected:
    virtual ~countedObjectT() = default;

private:
    volatile LONG count_ = 0;
    const char* furtherName_;
};

// The object that toObject makes of a native value: its default member (the
// empty name, read as a method or property without arguments) gives the
// value back.
class nativeValueObjectC final : public countedObjectT<dispatchLikeI> {
public:
    // Takes over the handle.
    explicit nativeValueObjectC(mzVarH value) : value_(value) {}
    unsigned invokeByName(const mzStringCellS* name, unsigned flags, const mzVariantArrayCellS* arguments,
                          mzVariantCellS* result, mzIUnknown**) override {
        unsigned count = 0;
        if (arguments && arguments->handle) lists()->size(arguments->handle, &count);
        if (!cellText(name).empty() || !(flags & 3) || count != 0 || !result) return 1;
        if (!result->handle) return theVariantService()->createCopy(value_, &result->handle);
        return theVariantService()->assign(result->handle, value_);
    }

private:
    ~nativeValueObjectC() override { theVariantService()->release(&value_); }

    mzVarH value_;
};

struct variantService final : staticServiceT<mzIVariantService> {
    variantService() : staticServiceT("mzIVariantService") {}

    // A new variant holding the value; nothing is made when out is null.
    static unsigned make(mzVarH* out, tcValue&& value) {
        if (!out) return 1;
        tcVariant* v = new tcVariant;
        v->value.swap(value);
        *out = v;
        return 0;
    }
    static unsigned put(mzVarH h, tcValue&& value) {
        if (!h) return 1;
        replaceValue(var(h), std::move(value));
        return 0;
    }
    static const tcValue* valueOf(mzVarH h) { return h ? &var(h)->value : nullptr; }

    unsigned createEmpty(mzVarH* out) override { return make(out, tcValue()); }
    unsigned createCopy(mzVarH source, mzVarH* out) override {
        tcValue copy;
        if (source && !copyOf(var(source)->value, copy)) return 1;
        return make(out, std::move(copy));
    }
    unsigned createBool(bool b, mzVarH* out) override { return make(out, boolValue(b)); }
    unsigned createPointer(void* p, mzVarH* out) override { return make(out, pointerValue(p)); }
    unsigned createList(const mzVariantArrayCellS* list, mzVarH* out) override {
        tcValue x;
        if (!list || !out || !variantListValue(list, x)) return 1;
        return make(out, std::move(x));
    }
    unsigned createDouble(const double* d, mzVarH* out) override { return d ? make(out, doubleValue(*d)) : 1; }
    unsigned unused9() override { return TC_MISSING(9); }
    unsigned createInt(const int* i, mzVarH* out) override { return i ? make(out, intValue(*i)) : 1; }
    unsigned createObject(mzIUnknown* object, mzVarH* out) override { return out ? make(out, variantObjectValue(object)) : 1; }
    unsigned createString(const mzStringCellS* s, mzVarH* out) override {
        tcValue x;
        if (!s || !out || !stringValue(s, x)) return 1;
        return make(out, std::move(x));
    }
    unsigned unused13() override { return TC_MISSING(13); }
    unsigned unused14() override { return TC_MISSING(14); }
    unsigned setBool(mzVarH h, bool b) override { return put(h, boolValue(b)); }
    unsigned setPointer(mzVarH h, void* p) override { return put(h, pointerValue(p)); }
    unsigned assign(mzVarH target, mzVarH source) override {
        if (!target) return 1;
        if (target == source) return 0;
        tcValue copy;
        if (source && !copyOf(var(source)->value, copy)) return 1;
        return put(target, std::move(copy));
    }
    unsigned setList(mzVarH h, const mzVariantArrayCellS* list) override {
        tcValue x;
        if (!h || !list || !variantListValue(list, x)) return 1;
        return put(h, std::move(x));
    }
    unsigned setDouble(mzVarH h, double d) override { return put(h, doubleValue(d)); }
    unsigned setInt(mzVarH h, int i) override { return put(h, intValue(i)); }
    unsigned setString(mzVarH h, const mzStringCellS* s) override {
        tcValue x;
        if (!h || !s || !stringValue(s, x)) return 1;
        return put(h, std::move(x));
    }
    unsigned setObject(mzVarH h, mzIUnknown* object) override { return h ? put(h, variantObjectValue(object)) : 1; }
    unsigned unused23() override { return TC_MISSING(23); }
    unsigned unused24() override { return TC_MISSING(24); }
    unsigned release(mzVarH* handle) override {
        if (!handle) return 1;
        tcVariant* v = var(*handle);
        *handle = nullptr;
        delete v;
        return 0;
    }
    unsigned clear(mzVarH h) override { return put(h, tcValue()); }

    // Reads without conversion.
    unsigned getBool(mzVarH h, bool* out) override {
        const tcValue* v = valueOf(h);
        if (!v || !out || v->kind != kBool) return 1;
        *out = v->b;
        return 0;
    }
    unsigned getInt(mzVarH h, int* out) override {
        const tcValue* v = valueOf(h);
        if (!v || !out || v->kind != kInt) return 1;
        *out = v->i;
        return 0;
    }
    unsigned getDouble(mzVarH h, double* out) override {
        const tcValue* v = valueOf(h);
        if (!v || !out || v->kind != kDouble) return 1;
        *out = v->d;
        return 0;
    }
    unsigned getString(mzVarH h, mzStringCellS* out) override {
        const tcValue* v = valueOf(h);
        if (!v || !out || v->kind != kString) return 1;
        return copyStringInto(v->s, out);
    }
    unsigned getList(mzVarH h, mzVariantArrayCellS* out) override {
        const tcValue* v = valueOf(h);
        if (!v || !out || v->kind != kList) return 1;
        return copyListInto(v->list, out);
    }
    unsigned getPointer(mzVarH h, void** out) override {
        const tcValue* v = valueOf(h);
        if (!v || !out || v->kind != kPointer) return 1;
        *out = v->pointer;
        return 0;
    }
    unsigned unused33() override { return TC_MISSING(33); }
    unsigned unused34() override { return TC_MISSING(34); }
    unsigned getObject(mzVarH h, mzIUnknown** cell) override {
        const tcValue* v = valueOf(h);
        if (!v || !cell || v->kind != kObject) return 1;
        storeValueObject(cell, v->object);
        return 0;
    }

    // Reads with conversion.
    unsigned toBool(mzVarH h, bool* out) override {
        const tcValue* v = valueOf(h);
        double d = 0;
        if (!v || !out || !asDouble(*v, &d)) return 1;
        *out = d != 0.0;  // NaN is not 0: true
        return 0;
    }
    unsigned toInt(mzVarH h, int* out) override {
        const tcValue* v = valueOf(h);
        int i = 0;
        if (!v || !out || !asInt(*v, &i)) return 1;
        *out = i;
        return 0;
    }
    unsigned toDouble(mzVarH h, double* out) override {
        const tcValue* v = valueOf(h);
        double d = 0;
        if (!v || !out || !asDouble(*v, &d)) return 1;
        *out = d;
        return 0;
    }
    unsigned toString(mzVarH h, mzStringCellS* out) override {
        const tcValue* v = valueOf(h);
        if (!v || !out) return 1;
        if (v->kind == kString) return copyStringInto(v->s, out);
        if (v->kind != kBool && !isNumeric(*v)) return 1;
        return storeText(out, valueTextOf(*v, false));
    }
    unsigned toList(mzVarH h, mzVariantArrayCellS* out) override { return getList(h, out); }
    unsigned toPointer(mzVarH h, void** out) override { return getPointer(h, out); }
    unsigned unused42() override { return TC_MISSING(42); }
    unsigned unused43() override { return TC_MISSING(43); }
    // A native value gives a new object standing for it, unless a test
    // switched that off.
    unsigned toObject(mzVarH h, mzIUnknown** cell) override {
        const tcValue* v = valueOf(h);
        if (v && cell && v->kind == kNative) {
            if (noNativeObjects.load()) return 1;
            mzVarH copy = nullptr;
            if (createCopy(h, &copy) != 0) return 1;
            storeValueObject(cell, new nativeValueObjectC(copy));
            return 0;
        }
        return getObject(h, cell);
    }

    // Kind tests.
    static int kindOf(mzVarH h) { return h ? var(h)->value.kind : kEmpty; }
    unsigned isNumber(mzVarH h, uint8_t* out) override { return flagOut(out, h && isNumeric(var(h)->value)); }
    unsigned isBool(mzVarH h, uint8_t* out) override { return flagOut(out, kindOf(h) == kBool); }
    unsigned isString(mzVarH h, uint8_t* out) override { return flagOut(out, kindOf(h) == kString); }
    unsigned isObject(mzVarH h, uint8_t* out) override { return flagOut(out, kindOf(h) == kObject); }
    unsigned isPointer(mzVarH h, uint8_t* out) override { return flagOut(out, kindOf(h) == kPointer); }
    unsigned isList(mzVarH h, uint8_t* out) override { return flagOut(out, kindOf(h) == kList); }
    unsigned kind(mzVarH h, int* out) override {
        if (!out) return 1;
        *out = kindOf(h);
        return 0;
    }
    unsigned isKind(mzVarH h, unsigned n, uint8_t* out) override { return flagOut(out, unsigned(kindOf(h)) == n); }
    // The flag is accepted and not used. A null handle is the empty value.
    unsigned equal(mzVarH h, mzVarH other, int, uint8_t* out) override {
        static const tcValue empty;
        const tcValue* a = h ? &var(h)->value : &empty;
        const tcValue* b = other ? &var(other)->value : &empty;
        return flagOut(out, equalValues(*a, *b));
    }

    // Texts.
    static const tcValue& valueOrEmpty(mzVarH h) {
        static const tcValue empty;
        return h ? var(h)->value : empty;
    }
    unsigned text(mzVarH h, mzStringCellS* out) override { return storeText(out, valueTextOf(valueOrEmpty(h), false)); }
    unsigned valueText(mzVarH h, mzStringCellS* out) override { return storeText(out, valueTextOf(valueOrEmpty(h), false)); }
    unsigned unused56() override { return TC_MISSING(56); }
    unsigned kindName(mzVarH h, mzStringCellS* out) override { return storeText(out, kindNameOf(kindOf(h))); }
    unsigned displayText(mzVarH h, mzStringCellS* out) override { return storeText(out, valueTextOf(valueOrEmpty(h), true)); }
    unsigned unused59() override { return TC_MISSING(59); }
    unsigned unused60() override { return TC_MISSING(60); }
    unsigned unused61() override { return TC_MISSING(61); }

    // Native values.
    static bool holdsNative(mzVarH h, mzNativeTypeId type) {
        return h && var(h)->value.kind == kNative && var(h)->value.nativeType == type;
    }
    unsigned hasNativeOf(mzVarH h, mzNativeTypeId type, mzEngineAccessorF, uint8_t* out) override {
        return flagOut(out, holdsNative(h, type));
    }
    unsigned hasNative(mzVarH h, uint8_t* out) override { return flagOut(out, kindOf(h) == kNative); }
    unsigned getNative(mzVarH h, mzNativeTypeId type, mzEngineAccessorF, void* record) override {
        if (!record || !holdsNative(h, type)) return 1;
        const std::vector<uint8_t>& bytes = var(h)->value.native;
        std::memcpy(record, bytes.data(), bytes.size());
        return 0;
    }
    unsigned sameNative(mzVarH h, mzNativeTypeId type, mzEngineAccessorF, const void* record) override {
        if (!record || !holdsNative(h, type)) return 1;
        const std::vector<uint8_t>& bytes = var(h)->value.native;
        return std::memcmp(record, bytes.data(), bytes.size()) == 0 ? 0 : 1;
    }
    unsigned setNative(mzVarH h, mzNativeTypeId type, mzEngineAccessorF, const void* record) override {
        size_t n = nativeSize(type);
        if (!h || !record || n == 0) return 1;
        tcValue x;
        x.kind = kNative;
        x.nativeType = type;
        const uint8_t* p = static_cast<const uint8_t*>(record);
        x.native.assign(p, p + n);
        return put(h, std::move(x));
    }
    unsigned vectorTypeId(mzEngineAccessorF, mzNativeTypeId* out) override {
        if (!out) return 1;
        *out = kVectorTypeId;
        return 0;
    }
    unsigned sameKind(mzVarH h, mzVarH other) override { return kindOf(h) == kindOf(other) ? 0 : 1; }
    unsigned registerNativeType(mzEngineAccessorF, mzNativeTypeRecordS* record) override {
        if (!record || !record->typeName || record->size <= 0) return 1;
        mzStringCellS nameCell{nullptr};
        record->typeName(&nameCell);
        std::wstring name = cellText(&nameCell);
        if (nameCell.handle) strings()->release(&nameCell.handle);
        if (name.empty()) return 1;
        mzNativeTypeId id = kVectorTypeId;
        if (name != kVectorTypeName) {
            std::lock_guard<std::mutex> hold(nativeLock);
            auto found = nativeIds.find(name);
            id = found != nativeIds.end() ? found->second : nativeIds.emplace(name, nextNativeId++).first->second;
            nativeSizes[id] = size_t(record->size);
        }
        record->typeId = id;
        recordEngineCall("registerNativeType", record, name + L"|" + std::to_wstring(id), 0);
        return 0;
    }
    unsigned unused70() override { return TC_MISSING(70); }
    unsigned unused71() override { return TC_MISSING(71); }

    // 64-bit integers.
    unsigned createInt64(const int64_t* value, mzVarH* out) override {
        return value ? make(out, int64Value(*value)) : 1;
    }
    unsigned setInt64(mzVarH h, int64_t value) override { return put(h, int64Value(value)); }
    unsigned getInt64(mzVarH h, int64_t* out) override {
        const tcValue* v = valueOf(h);
        if (!v || !out || v->kind != kInt64) return 1;
        *out = v->i64;
        return 0;
    }
    unsigned toInt64(mzVarH h, int64_t* out) override {
        const tcValue* v = valueOf(h);
        int64_t i = 0;
        if (!v || !out || !asInt64(*v, &i)) return 1;
        *out = i;
        return 0;
    }
};
#undef TC_MISSING

// ---------------------------------------------------------------------------
// Script symbol references. The value is written by a call with the empty
// name and the property-put flag (4) with one argument, and read by a call
// with the empty name as method (1) or property get (2) without arguments,
// or through getValue. The flag word is the property "flags" (any letter
// case), put and got the same way; its lowest bit tells whether the
// reference stands for its value. A new reference holds the empty value and
// the flags 0.
class scriptSymbolC final : public countedObjectT<symbolRefLikeI> {
public:
    scriptSymbolC() : countedObjectT<symbolRefLikeI>("mzScriptSymbolRefI") {
        theVariantService()->createEmpty(&value_);
        countValue(valueKindE::symbol, 1);
    }

    unsigned invokeByName(const mzStringCellS* name, unsigned flags, const mzVariantArrayCellS* arguments,
                          mzVariantCellS* result, mzIUnknown**) override {
        std::wstring member = cellText(name);
        unsigned count = 0;
        if (arguments) lists()->size(arguments->handle, &count);
        bool isFlags = _wcsicmp(member.c_str(), L"flags") == 0;
        if (!member.empty() && !isFlags) return 1;
        if (flags & 4) {
            if (count != 1) return 1;
            mzVarH argument = nullptr;
            if (lists()->getElement(arguments->handle, 0, &argument) != 0 || !argument) return 1;
            unsigned rc = 0;
            if (isFlags) {
                int word = 0;
                rc = theVariantService()->toInt(argument, &word);
                if (rc == 0) flags_ = word;
            } else {
                rc = theVariantService()->assign(value_, argument);
            }
            theVariantService()->release(&argument);
            return rc;
        }
        if ((flags & 3) && count == 0 && result) {
            if (isFlags) {
                if (!result->handle) return theVariantService()->createInt(&flags_, &result->handle);
                return theVariantService()->setInt(result->handle, flags_);
            }
            return getValue(result);
        }
        return 1;
    }
    unsigned getValue(mzVariantCellS* out) override {
        if (!out) return 1;
        if (!out->handle) return theVariantService()->createCopy(value_, &out->handle);
        return theVariantService()->assign(out->handle, value_);
    }
    unsigned getFlags(int* out) override {
        if (!out) return 1;
        *out = flags_;
        return 0;
    }

private:
    ~scriptSymbolC() override {
        theVariantService()->release(&value_);
        countValue(valueKindE::symbol, -1);
    }

    mzVarH value_ = nullptr;
    int flags_ = 0;
};

}  // namespace

mzIVariantService* theVariantService() {
    static variantService service;
    return &service;
}

mzIUnknown* newScriptSymbol() { return new scriptSymbolC; }

mzStrH heldString(mzVarH h) {
    if (!h || var(h)->value.kind != kString) return nullptr;
    return var(h)->value.s;
}

}  // namespace teskcore

extern "C" {

__declspec(dllexport) void tcTestVariantNoNativeObjects(int on) { teskcore::noNativeObjects.store(on != 0); }

}  // extern "C"
