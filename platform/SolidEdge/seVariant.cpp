/*
 * Converts between COM VARIANT values, GUIDs, HRESULTs and text in both directions, with helpers
 * that build, describe, coerce and parse values. Readable forms come from variantText, which
 * follows by-reference variants through derefVariant, walks one-dimensional SAFEARRAYs element by
 * element through arrayElementText, and quotes strings with quoteText. The variantTo* functions
 * share changeType, so a left-out argument reports DISP_E_PARAMNOTFOUND and any failed coercion
 * reports DISP_E_TYPEMISMATCH. Parsing goes the other way: parseLong, parseDouble, parseGuid and
 * parseHresult accept only a whole text, and readQuoted is shared by unquoteText and splitWords.
 * Two lookup tables map VARTYPE and HRESULT values to their names for vtName, hresultText and
 * parseHresult.
 */
#include "seVariant.h"

#include <ole2.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace sestandin {

// The new wrapper starts as VT_EMPTY, so the tag and value can be set directly with nothing to
// free first; the wrapper clears the value when it is destroyed.
seVariantC seVariantC::ofLong(long value) {
    seVariantC r;
    V_VT(r.get()) = VT_I4;
    V_I4(r.get()) = value;
    return r;
}

seVariantC seVariantC::ofDouble(double value) {
    seVariantC r;
    V_VT(r.get()) = VT_R8;
    V_R8(r.get()) = value;
    return r;
}

seVariantC seVariantC::ofBool(bool value) {
    seVariantC r;
    V_VT(r.get()) = VT_BOOL;
    V_BOOL(r.get()) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return r;
}

// The returned wrapper owns the BSTR and frees it when it clears. Passing the length keeps
// embedded null characters.
seVariantC seVariantC::ofString(const std::wstring& value) {
    seVariantC r;
    V_VT(r.get()) = VT_BSTR;
    V_BSTR(r.get()) = SysAllocStringLen(value.data(), UINT(value.size()));
    return r;
}

// Works in two passes: the call with a null buffer returns the byte count, and the second call
// fills a string of exactly that size. Because lengths are passed explicitly, no terminator is
// written. Empty input returns early, since a zero length makes the conversion call fail.
std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// Parses as 64-bit and then range-checks, so values outside 32 bits are rejected even where long
// is wider. For example, "2147483648" fails and "-2147483648" passes. *end must be the terminator,
// so trailing text as in "12x" fails.
bool parseLong(const std::wstring& text, long& out) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    // wcstoll sets errno only on overflow, so errno must be cleared first or a stale value would
    // reject good input.
    errno = 0;
    long long v = std::wcstoll(text.c_str(), &end, 10);
    if (errno || !end || *end || v < -2147483648LL || v > 2147483647LL) return false;
    out = long(v);
    return true;
}

// Accepts the text only if wcstod consumed all of it, so "1.5" passes and "1.5m" fails. Any form
// wcstod reads, such as "1e3", also passes.
bool parseDouble(const std::wstring& text, double& out) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    errno = 0;
    double v = std::wcstod(text.c_str(), &end);
    if (!end || *end) return false;
    out = v;
    return true;
}

// Seventeen significant digits are enough for any double to read back to the same value through
// parseDouble. For example, 0.1 prints as 0.10000000000000001.
std::wstring numberText(double d) {
    wchar_t buf[40];
    std::swprintf(buf, 40, L"%.17g", d);
    return buf;
}

std::wstring fromUtf8(const std::string& text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), w.data(), n);
    return w;
}

// StringFromGUID2 writes the braced 38-character form plus its terminator. The zeroed buffer gives
// an empty result if the call fails.
std::wstring guidText(REFGUID guid) {
    wchar_t buf[64] = {0};
    StringFromGUID2(guid, buf, 64);
    return buf;
}

// Checks the exact braced layout before calling CLSIDFromString, because that function also
// accepts ProgID names. Positions 9, 14, 19 and 24 must be dashes, and every other position from 1
// to 36 must be a hex digit, as in {01234567-89AB-CDEF-0123-456789ABCDEF}.
bool parseGuid(const std::wstring& text, GUID& out) {
    if (text.size() != 38 || text.front() != L'{' || text.back() != L'}') return false;
    for (size_t i = 1; i < 37; ++i) {
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != L'-' : !std::iswxdigit(text[i])) return false;
    }
    return SUCCEEDED(CLSIDFromString(text.c_str(), &out));
}

