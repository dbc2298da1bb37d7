// The variant service of the core library stand-in: a handle is a pointer to
// a heap variant object; strings are kept as copies through the string service.
#include "services.h"

#include <cstdint>

namespace teskcore {

namespace {

enum tcKind : int { kEmpty = 0, kBool = 1, kInt = 2, kDouble = 3, kString = 4, kInt64 = 9 };

struct tcVariant {
    int kind = kEmpty;
    bool b = false;
    int i = 0;
    double d = 0.0;
    int64_t i64 = 0;
    mzStrH s = nullptr;

    void reset() {
        if (s) theStringService()->release(&s);
        kind = kEmpty;
    }
    ~tcVariant() { reset(); }
};

tcVariant* var(mzVarH h) { return static_cast<tcVariant*>(h); }

unsigned copyInto(tcVariant* target, const tcVariant* source) {
    if (target == source) return 0;
    target->reset();
    if (!source) return 0;
    target->kind = source->kind;
    target->b = source->b;
    target->i = source->i;
    target->d = source->d;
    target->i64 = source->i64;
    if (source->kind == kString) theStringService()->createCopy(source->s, &target->s);
    return 0;
}

#define TC_MISSING(slot) (reportMissing("mzIVariantService", slot), 1u)

struct variantService final : staticServiceT<mzIVariantService> {
    variantService() : staticServiceT("mzIVariantService") {}

    static unsigned fresh(mzVarH* out, tcVariant** v) {
        if (!out) return 1;
        *v = new tcVariant;
        *out = *v;
        return 0;
    }

