// The string service of the core library stand-in. A handle is a pointer to a
// heap string object of UTF-16 code units; a null handle reads as empty.
//
// Text goes back to receivers in small pieces, as a real service may hand it
// over, so that callers must collect the pieces in order.
#include "services.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace teskcore {

namespace {

// Atomic counters, so counting needs no lock. liveStrings rises in each constructor and falls in
// the destructor; stringsMade only ever rises.
std::atomic<int> liveStrings{0};
std::atomic<int> stringsFromBytes{0};  // strings made from 8-bit text
std::atomic<int> stringsMade{0};       // every string object ever made

// A handle is a pointer to one of these objects; release deletes it.
struct tcString {
    std::wstring text;
    tcString() {
        ++liveStrings;
        ++stringsMade;
    }
    explicit tcString(std::wstring t) : text(std::move(t)) {
        ++liveStrings;
        ++stringsMade;
    }
    ~tcString() { --liveStrings; }
};

const std::wstring& stringTextOf(mzStrH h) {
    static const std::wstring empty;
    // A null handle reads as one shared empty string. The reference stays valid while the handle
    // lives unchanged.
    return h ? static_cast<tcString*>(h)->text : empty;
}

std::wstring fromCodePage(const char* text, int length, UINT codePage) {
    if (!text) return {};
    // A null text gives empty, and a negative length measures up to the terminating zero.
    // Conversion runs in two passes, the first only measuring.
    int n = length < 0 ? int(std::char_traits<char>::length(text)) : length;
    if (n == 0) return {};
    int wn = MultiByteToWideChar(codePage, 0, text, n, nullptr, 0);
    std::wstring w(size_t(wn), L'\0');
    MultiByteToWideChar(codePage, 0, text, n, w.data(), wn);
    return w;
}

std::string toCodePage(const std::wstring& w, UINT codePage) {
    if (w.empty()) return {};
    // The mirror of fromCodePage. It serves the byte receivers and the UTF-8 length query.
    int n = WideCharToMultiByte(codePage, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(codePage, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

unsigned makeString(std::wstring text, mzStrH* out) {
    // A null out returns 1 and allocates nothing. The new handle is owned by the caller until
    // release.
    if (!out) return 1;
    *out = new tcString(std::move(text));
    return 0;
}

// Every text is handed out in pieces of at most 5 units; 12 bytes go as 5, 5 and 2.
constexpr size_t kPiece = 5;

unsigned sendBytes(mzStrH h, mzIByteReceiver* r, UINT codePage) {
    if (!r) return 1;
    // The whole text is converted first and then sliced by bytes. A multi-byte character can
    // therefore span two pieces, and receivers must join the pieces before decoding.
    std::string s = toCodePage(stringTextOf(h), codePage);
    for (size_t at = 0; at < s.size(); at += kPiece) {
        size_t n = s.size() - at < kPiece ? s.size() - at : kPiece;
        // The first non-zero answer from the receiver stops the sending and returns 1. An empty
        // text sends nothing and returns 0.
        if (r->receive(s.data() + at, int(n)) != 0) return 1;
    }
    return 0;
}

unsigned sendWide(mzStrH h, mzIWCharReceiver* r) {
    if (!r) return 1;
    const std::wstring& w = stringTextOf(h);
    for (size_t at = 0; at < w.size(); at += kPiece) {
        size_t n = w.size() - at < kPiece ? w.size() - at : kPiece;
        // The text is sliced by UTF-16 units, so a surrogate pair can fall across two pieces.
        if (r->receive(w.data() + at, int(n)) != 0) return 1;
    }
    return 0;
}

// A null handle gives null, so every mutator returns 1 rather than writing.
std::wstring* mutableText(mzStrH h) { return h ? &static_cast<tcString*>(h)->text : nullptr; }

// One unit at a time goes through the Windows buffer function; sameAt and mapChar54 use it.
wchar_t lowerChar(wchar_t c) {
    wchar_t buffer[1] = {c};
    CharLowerBuffW(buffer, 1);
    return buffer[0];
}
wchar_t upperChar(wchar_t c) {
    wchar_t buffer[1] = {c};
    CharUpperBuffW(buffer, 1);
    return buffer[0];
}
std::wstring lowerText(std::wstring s) {
    if (!s.empty()) CharLowerBuffW(s.data(), DWORD(s.size()));
    return s;
}
std::wstring upperText(std::wstring s) {
    if (!s.empty()) CharUpperBuffW(s.data(), DWORD(s.size()));
    return s;
}

// Only these six ASCII blanks count; other Unicode spaces are kept.
bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\f' || c == L'\v'; }

std::wstring stringTrimmed(const std::wstring& s) {
    // Example: " \tab\n" trims to "ab"; a text of nothing but blanks trims to empty.
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

WORD charType(uint16_t code) {
    WORD type = 0;
    wchar_t c = wchar_t(code);
    // A failed query gives 0, so every charTest answers false for that code.
    if (!GetStringTypeW(CT_CTYPE1, &c, 1, &type)) return 0;
    return type;
}

bool sameAt(const std::wstring& s, size_t at, const std::wstring& find, int caseSensitive) {
    // Checked before the loop so no index runs past s. An empty find matches at every at up to the
    // length.
    if (at + find.size() > s.size()) return false;
    for (size_t i = 0; i < find.size(); ++i) {
        wchar_t a = s[at + i], b = find[i];
        // Without case sensitivity, two units match when their lowered forms are equal.
        if (a != b && (caseSensitive || lowerChar(a) != lowerChar(b))) return false;
    }
    return true;
}

// First occurrence at or after start (a negative start counts from the end);
// -1 when there is none.
int findForward(const std::wstring& s, const std::wstring& find, int start, int caseSensitive) {
    long long n = (long long)s.size();
    // Example: "abcabc", "c" with start -2 gives from = 4 and finds 5. A start of -10 clamps to 0,
    // and a start of 7 returns -1. An empty find returns from.
    long long from = start < 0 ? n + start : start;
    if (from < 0) from = 0;
    if (from > n) return -1;
    for (long long at = from; at + (long long)find.size() <= n; ++at) {
        if (sameAt(s, size_t(at), find, caseSensitive)) return int(at);
    }
    return -1;
}

// Last occurrence beginning at or before start; -1 searches from the end,
// other negative starts count from the end.
int findBackward(const std::wstring& s, const std::wstring& find, int start, int caseSensitive) {
    long long n = (long long)s.size();
    // Example: "abcabc", "ab" with start -1 gives from = 6, clamped to 4, and finds 3. A find
    // longer than s makes lastPossible negative, so the loop never runs and -1 comes back.
    long long from = start < 0 ? n + start + 1 : start;
    long long lastPossible = n - (long long)find.size();
    if (from > lastPossible) from = lastPossible;
    for (long long at = from; at >= 0; --at) {
        if (sameAt(s, size_t(at), find, caseSensitive)) return int(at);
    }
    return -1;
}

void replaceEvery(std::wstring& s, const std::wstring& find, const std::wstring& repl, int caseSensitive) {
    // An empty find would match at every position without advancing, so it is refused and the text
    // is left unchanged.
    if (find.empty()) return;
    std::wstring out;
    size_t at = 0;
    while (at < s.size()) {
        // Matches are taken left to right and never overlap: "aaa" with "aa" replaced by "b" gives
        // "ba".
        if (sameAt(s, at, find, caseSensitive)) {
            out += repl;
            at += find.size();
        } else {
            out += s[at++];
        }
    }
    s = std::move(out);
}

// Clamps [pos, pos+count) to the text; a negative count reaches the end.
bool clampRange(const std::wstring& s, int pos, int count, size_t* from, size_t* n) {
    // A pos equal to the length is allowed and gives an empty range at the end. A negative pos or
    // one past the end fails, and the callers then return 1.
    if (pos < 0 || size_t(pos) > s.size()) return false;
    *from = size_t(pos);
    size_t rest = s.size() - *from;
    *n = count < 0 || size_t(count) > rest ? rest : size_t(count);
    return true;
}

std::wstring integerText(unsigned long long magnitude, bool negative, int base) {
    // A base outside 2..36 falls back to 10. The do-while writes "0" for zero, and digits above 9
    // are lower-case letters: 255 in base 16 is "ff".
    if (base < 2 || base > 36) base = 10;
    static const wchar_t digits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::wstring out;
    do {
        out.insert(out.begin(), digits[magnitude % unsigned(base)]);
        magnitude /= unsigned(base);
    } while (magnitude);
    if (negative) out.insert(out.begin(), L'-');
    return out;
}
std::wstring signedText(long long v, int base) {
    // Negating in unsigned arithmetic keeps LLONG_MIN from overflowing; -255 in base 16 gives
    // "-ff".
    unsigned long long m = v < 0 ? 0ull - (unsigned long long)v : (unsigned long long)v;
    return integerText(m, v < 0, base);
}

std::wstring doubleText(double v, char format, int precision) {
    char printfFormat[8];
    char f = format;
    // Any letter other than e, E, f, F, g or G becomes 'g'. The precision is kept in 0..99, with a
    // negative one meaning 6.
    if (f != 'e' && f != 'E' && f != 'f' && f != 'F' && f != 'g' && f != 'G') f = 'g';
    if (precision < 0) precision = 6;
    if (precision > 99) precision = 99;
    // Builds a format such as "%.*f", so 3.5 with 'f' and precision 2 prints "3.50".
    std::snprintf(printfFormat, sizeof printfFormat, "%%.*%c", f);
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, printfFormat, precision, v);
    // snprintf cuts longer output to the buffer. The bytes are read in the ANSI code page.
    return fromCodePage(buffer, -1, CP_ACP);
}

// Pads on the left for a positive width, on the right for a negative one.
std::wstring padded(std::wstring text, int width, uint16_t fill) {
    // Example: "7" with width 3 and fill '0' gives "007"; width -3 gives "7" followed by two
    // fills. A text already as wide is returned unchanged.
    size_t w = size_t(width < 0 ? -(long long)width : width);
    if (text.size() >= w) return text;
    std::wstring pad(w - text.size(), wchar_t(fill));
    return width > 0 ? pad + text : text + pad;
}

// Replaces every occurrence of the lowest-numbered placeholder (%1 .. %99)
// by value; the text unchanged when it has none.
std::wstring fillPlaceholder(const std::wstring& s, const std::wstring& value) {
    // A placeholder reads at most two digits, so "%123" is %12 followed by "3". %0 and %00 are
    // never chosen as the lowest.
    int lowest = INT_MAX;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != L'%' || s[i + 1] < L'0' || s[i + 1] > L'9') continue;
        int n = s[i + 1] - L'0';
        if (i + 2 < s.size() && s[i + 2] >= L'0' && s[i + 2] <= L'9') n = n * 10 + (s[i + 2] - L'0');
        if (n > 0 && n < lowest) lowest = n;
    }
    // Example: "%2 of %1, %1" with value "x" gives "%2 of x, x".
    if (lowest == INT_MAX) return s;
    std::wstring out;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == L'%' && i + 1 < s.size() && s[i + 1] >= L'0' && s[i + 1] <= L'9') {
            size_t len = 2;
            int n = s[i + 1] - L'0';
            if (i + 2 < s.size() && s[i + 2] >= L'0' && s[i + 2] <= L'9') {
                n = n * 10 + (s[i + 2] - L'0');
                len = 3;
            }
            // Placeholders of any other number are copied through unchanged by the line below.
            if (n == lowest) {
                out += value;
                i += len;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

// Whole-text parses: surrounding blanks are allowed, anything else makes the
// text no number.
bool parseInteger(const std::wstring& s, long long lo, long long hi, long long* out) {
    std::wstring t = stringTrimmed(s);
    if (t.empty()) return false;
    wchar_t* end = nullptr;
    errno = 0;
    // Base 10 only. The text is already trimmed, and end must reach its terminating zero, so "42x"
    // fails while " 42 " gives 42.
    long long v = std::wcstoll(t.c_str(), &end, 10);
    if (errno == ERANGE || !end || *end != L'\0' || end == t.c_str()) return false;
    // A number that parses but lies outside the type's range fails: "40000" fails for int16.
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

template <class V>
unsigned parseInto(mzStrH h, V* out, bool* ok, long long lo, long long hi) {
    long long v = 0;
    bool good = parseInteger(stringTextOf(h), lo, hi, &v);
    // On failure out becomes 0, ok becomes false and 1 is returned. Either pointer may be null.
    if (out) *out = good ? V(v) : V(0);
    if (ok) *ok = good;
    return good ? 0 : 1;
}

uint64_t hashText(const std::wstring& s, uint64_t seed) {
    // The seed is mixed into a fixed starting value. Each unit is then xored in and multiplied, so
    // the same text and seed always give the same value.
    uint64_t h = 1469598103934665603ull ^ seed;
    for (wchar_t c : s) {
        h ^= uint64_t(uint16_t(c));
        h *= 1099511628211ull;
    }
    return h;
}

unsigned testInto(uint8_t* out, bool value) {
    // A non-zero flag is stored as exactly 1.
    if (!out) return 1;
    *out = value ? 1 : 0;
    return 0;
}

// Reports the slot by number and makes the method return 1.
#define TC_MISSING(slot) (reportMissing("mzIStringService", slot), 1u)

struct stringService final : staticServiceT<mzIStringService> {
    stringService() : staticServiceT("mzIStringService") {}

    unsigned createEmpty(mzStrH* out) override { return makeString({}, out); }
    unsigned createCopy(mzStrH source, mzStrH* out) override { return makeString(stringTextOf(source), out); }
    unsigned assign(mzStrH target, mzStrH source) override {
        std::wstring* t = mutableText(target);
        if (!t) return 1;
        // Assigning a string to itself changes nothing. A null source empties the target, and a
        // null target returns 1.
        if (target != source) *t = stringTextOf(source);
        return 0;
    }
    unsigned release(mzStrH* handle) override {
        if (!handle) return 1;
        // Deleting a null handle does nothing. The handle is nulled, so releasing the same cell
        // twice is harmless.
        delete static_cast<tcString*>(*handle);
        *handle = nullptr;
        return 0;
    }
    unsigned createFromBytes2(const char* text, int length, mzStrH* out) override {
        // The three byte constructors behave alike: ANSI code page, counted in stringsFromBytes.
        ++stringsFromBytes;
        return makeString(fromCodePage(text, length, CP_ACP), out);
    }
    unsigned createFromWide(const wchar_t* text, int length, mzStrH* out) override {
        if (!text) return makeString({}, out);
        // A negative length reads up to the terminating zero.
        return makeString(length < 0 ? std::wstring(text) : std::wstring(text, size_t(length)), out);
    }
    // The wide text from a to b; with a null b, n characters from a.
    unsigned create3(const void* a, const void* b, int n, mzStrH* out) override {
        const wchar_t* from = static_cast<const wchar_t*>(a);
        const wchar_t* to = static_cast<const wchar_t*>(b);
        if (!from) return makeString({}, out);
        // A b that lies before a gives an empty string; so does a non-positive n when b is null.
        if (to) return to < from ? makeString({}, out) : makeString(std::wstring(from, to), out);
        return makeString(n <= 0 ? std::wstring() : std::wstring(from, size_t(n)), out);
    }
    unsigned createFromBytes3(const char* text, int length, mzStrH* out) override {
        ++stringsFromBytes;
        return makeString(fromCodePage(text, length, CP_ACP), out);
    }
    unsigned createFromBytes(const char* text, int length, mzStrH* out) override {
        ++stringsFromBytes;
        return makeString(fromCodePage(text, length, CP_ACP), out);
    }
    unsigned createFromUtf16(const uint16_t* codes, int count, mzStrH* out) override {
        // A null pointer or a non-positive count gives an empty string.
        if (!codes || count <= 0) return makeString({}, out);
        return makeString(std::wstring(reinterpret_cast<const wchar_t*>(codes), size_t(count)), out);
    }
    unsigned writeBytes(mzStrH h, mzIByteReceiver* r) override { return sendBytes(h, r, CP_ACP); }
    unsigned writeWide(mzStrH h, mzIWCharReceiver* r) override { return sendWide(h, r); }
    unsigned writeBytesSel(mzStrH h, int selector, mzIByteReceiver* r) override {
        // Selector 1 sends UTF-8; every other selector sends the ANSI code page.
        return sendBytes(h, r, selector == 1 ? CP_UTF8 : CP_ACP);
    }
    unsigned writeBytesForCheck(mzStrH h, mzIByteReceiver* r) override { return sendBytes(h, r, CP_UTF8); }
    unsigned writeBytesForName(mzStrH h, mzIByteReceiver* r) override { return sendBytes(h, r, CP_ACP); }
    unsigned writeWideForBstr(mzStrH h, mzIWCharReceiver* r) override { return sendWide(h, r); }
    unsigned append(mzStrH h, mzStrH other) override {
        std::wstring* t = mutableText(h);
        // A null h returns 1; a null other appends nothing.
        if (!t) return 1;
        std::wstring add = stringTextOf(other);  // copy first: other may be h itself
        *t += add;
        return 0;
    }
    unsigned combineInPlace(mzStrH h, mzStrH other) override { return append(h, other); }
    unsigned substring(mzStrH h, int pos, int count, mzStrH* out) override {
        const std::wstring& s = stringTextOf(h);
        // A start past the end still succeeds, with an empty new string. A negative count reads to
        // the end, and a count beyond the end is cut to it.
        if (pos < 0 || size_t(pos) > s.size()) return makeString({}, out);
        return makeString(s.substr(size_t(pos), count < 0 ? std::wstring::npos : size_t(count)), out);
    }
    unsigned left(mzStrH h, int n, mzStrH* out) override {
        const std::wstring& s = stringTextOf(h);
        // An n longer than the text gives the whole text.
        return makeString(n <= 0 ? std::wstring() : s.substr(0, size_t(n)), out);
    }
    unsigned right(mzStrH h, int n, mzStrH* out) override {
        const std::wstring& s = stringTextOf(h);
        if (n <= 0) return makeString({}, out);
        return makeString(size_t(n) >= s.size() ? s : s.substr(s.size() - size_t(n)), out);
    }
    unsigned length(mzStrH h, int* out) override {
        if (!out) return 1;
        *out = int(stringTextOf(h).size());
        return 0;
    }
    // The length of the UTF-8 form.
    unsigned intProperty(mzStrH h, int* out) override {
        if (!out) return 1;
        *out = int(toCodePage(stringTextOf(h), CP_UTF8).size());
        return 0;
    }
    unsigned argString(mzStrH h, mzStrH arg, int width, uint16_t fill, mzStrH* out) override {
        // The argument is padded first and then put in place of the lowest placeholder: "%1/%2"
        // with "5", width 2 and fill '0' gives "05/%2".
        return makeString(fillPlaceholder(stringTextOf(h), padded(stringTextOf(arg), width, fill)), out);
    }
    unsigned argDouble(mzStrH h, double v, int width, char fmt, int prec, uint16_t fill, mzStrH* out) override {
        return makeString(fillPlaceholder(stringTextOf(h), padded(doubleText(v, fmt, prec), width, fill)), out);
    }
    unsigned argInt2(mzStrH h, int v, int width, int base, uint16_t fill, mzStrH* out) override {
        return argInt(h, v, width, base, fill, out);
    }
    unsigned argInt(mzStrH h, int v, int width, int base, uint16_t fill, mzStrH* out) override {
        return makeString(fillPlaceholder(stringTextOf(h), padded(signedText(v, base), width, fill)), out);
    }
    unsigned replaceAll(mzStrH h, mzStrH find, mzStrH repl, int caseSensitive) override {
        std::wstring* t = mutableText(h);
        if (!t) return 1;
        std::wstring f = stringTextOf(find), r = stringTextOf(repl);  // either may be h itself
        // The find and replacement texts are copied before the text changes, so passing h as
        // either is allowed.
        replaceEvery(*t, f, r, caseSensitive);
        return 0;
    }
    unsigned replaceRange(mzStrH h, int pos, int count, mzStrH repl) override {
        std::wstring* t = mutableText(h);
        size_t from = 0, n = 0;
        if (!t || !clampRange(*t, pos, count, &from, &n)) return 1;
        std::wstring r = stringTextOf(repl);
        // Example: "hello" with pos 1, count 3 and "EY" becomes "hEYo".
        t->replace(from, n, r);
        return 0;
    }
    unsigned clear(mzStrH h) override {
        std::wstring* t = mutableText(h);
        if (!t) return 1;
        t->clear();
        return 0;
    }
    unsigned compare(mzStrH h, mzStrH other, int caseSensitive, int* out) override {
        if (!out) return 1;
        const std::wstring &a = stringTextOf(h), &b = stringTextOf(other);
        int c;
        if (caseSensitive) {
            // Case-sensitive order compares UTF-16 unit values.
            c = a.compare(b);
        } else {
            // Subtracting CSTR_EQUAL turns the less, equal and greater answers into negative, zero
            // and positive.
            c = CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) - CSTR_EQUAL;
        }
        *out = c < 0 ? -1 : (c > 0 ? 1 : 0);
        return 0;
    }
    unsigned derivedCopy34(mzStrH h, mzStrH* out) override { return makeString(upperText(stringTextOf(h)), out); }
    unsigned derivedCopy35(mzStrH h, mzStrH* out) override { return makeString(stringTrimmed(stringTextOf(h)), out); }
    unsigned fill(mzStrH h, uint16_t ch, unsigned count) override {
        std::wstring* t = mutableText(h);
        // A count above 2^30 is refused. Otherwise the whole text becomes count copies of ch, and
        // 0 empties it.
        if (!t || count > (1u << 30)) return 1;
        t->assign(size_t(count), wchar_t(ch));
        return 0;
    }
    unsigned fromDouble(double v, char fmt, int prec, mzStrH* out) override { return makeString(doubleText(v, fmt, prec), out); }
    unsigned fromInt(int v, int base, mzStrH* out) override { return makeString(signedText(v, base), out); }
    unsigned fromUnsigned(unsigned v, int base, mzStrH* out) override { return makeString(integerText(v, false, base), out); }
    // Option keys and values: surrounding blanks removed, nothing else changed.
    unsigned optionCopy(mzStrH h, mzStrH* out) override { return makeString(stringTrimmed(stringTextOf(h)), out); }
    unsigned indexOf(mzStrH h, mzStrH find, int start, int caseSensitive, int* out) override {
        if (!out) return 1;
        *out = findForward(stringTextOf(h), stringTextOf(find), start, caseSensitive);
        return 0;
    }
    unsigned lastIndexOf(mzStrH h, mzStrH find, int start, int caseSensitive, int* out) override {
        if (!out) return 1;
        *out = findBackward(stringTextOf(h), stringTextOf(find), start, caseSensitive);
        return 0;
    }
    unsigned unused43() override { return TC_MISSING(43); }
    unsigned remove(mzStrH h, int pos, int count) override {
        std::wstring* t = mutableText(h);
        size_t from = 0, n = 0;
        // Example: "hello" with pos 1 and count -1 becomes "h".
        if (!t || !clampRange(*t, pos, count, &from, &n)) return 1;
        t->erase(from, n);
        return 0;
    }
    // A hash of the text under a seed, and the code at an index (0 past the end).
    uint64_t query45(mzStrH h, unsigned arg) override { return hashText(stringTextOf(h), arg); }
    uint64_t query46(mzStrH h, unsigned arg) override {
        const std::wstring& s = stringTextOf(h);
        // An index past the end gives 0 rather than failing.
        return arg < s.size() ? uint64_t(uint16_t(s[arg])) : 0;
    }
    unsigned toDouble(mzStrH h, double* out, bool* ok) override {
        std::wstring t = stringTrimmed(stringTextOf(h));
        wchar_t* end = nullptr;
        double v = 0;
        bool good = false;
        if (!t.empty()) {
            errno = 0;
            v = std::wcstod(t.c_str(), &end);
            // The whole trimmed text must be consumed, and a range error fails, so "1e400" and
            // "1.5x" both report false with 0.0.
            good = end && *end == L'\0' && end != t.c_str() && errno != ERANGE;
        }
        if (out) *out = good ? v : 0.0;
        if (ok) *ok = good;
        return good ? 0 : 1;
    }
    // Each width has its own range: "70000" passes toInt but fails toInt16.
    unsigned toInt(mzStrH h, int* out, bool* ok) override { return parseInto(h, out, ok, INT_MIN, INT_MAX); }
    unsigned toInt32a(mzStrH h, int32_t* out, bool* ok) override { return parseInto(h, out, ok, INT32_MIN, INT32_MAX); }
    unsigned toInt16(mzStrH h, int16_t* out, bool* ok) override { return parseInto(h, out, ok, INT16_MIN, INT16_MAX); }
    unsigned toInt32b(mzStrH h, int32_t* out, bool* ok) override { return parseInto(h, out, ok, INT32_MIN, INT32_MAX); }
    unsigned mapChar52(uint16_t* ch) override {
        if (!ch) return 1;
        *ch = uint16_t(upperChar(wchar_t(*ch)));
        return 0;
    }
    // Equals query45 with seed 0.
    uint64_t query53(mzStrH h) override { return hashText(stringTextOf(h), 0); }
    unsigned mapChar54(uint16_t* ch) override {
        if (!ch) return 1;
        *ch = uint16_t(lowerChar(wchar_t(*ch)));
        return 0;
    }
    // Case folding brings letters to lower case.
    unsigned changeCase(mzStrH h) override {
        std::wstring* t = mutableText(h);
        if (!t) return 1;
        *t = lowerText(*t);
        return 0;
    }
    // Normalised names: surrounding blanks removed and letters in lower case,
    // so that names differing only in letter case meet.
    unsigned normalised(mzStrH h, mzStrH* out) override { return makeString(lowerText(stringTrimmed(stringTextOf(h))), out); }
    unsigned lowerCopy(mzStrH h, mzStrH* out) override { return makeString(lowerText(stringTextOf(h)), out); }
    unsigned charAt(mzStrH h, int index, uint16_t* out) override {
        const std::wstring& s = stringTextOf(h);
        // A null out or an index outside the text returns 1.
        if (!out || index < 0 || size_t(index) >= s.size()) return 1;
        *out = uint16_t(s[size_t(index)]);
        return 0;
    }
    unsigned setCharAt(mzStrH h, int index, uint16_t code) override {
        std::wstring* t = mutableText(h);
        if (!t || index < 0 || size_t(index) >= t->size()) return 1;
        (*t)[size_t(index)] = wchar_t(code);
        return 0;
    }
    // Each test keeps one CT_CTYPE1 bit; charTest64 hands back all bits at once.
    unsigned charTest60(uint16_t code, uint8_t* out) override { return testInto(out, charType(code) & C1_SPACE); }
    unsigned charTest61(uint16_t code, uint8_t* out) override { return testInto(out, charType(code) & C1_DIGIT); }
    unsigned charTest62(uint16_t code, uint8_t* out) override { return testInto(out, charType(code) & C1_PUNCT); }
    unsigned charTest63(uint16_t code, uint8_t* out) override { return testInto(out, charType(code) & C1_UPPER); }
    unsigned charTest64(uint16_t code, unsigned* out) override {
        if (!out) return 1;
        *out = charType(code);
        return 0;
    }
    unsigned charTest65(uint16_t code, uint8_t* out) override { return testInto(out, charType(code) & C1_LOWER); }
    unsigned charTest66(uint16_t code, uint8_t* out) override { return testInto(out, charType(code) & C1_ALPHA); }
    unsigned unused67() override { return TC_MISSING(67); }
    unsigned unused68() override { return TC_MISSING(68); }
    unsigned derivedCopy69(mzStrH h, mzStrH* out) override { return makeString(stringTextOf(h), out); }
    // No translation domain is loaded here: every text translates to itself.
    unsigned translate(mzStrH h, mzStrH, mzStrH* out) override { return makeString(stringTextOf(h), out); }
    // Null handles read as empty, so they add nothing.
    unsigned combine3(mzStrH a, mzStrH b, mzStrH c, mzStrH* out) override { return makeString(stringTextOf(a) + stringTextOf(b) + stringTextOf(c), out); }
    unsigned combine2(mzStrH a, mzStrH b, mzStrH* out) override { return makeString(stringTextOf(a) + stringTextOf(b), out); }
    unsigned derivedCopy73(mzStrH h, mzStrH* out) override { return makeString(stringTextOf(h), out); }
    unsigned derivedCopy74(mzStrH h, mzStrH* out) override { return makeString(stringTextOf(h), out); }
    unsigned derivedCopy75(mzStrH h, mzStrH* out) override { return makeString(stringTextOf(h), out); }
    unsigned derivedCopy76(mzStrH h, mzStrH* out) override { return makeString(stringTextOf(h), out); }
    unsigned derivedCopy77(mzStrH h, mzStrH* out) override { return makeString(stringTextOf(h), out); }
    unsigned derivedCopy78(mzStrH h, mzStrH* out) override { return makeString(stringTextOf(h), out); }
    // Replaces every occurrence of a by b (case-sensitive).
    unsigned changeWith2(mzStrH h, mzStrH a, mzStrH b) override { return replaceAll(h, a, b, 1); }
    unsigned argInt64(mzStrH h, int64_t v, int width, int base, uint16_t fill, mzStrH* out) override {
        return makeString(fillPlaceholder(stringTextOf(h), padded(signedText(v, base), width, fill)), out);
    }
    // Covers the full 64-bit range; anything beyond it is caught as a range error by wcstoll.
    unsigned toInt64(mzStrH h, int64_t* out, bool* ok) override { return parseInto(h, out, ok, LLONG_MIN, LLONG_MAX); }
    unsigned fromInt64(int64_t v, int base, mzStrH* out) override { return makeString(signedText(v, base), out); }
};
#undef TC_MISSING

}  // namespace

mzIStringService* theStringService() {
    // A single instance, built on first use and kept for the process.
    static stringService service;
    return &service;
}

// Reads the atomic counters without locking; a value may be stale as soon as it is returned.
int liveStringCount() { return liveStrings.load(); }
int stringsMadeFromBytes() { return stringsFromBytes.load(); }
int stringObjectsMade() { return stringsMade.load(); }

// Unlike stringTextOf, a null handle gives null. The pointer aims into the string object and dies
// with its release.
const std::wstring* stringText(mzStrH h) { return h ? &static_cast<tcString*>(h)->text : nullptr; }

}  // namespace teskcore