namespace {

struct vtNameS {
    VARTYPE vt;
    const wchar_t* name;
};
// Holds names for base types only; vtName adds the VT_ARRAY and VT_BYREF flag bits itself.
const vtNameS vtNames[] = {
    {VT_EMPTY, L"VT_EMPTY"}, {VT_NULL, L"VT_NULL"},         {VT_I2, L"VT_I2"},     {VT_I4, L"VT_I4"},
    {VT_R4, L"VT_R4"},       {VT_R8, L"VT_R8"},             {VT_CY, L"VT_CY"},     {VT_DATE, L"VT_DATE"},
    {VT_BSTR, L"VT_BSTR"},   {VT_DISPATCH, L"VT_DISPATCH"}, {VT_ERROR, L"VT_ERROR"}, {VT_BOOL, L"VT_BOOL"},
    {VT_VARIANT, L"VT_VARIANT"}, {VT_UNKNOWN, L"VT_UNKNOWN"}, {VT_DECIMAL, L"VT_DECIMAL"}, {VT_I1, L"VT_I1"},
    {VT_UI1, L"VT_UI1"},     {VT_UI2, L"VT_UI2"},           {VT_UI4, L"VT_UI4"},   {VT_I8, L"VT_I8"},
    {VT_UI8, L"VT_UI8"},     {VT_INT, L"VT_INT"},           {VT_UINT, L"VT_UINT"},
};

struct hresultNameS {
    HRESULT hr;
    const wchar_t* name;
};
// hresultText and parseHresult both read this table, so a name printed by one is read back by the
// other. Both use the first matching entry.
const hresultNameS hresultNames[] = {
    {S_OK, L"S_OK"},
    {S_FALSE, L"S_FALSE"},
    {E_NOTIMPL, L"E_NOTIMPL"},
    {E_NOINTERFACE, L"E_NOINTERFACE"},
    {E_POINTER, L"E_POINTER"},
    {E_ABORT, L"E_ABORT"},
    {E_FAIL, L"E_FAIL"},
    {E_UNEXPECTED, L"E_UNEXPECTED"},
    {E_ACCESSDENIED, L"E_ACCESSDENIED"},
    {E_OUTOFMEMORY, L"E_OUTOFMEMORY"},
    {E_INVALIDARG, L"E_INVALIDARG"},
    {DISP_E_MEMBERNOTFOUND, L"DISP_E_MEMBERNOTFOUND"},
    {DISP_E_UNKNOWNNAME, L"DISP_E_UNKNOWNNAME"},
    {DISP_E_TYPEMISMATCH, L"DISP_E_TYPEMISMATCH"},
    {DISP_E_BADPARAMCOUNT, L"DISP_E_BADPARAMCOUNT"},
    {DISP_E_PARAMNOTFOUND, L"DISP_E_PARAMNOTFOUND"},
    {DISP_E_BADINDEX, L"DISP_E_BADINDEX"},
    {DISP_E_NONAMEDARGS, L"DISP_E_NONAMEDARGS"},
    {DISP_E_EXCEPTION, L"DISP_E_EXCEPTION"},
    {DISP_E_OVERFLOW, L"DISP_E_OVERFLOW"},
    {CONNECT_E_NOCONNECTION, L"CONNECT_E_NOCONNECTION"},
    {CONNECT_E_CANNOTCONNECT, L"CONNECT_E_CANNOTCONNECT"},
    {CLASS_E_CLASSNOTAVAILABLE, L"CLASS_E_CLASSNOTAVAILABLE"},
    {REGDB_E_CLASSNOTREG, L"REGDB_E_CLASSNOTREG"},
    {DRAGDROP_S_DROP, L"DRAGDROP_S_DROP"},
    {DRAGDROP_S_CANCEL, L"DRAGDROP_S_CANCEL"},
};

}  // namespace

