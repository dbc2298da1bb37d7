// The string service of the core library stand-in. A handle is a pointer to a
// heap string object of UTF-16 code units; a null handle reads as empty.
#include "services.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace teskcore {

namespace {

std::atomic<int> liveStrings{0};

struct tcString {
    std::wstring text;
    tcString() { ++liveStrings; }
    explicit tcString(std::wstring t) : text(std::move(t)) { ++liveStrings; }
    ~tcString() { --liveStrings; }
};

const std::wstring& textOf(mzStrH h) {
    static const std::wstring empty;
    return h ? static_cast<tcString*>(h)->text : empty;
}

std::wstring fromCodePage(const char* text, int length, UINT codePage) {
    if (!text) return {};
    int n = length < 0 ? int(std::char_traits<char>::length(text)) : length;
    if (n == 0) return {};
    int wn = MultiByteToWideChar(codePage, 0, text, n, nullptr, 0);
    std::wstring w(size_t(wn), L'\0');
    MultiByteToWideChar(codePage, 0, text, n, w.data(), wn);
    return w;
}

std::string toCodePage(const std::wstring& w, UINT codePage) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(codePage, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(codePage, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

unsigned make(std::wstring text, mzStrH* out) {
    if (!out) return 1;
    *out = new tcString(std::move(text));
    return 0;
}

unsigned sendBytes(mzStrH h, mzIByteReceiver* r, UINT codePage) {
    if (!r) return 1;
    std::string s = toCodePage(textOf(h), codePage);
    return s.empty() ? 0 : r->receive(s.data(), int(s.size()));
}

unsigned sendWide(mzStrH h, mzIWCharReceiver* r) {
    if (!r) return 1;
    const std::wstring& w = textOf(h);
    return w.empty() ? 0 : r->receive(w.data(), int(w.size()));
}

std::wstring* mutableText(mzStrH h) { return h ? &static_cast<tcString*>(h)->text : nullptr; }

#define TC_MISSING(slot) (reportMissing("mzIStringService", slot), 1u)

struct stringService final : staticServiceT<mzIStringService> {
    stringService() : staticServiceT("mzIStringService") {}

    unsigned createEmpty(mzStrH* out) override { return make({}, out); }
    unsigned createCopy(mzStrH source, mzStrH* out) override { return make(textOf(source), out); }
    unsigned assign(mzStrH target, mzStrH source) override {
        std::wstring* t = mutableText(target);
        if (!t) return 1;
        if (target != source) *t = textOf(source);
        return 0;
    }
    unsigned release(mzStrH* handle) override {
        if (!handle) return 1;
        delete static_cast<tcString*>(*handle);
        *handle = nullptr;
        return 0;
    }
    unsigned createFromBytes2(const char* text, int length, mzStrH* out) override { return make(fromCodePage(text, length, CP_ACP), out); }
    unsigned createFromWide(const wchar_t* text, int length, mzStrH* out) override {
        if (!text) return make({}, out);
        return make(length < 0 ? std::wstring(text) : std::wstring(text, size_t(length)), out);
    }
    unsigned create3(const void*, const void*, int, mzStrH*) override { return TC_MISSING(9); }
    unsigned createFromBytes3(const char* text, int length, mzStrH* out) override { return make(fromCodePage(text, length, CP_ACP), out); }
    unsigned createFromBytes(const char* text, int length, mzStrH* out) override { return make(fromCodePage(text, length, CP_ACP), out); }
    unsigned createFromUtf16(const uint16_t* codes, int count, mzStrH* out) override {
        if (!codes || count <= 0) return make({}, out);
        return make(std::wstring(reinterpret_cast<const wchar_t*>(codes), size_t(count)), out);
    }
    unsigned writeBytes(mzStrH h, mzIByteReceiver* r) override { return sendBytes(h, r, CP_ACP); }
    unsigned writeWide(mzStrH h, mzIWCharReceiver* r) override { return sendWide(h, r); }
    unsigned writeBytesSel(mzStrH h, int, mzIByteReceiver* r) override { return sendBytes(h, r, CP_ACP); }
    unsigned writeBytesForCheck(mzStrH h, mzIByteReceiver* r) override { return sendBytes(h, r, CP_UTF8); }
    unsigned writeBytesForName(mzStrH h, mzIByteReceiver* r) override { return sendBytes(h, r, CP_ACP); }
    unsigned writeWideForBstr(mzStrH h, mzIWCharReceiver* r) override { return sendWide(h, r); }
    unsigned append(mzStrH h, mzStrH other) override {
        std::wstring* t = mutableText(h);
        if (!t) return 1;
        std::wstring add = textOf(other);  // copy first: other may be h itself
        *t += add;
        return 0;
    }
    unsigned combineInPlace(mzStrH, mzStrH) override { return TC_MISSING(20); }
    unsigned substring(mzStrH h, int pos, int count, mzStrH* out) override {
        const std::wstring& s = textOf(h);
        if (pos < 0 || size_t(pos) > s.size()) return make({}, out);
        return make(s.substr(size_t(pos), count < 0 ? std::wstring::npos : size_t(count)), out);
    }
    unsigned left(mzStrH h, int n, mzStrH* out) override {
        const std::wstring& s = textOf(h);
        return make(n <= 0 ? std::wstring() : s.substr(0, size_t(n)), out);
    }
    unsigned right(mzStrH h, int n, mzStrH* out) override {
        const std::wstring& s = textOf(h);
        if (n <= 0) return make({}, out);
        return make(size_t(n) >= s.size() ? s : s.substr(s.size() - size_t(n)), out);
    }
    unsigned length(mzStrH h, int* out) override {
        if (!out) return 1;
        *out = int(textOf(h).size());
        return 0;
    }
    unsigned intProperty(mzStrH, int*) override { return TC_MISSING(25); }
    unsigned argString(mzStrH, mzStrH, int, uint16_t, mzStrH*) override { return TC_MISSING(26); }
    unsigned argDouble(mzStrH, double, int, char, int, uint16_t, mzStrH*) override { return TC_MISSING(27); }
    unsigned argInt2(mzStrH, int, int, int, uint16_t, mzStrH*) override { return TC_MISSING(28); }
    unsigned argInt(mzStrH, int, int, int, uint16_t, mzStrH*) override { return TC_MISSING(29); }
    unsigned replaceAll(mzStrH, mzStrH, mzStrH, int) override { return TC_MISSING(30); }
    unsigned replaceRange(mzStrH, int, int, mzStrH) override { return TC_MISSING(31); }
    unsigned clear(mzStrH h) override {
        std::wstring* t = mutableText(h);
        if (!t) return 1;
        t->clear();
        return 0;
    }
    unsigned compare(mzStrH h, mzStrH other, int caseSensitive, int* out) override {
        if (!out) return 1;
        const std::wstring &a = textOf(h), &b = textOf(other);
        int c;
        if (caseSensitive) {
            c = a.compare(b);
        } else {
            c = CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) - CSTR_EQUAL;
        }
        *out = c < 0 ? -1 : (c > 0 ? 1 : 0);
        return 0;
    }
    unsigned derivedCopy34(mzStrH, mzStrH*) override { return TC_MISSING(34); }
    unsigned derivedCopy35(mzStrH, mzStrH*) override { return TC_MISSING(35); }
    unsigned fill(mzStrH, uint16_t, unsigned) override { return TC_MISSING(36); }
    unsigned fromDouble(double, char, int, mzStrH*) override { return TC_MISSING(37); }
    unsigned fromInt(int, int, mzStrH*) override { return TC_MISSING(38); }
    unsigned fromUnsigned(unsigned, int, mzStrH*) override { return TC_MISSING(39); }
    unsigned optionCopy(mzStrH, mzStrH*) override { return TC_MISSING(40); }
    unsigned indexOf(mzStrH, mzStrH, int, int, int*) override { return TC_MISSING(41); }
    unsigned lastIndexOf(mzStrH, mzStrH, int, int, int*) override { return TC_MISSING(42); }
    unsigned unused43() override { return TC_MISSING(43); }
    unsigned remove(mzStrH, int, int) override { return TC_MISSING(44); }
    uint64_t query45(mzStrH, unsigned) override { return TC_MISSING(45); }
    uint64_t query46(mzStrH, unsigned) override { return TC_MISSING(46); }
    unsigned toDouble(mzStrH, double*, bool*) override { return TC_MISSING(47); }
    unsigned toInt(mzStrH, int*, bool*) override { return TC_MISSING(48); }
    unsigned toInt32a(mzStrH, int32_t*, bool*) override { return TC_MISSING(49); }
    unsigned toInt16(mzStrH, int16_t*, bool*) override { return TC_MISSING(50); }
    unsigned toInt32b(mzStrH, int32_t*, bool*) override { return TC_MISSING(51); }
    unsigned mapChar52(uint16_t*) override { return TC_MISSING(52); }
    uint64_t query53(mzStrH) override { return TC_MISSING(53); }
    unsigned mapChar54(uint16_t*) override { return TC_MISSING(54); }
    unsigned changeCase(mzStrH) override { return TC_MISSING(55); }
    unsigned normalised(mzStrH, mzStrH*) override { return TC_MISSING(56); }
    unsigned lowerCopy(mzStrH, mzStrH*) override { return TC_MISSING(57); }
    unsigned charAt(mzStrH h, int index, uint16_t* out) override {
        const std::wstring& s = textOf(h);
        if (!out || index < 0 || size_t(index) >= s.size()) return 1;
        *out = uint16_t(s[size_t(index)]);
        return 0;
    }
    unsigned setCharAt(mzStrH, int, uint16_t) override { return TC_MISSING(59); }
    unsigned charTest60(uint16_t, uint8_t*) override { return TC_MISSING(60); }
    unsigned charTest61(uint16_t, uint8_t*) override { return TC_MISSING(61); }
    unsigned charTest62(uint16_t, uint8_t*) override { return TC_MISSING(62); }
    unsigned charTest63(uint16_t, uint8_t*) override { return TC_MISSING(63); }
    unsigned charTest64(uint16_t, unsigned*) override { return TC_MISSING(64); }
    unsigned charTest65(uint16_t, uint8_t*) override { return TC_MISSING(65); }
    unsigned charTest66(uint16_t, uint8_t*) override { return TC_MISSING(66); }
    unsigned unused67() override { return TC_MISSING(67); }
    unsigned unused68() override { return TC_MISSING(68); }
    unsigned derivedCopy69(mzStrH, mzStrH*) override { return TC_MISSING(69); }
    unsigned translate(mzStrH, mzStrH, mzStrH*) override { return TC_MISSING(70); }
    unsigned combine3(mzStrH, mzStrH, mzStrH, mzStrH*) override { return TC_MISSING(71); }
    unsigned combine2(mzStrH a, mzStrH b, mzStrH* out) override { return make(textOf(a) + textOf(b), out); }
    unsigned derivedCopy73(mzStrH, mzStrH*) override { return TC_MISSING(73); }
    unsigned derivedCopy74(mzStrH, mzStrH*) override { return TC_MISSING(74); }
    unsigned derivedCopy75(mzStrH, mzStrH*) override { return TC_MISSING(75); }
    unsigned derivedCopy76(mzStrH, mzStrH*) override { return TC_MISSING(76); }
    unsigned derivedCopy77(mzStrH, mzStrH*) override { return TC_MISSING(77); }
    unsigned derivedCopy78(mzStrH, mzStrH*) override { return TC_MISSING(78); }
    unsigned changeWith2(mzStrH, mzStrH, mzStrH) override { return TC_MISSING(79); }
    unsigned argInt64(mzStrH, int64_t, int, int, uint16_t, mzStrH*) override { return TC_MISSING(80); }
    unsigned toInt64(mzStrH, int64_t*, bool*) override { return TC_MISSING(81); }
    unsigned fromInt64(int64_t, int, mzStrH*) override { return TC_MISSING(82); }
};

}  // namespace

mzIStringService* theStringService() {
    static stringService service;
    return &service;
}

int liveStringCount() { return liveStrings.load(); }

}  // namespace teskcore