    unsigned createEmpty(mzVarH* out) override { tcVariant* v; return fresh(out, &v); }
    unsigned createCopy(mzVarH source, mzVarH* out) override {
        tcVariant* v;
        if (fresh(out, &v)) return 1;
        return copyInto(v, var(source));
    }
    unsigned createBool(bool b, mzVarH* out) override {
        tcVariant* v;
        if (fresh(out, &v)) return 1;
        return setBool(v, b);
    }
    unsigned createPointer(void*, mzVarH*) override { return TC_MISSING(6); }
    unsigned createList(const mzVariantArrayCellS*, mzVarH*) override { return TC_MISSING(7); }
    unsigned createDouble(const double* d, mzVarH* out) override {
        tcVariant* v;
        if (!d || fresh(out, &v)) return 1;
        return setDouble(v, *d);
    }
    unsigned unused9() override { return TC_MISSING(9); }
    unsigned createInt(const int* i, mzVarH* out) override {
        tcVariant* v;
        if (!i || fresh(out, &v)) return 1;
        return setInt(v, *i);
    }
    unsigned createObject(mzIUnknown*, mzVarH*) override { return TC_MISSING(11); }
    unsigned createString(const mzStringCellS* s, mzVarH* out) override {
        tcVariant* v;
        if (!s || fresh(out, &v)) return 1;
        return setString(v, s);
    }
    unsigned unused13() override { return TC_MISSING(13); }
    unsigned unused14() override { return TC_MISSING(14); }
    unsigned setBool(mzVarH h, bool b) override {
        if (!h) return 1;
        var(h)->reset();
        var(h)->kind = kBool;
        var(h)->b = b;
        return 0;
    }
    unsigned setPointer(mzVarH, void*) override { return TC_MISSING(16); }
    unsigned assign(mzVarH target, mzVarH source) override { return target ? copyInto(var(target), var(source)) : 1; }
    unsigned setList(mzVarH, const mzVariantArrayCellS*) override { return TC_MISSING(18); }
    unsigned setDouble(mzVarH h, double d) override {
        if (!h) return 1;
        var(h)->reset();
        var(h)->kind = kDouble;
        var(h)->d = d;
        return 0;
    }
    unsigned setInt(mzVarH h, int i) override {
        if (!h) return 1;
        var(h)->reset();
        var(h)->kind = kInt;
        var(h)->i = i;
        return 0;
    }
    unsigned setString(mzVarH h, const mzStringCellS* s) override {
        if (!h || !s) return 1;
        mzStrH copy = nullptr;
        if (theStringService()->createCopy(s->handle, &copy)) return 1;
        var(h)->reset();
        var(h)->kind = kString;
        var(h)->s = copy;
        return 0;
    }
    unsigned setObject(mzVarH, mzIUnknown*) override { return TC_MISSING(22); }
    unsigned unused23() override { return TC_MISSING(23); }
    unsigned unused24() override { return TC_MISSING(24); }
    unsigned release(mzVarH* handle) override {
        if (!handle) return 1;
        delete var(*handle);
        *handle = nullptr;
        return 0;
    }
    unsigned clear(mzVarH h) override {
        if (!h) return 1;
        var(h)->reset();
        return 0;
    }
    unsigned getBool(mzVarH h, bool* out) override {
        if (!h || !out || var(h)->kind != kBool) return 1;
        *out = var(h)->b;
        return 0;
    }
    unsigned getInt(mzVarH h, int* out) override {
        if (!h || !out || var(h)->kind != kInt) return 1;
        *out = var(h)->i;
        return 0;
    }
    unsigned getDouble(mzVarH h, double* out) override {
        if (!h || !out || var(h)->kind != kDouble) return 1;
        *out = var(h)->d;
        return 0;
    }
    unsigned getString(mzVarH h, mzStringCellS* out) override {
        if (!h || !out || var(h)->kind != kString) return 1;
        if (!out->handle) return theStringService()->createCopy(var(h)->s, &out->handle);
        return theStringService()->assign(out->handle, var(h)->s);
    }
    unsigned getList(mzVarH, mzVariantArrayCellS*) override { return TC_MISSING(31); }
    unsigned getPointer(mzVarH, void**) override { return TC_MISSING(32); }
    unsigned unused33() override { return TC_MISSING(33); }
    unsigned unused34() override { return TC_MISSING(34); }
    unsigned getObject(mzVarH, mzIUnknown**) override { return TC_MISSING(35); }
    unsigned toBool(mzVarH, bool*) override { return TC_MISSING(36); }
    unsigned toInt(mzVarH, int*) override { return TC_MISSING(37); }
    unsigned toDouble(mzVarH, double*) override { return TC_MISSING(38); }
    unsigned toString(mzVarH, mzStringCellS*) override { return TC_MISSING(39); }
    unsigned toList(mzVarH, mzVariantArrayCellS*) override { return TC_MISSING(40); }
    unsigned toPointer(mzVarH, void**) override { return TC_MISSING(41); }
    unsigned unused42() override { return TC_MISSING(42); }
    unsigned unused43() override { return TC_MISSING(43); }
    unsigned toObject(mzVarH, mzIUnknown**) override { return TC_MISSING(44); }
    unsigned isNumber(mzVarH h, uint8_t* out) override {
        if (!out) return 1;
        int k = h ? var(h)->kind : kEmpty;
        *out = (k == kInt || k == kDouble || k == kInt64) ? 1 : 0;
        return 0;
    }
    unsigned kindTest46(mzVarH, uint8_t*) override { return TC_MISSING(46); }
    unsigned kindTest47(mzVarH, uint8_t*) override { return TC_MISSING(47); }
    unsigned kindTest48(mzVarH, uint8_t*) override { return TC_MISSING(48); }
    unsigned kindTest49(mzVarH, uint8_t*) override { return TC_MISSING(49); }
    unsigned isList(mzVarH, uint8_t*) override { return TC_MISSING(50); }
    unsigned kind(mzVarH h, int* out) override {
        if (!out) return 1;
        *out = h ? var(h)->kind : kEmpty;
        return 0;
    }
    unsigned isKind(mzVarH h, unsigned n, uint8_t* out) override {
        if (!out) return 1;
        *out = unsigned(h ? var(h)->kind : kEmpty) == n ? 1 : 0;
        return 0;
    }
    unsigned equal(mzVarH, mzVarH, int, uint8_t*) override { return TC_MISSING(53); }
    unsigned text(mzVarH, mzStringCellS*) override { return TC_MISSING(54); }
    unsigned valueText(mzVarH, mzStringCellS*) override { return TC_MISSING(55); }
    unsigned unused56() override { return TC_MISSING(56); }
    unsigned kindName(mzVarH, mzStringCellS*) override { return TC_MISSING(57); }
    unsigned displayText(mzVarH, mzStringCellS*) override { return TC_MISSING(58); }
    unsigned unused59() override { return TC_MISSING(59); }
    unsigned unused60() override { return TC_MISSING(60); }
    unsigned unused61() override { return TC_MISSING(61); }
    unsigned hasNativeOf(mzVarH, mzNativeTypeId, mzEngineAccessorF, uint8_t*) override { return TC_MISSING(62); }
    unsigned hasNative(mzVarH, uint8_t*) override { return TC_MISSING(63); }
    unsigned getNative(mzVarH, mzNativeTypeId, mzEngineAccessorF, void*) override { return TC_MISSING(64); }
    unsigned nativeOp65(mzVarH, mzNativeTypeId, mzEngineAccessorF, void*) override { return TC_MISSING(65); }
    unsigned setNative(mzVarH, mzNativeTypeId, mzEngineAccessorF, const void*) override { return TC_MISSING(66); }
    unsigned vectorTypeId(mzEngineAccessorF, mzNativeTypeId*) override { return TC_MISSING(67); }
    unsigned query68(void*, void*) override { return TC_MISSING(68); }
    unsigned unused69() override { return TC_MISSING(69); }
    unsigned unused70() override { return TC_MISSING(70); }
    unsigned unused71() override { return TC_MISSING(71); }
    unsigned createInt64(const int64_t* value, mzVarH* out) override {
        tcVariant* v;
        if (!value || fresh(out, &v)) return 1;
        return setInt64(v, *value);
    }
    unsigned setInt64(mzVarH h, int64_t value) override {
        if (!h) return 1;
        var(h)->reset();
        var(h)->kind = kInt64;
        var(h)->i64 = value;
        return 0;
    }
    unsigned getInt64(mzVarH h, int64_t* out) override {
        if (!h || !out || var(h)->kind != kInt64) return 1;
        *out = var(h)->i64;
        return 0;
    }
    unsigned toInt64(mzVarH, int64_t*) override { return TC_MISSING(75); }
};

}  // namespace

mzIVariantService* theVariantService() {
    static variantService service;
    return &service;
}

}  // namespace teskcore