// Masks off the flag bits, names the base type from the table or by its number, then adds the
// flags. For example, VT_BSTR|VT_BYREF gives "VT_BSTR|VT_BYREF", and an unlisted base 72 gives
// "VT_72".
std::wstring vtName(VARTYPE vt) {
    VARTYPE base = vt & VT_TYPEMASK;
    std::wstring name;
    for (const auto& n : vtNames)
        if (n.vt == base) name = n.name;
    if (name.empty()) name = L"VT_" + std::to_wstring(unsigned(base));
    if (vt & VT_ARRAY) name = L"VT_ARRAY|" + name;
    if (vt & VT_BYREF) name += L"|VT_BYREF";
    return name;
}

// Falls back to eight upper-case hex digits. The unsigned cast keeps failure codes, which are
// negative, from printing with a minus sign.
std::wstring hresultText(HRESULT hr) {
    for (const auto& n : hresultNames)
        if (n.hr == hr) return n.name;
    wchar_t buf[16];
    std::swprintf(buf, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return buf;
}

// Names match without regard to case, so "e_fail" works. Otherwise base 0 lets the text be
// decimal, 0x hex or leading-0 octal. A negative text such as "-1" wraps to a value above
// 0xFFFFFFFF in the unsigned parse, so the signed retry takes it, accepting values from -2^31 up
// to 0xFFFFFFFF.
bool parseHresult(const std::wstring& text, HRESULT& out) {
    for (const auto& n : hresultNames)
        if (equalsNoCase(text, n.name)) {
            out = n.hr;
            return true;
        }
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    unsigned long long value = std::wcstoull(text.c_str(), &end, 0);
    if (!end || *end || value > 0xFFFFFFFFull) {
        long long signedValue = std::wcstoll(text.c_str(), &end, 0);
        if (!end || *end || signedValue < -2147483648LL || signedValue > 0xFFFFFFFFLL) return false;
        out = HRESULT(signedValue);
        return true;
    }
    out = HRESULT(static_cast<unsigned long>(value));
    return true;
}

// Follows one level only, and only for VT_VARIANT|VT_BYREF with a non-null pointer; any other
// by-reference type is returned unchanged.
const VARIANT& derefVariant(const VARIANT& v) {
    if (V_VT(&v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(&v)) return *V_VARIANTREF(&v);
    return v;
}

bool isMissing(const VARIANT& v) {
    const VARIANT& d = derefVariant(v);
    return V_VT(&d) == VT_ERROR && V_ERROR(&d) == DISP_E_PARAMNOTFOUND;
}

namespace {

// Reads the element at index according to the array's element type; an unlisted type or a failed
// read gives "?". VT_BOOL shares the SHORT path, so a true element prints as -1. The VARIANT path
// gets a copy of the element, which the closing VariantClear releases.
std::wstring arrayElementText(SAFEARRAY* array, LONG index, VARTYPE vt) {
    VARIANT element;
    VariantInit(&element);
    std::wstring text = L"?";
    if (vt == VT_VARIANT) {
        if (SUCCEEDED(SafeArrayGetElement(array, &index, &element))) text = variantText(element);
    } else if (vt == VT_BSTR) {
        BSTR b = nullptr;
        if (SUCCEEDED(SafeArrayGetElement(array, &index, &b))) {
            text = quoteText(b ? std::wstring(b, SysStringLen(b)) : std::wstring());
            SysFreeString(b);
        }
    } else if (vt == VT_I4 || vt == VT_INT) {
        LONG l = 0;
        if (SUCCEEDED(SafeArrayGetElement(array, &index, &l))) text = std::to_wstring(l);
    } else if (vt == VT_R8) {
        double d = 0;
        if (SUCCEEDED(SafeArrayGetElement(array, &index, &d))) {
            V_VT(&element) = VT_R8;
            V_R8(&element) = d;
            text = variantText(element);
        }
    } else if (vt == VT_I2 || vt == VT_BOOL) {
        SHORT s = 0;
        if (SUCCEEDED(SafeArrayGetElement(array, &index, &s))) text = std::to_wstring(s);
    }
    VariantClear(&element);
    return text;
}

}  // namespace

std::wstring variantText(const VARIANT& in) {
    const VARIANT& v = derefVariant(in);
    VARTYPE vt = V_VT(&v);
    if (vt & VT_ARRAY) {
        // For VT_ARRAY|VT_BYREF the variant holds a pointer to the SAFEARRAY pointer, and either
        // level may be null.
        SAFEARRAY* array = (vt & VT_BYREF) ? (V_ARRAYREF(&v) ? *V_ARRAYREF(&v) : nullptr) : V_ARRAY(&v);
        if (!array) return L"null array";
        if (SafeArrayGetDim(array) != 1) return L"array";
        // If the bound calls fail, lo 0 and hi -1 give an empty list. At most 64 elements are
        // printed, with no marker for the rest.
        LONG lo = 0, hi = -1;
        SafeArrayGetLBound(array, 1, &lo);
        SafeArrayGetUBound(array, 1, &hi);
        std::wstring text = L"[";
        for (LONG i = lo; i <= hi && i - lo < 64; ++i) {
            if (i > lo) text += L", ";
            text += arrayElementText(array, i, vt & VT_TYPEMASK);
        }
        return text + L"]";
    }
    if (vt & VT_BYREF) {
        // A reference to a plain value: show the value referred to.
        VARIANT copy;
        VariantInit(&copy);
        std::wstring text = L"?";
        // VariantCopyInd copies the referenced value into a plain variant, which is printed and
        // then cleared.
        if (SUCCEEDED(VariantCopyInd(&copy, const_cast<VARIANT*>(&v)))) text = variantText(copy);
        VariantClear(&copy);
        return text;
    }
    switch (vt) {
    case VT_EMPTY: return L"empty";
    case VT_NULL: return L"null";
    case VT_BSTR: return quoteText(V_BSTR(&v) ? std::wstring(V_BSTR(&v), SysStringLen(V_BSTR(&v))) : std::wstring());
    case VT_BOOL: return V_BOOL(&v) ? L"true" : L"false";
    case VT_DISPATCH: return V_DISPATCH(&v) ? L"object" : L"null object";
    case VT_UNKNOWN: return V_UNKNOWN(&v) ? L"object" : L"null object";
    // A left-out argument prints as "missing", the same test isMissing makes.
    case VT_ERROR: return V_ERROR(&v) == DISP_E_PARAMNOTFOUND ? L"missing" : L"error " + hresultText(V_ERROR(&v));
    case VT_R4:
    case VT_R8:
    case VT_DATE: {
        // VT_DATE is shown as its raw numeric day value, not as a calendar date.
        double d = vt == VT_R4 ? V_R4(&v) : (vt == VT_R8 ? V_R8(&v) : V_DATE(&v));
        wchar_t buf[40];
        std::swprintf(buf, 40, L"%.17g", d);
        return buf;
    }
    default: {
        VARIANT copy;
        VariantInit(&copy);
        std::wstring text = L"?";
        // Other types, such as integers, currency and decimal, use the system conversion to BSTR;
        // a failed conversion leaves "?".
        if (SUCCEEDED(VariantChangeType(&copy, const_cast<VARIANT*>(&v), 0, VT_BSTR)) && V_BSTR(&copy))
            text.assign(V_BSTR(&copy), SysStringLen(V_BSTR(&copy)));
        VariantClear(&copy);
        return text;
    }
    }
}

namespace {

// Reports every failure of VariantChangeType as DISP_E_TYPEMISMATCH, including overflow, such as
// 3e9 converted to VT_I4.
HRESULT changeType(const VARIANT& v, VARTYPE vt, VARIANT& out) {
    const VARIANT& d = derefVariant(v);
    if (isMissing(d)) return DISP_E_PARAMNOTFOUND;
    VariantInit(&out);
    HRESULT hr = VariantChangeType(&out, const_cast<VARIANT*>(&d), 0, vt);
    return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

}  // namespace

HRESULT variantToLong(const VARIANT& v, long& out) {
    VARIANT c;
    HRESULT hr = changeType(v, VT_I4, c);
    if (SUCCEEDED(hr)) out = V_I4(&c);
    VariantClear(&c);
    return hr;
}

HRESULT variantToDouble(const VARIANT& v, double& out) {
    VARIANT c;
    HRESULT hr = changeType(v, VT_R8, c);
    if (SUCCEEDED(hr)) out = V_R8(&c);
    VariantClear(&c);
    return hr;
}

HRESULT variantToBool(const VARIANT& v, bool& out) {
    VARIANT c;
    HRESULT hr = changeType(v, VT_BOOL, c);
    // Any non-zero VT_BOOL counts as true, not only VARIANT_TRUE.
    if (SUCCEEDED(hr)) out = V_BOOL(&c) != VARIANT_FALSE;
    VariantClear(&c);
    return hr;
}

HRESULT variantToString(const VARIANT& v, std::wstring& out) {
    const VARIANT& d = derefVariant(v);
    // Objects and arrays are refused before conversion, so the conversion never has to turn an
    // object or an array into text.
    if (V_VT(&d) == VT_DISPATCH || V_VT(&d) == VT_UNKNOWN || (V_VT(&d) & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
    VARIANT c;
    HRESULT hr = changeType(v, VT_BSTR, c);
    if (SUCCEEDED(hr)) out = V_BSTR(&c) ? std::wstring(V_BSTR(&c), SysStringLen(V_BSTR(&c))) : std::wstring();
    VariantClear(&c);
    return hr;
}

// Control characters below 0x20 without a named escape become \xHH; for example, character 0x01
// becomes \x01. Characters from 0x20 up are kept as they are. readQuoted reverses every one of
// these escapes.
std::wstring quoteText(const std::wstring& text) {
    std::wstring q = L"\"";
    for (wchar_t c : text) {
        switch (c) {
        case L'\\': q += L"\\\\"; break;
        case L'"': q += L"\\\""; break;
        case L'\n': q += L"\\n"; break;
        case L'\r': q += L"\\r"; break;
        case L'\t': q += L"\\t"; break;
        default:
            if (c < 0x20) {
                wchar_t buf[8];
                std::swprintf(buf, 8, L"\\x%02X", unsigned(c));
                q += buf;
            } else {
                q += c;
            }
        }
    }
    return q + L"\"";
}

namespace {

// Reads one quoted text starting at text[pos] == '"'; pos ends after the
// closing quote.
bool readQuoted(const std::wstring& text, size_t& pos, std::wstring& out, bool escapes = true) {
    out.clear();
    ++pos;
    while (pos < text.size()) {
        wchar_t c = text[pos++];
        if (c == L'"') return true;
        if (c != L'\\') {
            out += c;
            continue;
        }
        // Without escapes, only a backslash directly before a quote changes meaning; "C:\dir\file"
        // keeps both backslashes.
        if (!escapes) {
            if (pos < text.size() && text[pos] == L'"') {
                out += L'"';
                ++pos;
            } else {
                out += c;
            }
            continue;
        }
        // A backslash as the last character is an unfinished escape, so parsing fails.
        if (pos >= text.size()) return false;
        wchar_t e = text[pos++];
        switch (e) {
        case L'\\': out += L'\\'; break;
        case L'"': out += L'"'; break;
        case L'n': out += L'\n'; break;
        case L'r': out += L'\r'; break;
        case L't': out += L'\t'; break;
        case L'x': {
            // \x needs exactly two hex digits; \x1F yields character 0x1F.
            if (pos + 2 > text.size() || !std::iswxdigit(text[pos]) || !std::iswxdigit(text[pos + 1])) return false;
            out += wchar_t(std::wcstoul(text.substr(pos, 2).c_str(), nullptr, 16));
            pos += 2;
            break;
        }
        // Unknown escapes fail rather than passing through.
        default: return false;
        }
    }
    // Reaching the end without a closing quote fails.
    return false;
}

}  // namespace

bool unquoteText(const std::wstring& quoted, std::wstring& out) {
    if (quoted.empty() || quoted[0] != L'"') return false;
    size_t pos = 0;
    // The closing quote must be the last character, so "a"b fails.
    return readQuoted(quoted, pos, out) && pos == quoted.size();
}

// A quote starts a quoted word only at the start of a word, so a"b stays one word. A quoted word
// ends at its closing quote, so "a"b yields the words a and b, and "" yields an empty word.
bool splitWords(const std::wstring& line, std::vector<std::wstring>& words, bool escapes) {
    words.clear();
    size_t pos = 0;
    while (pos < line.size()) {
        if (std::iswspace(line[pos])) {
            ++pos;
            continue;
        }
        std::wstring word;
        if (line[pos] == L'"') {
            if (!readQuoted(line, pos, word, escapes)) return false;
        } else {
            while (pos < line.size() && !std::iswspace(line[pos])) word += line[pos++];
        }
        words.push_back(word);
    }
    return true;
}

bool equalsNoCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && _wcsicmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace sestandin
