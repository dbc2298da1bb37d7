// Variant, text and id helpers of the stand-in.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <olectl.h>

#include <string>
#include <vector>

namespace sestandin {

// A VARIANT that clears itself.
class seVariantC {
public:
    seVariantC() { VariantInit(&v_); }
    seVariantC(const VARIANT& v) {
        VariantInit(&v_);
        VariantCopy(&v_, const_cast<VARIANT*>(&v));
    }
    seVariantC(const seVariantC& other) : seVariantC(other.v_) {}
    seVariantC& operator=(const seVariantC& other) {
        if (this != &other) {
            VariantClear(&v_);
            VariantCopy(&v_, const_cast<VARIANT*>(&other.v_));
        }
        return *this;
    }
    ~seVariantC() { VariantClear(&v_); }

    static seVariantC ofLong(long value);
    static seVariantC ofDouble(double value);
    static seVariantC ofBool(bool value);
    static seVariantC ofString(const std::wstring& value);

    VARIANT* get() { return &v_; }
    const VARIANT& ref() const { return v_; }
    VARTYPE vt() const { return V_VT(&v_); }

private:
    VARIANT v_;
};

std::string utf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);

// "{XXXXXXXX-...}" in upper case.
std::wstring guidText(REFGUID guid);
bool parseGuid(const std::wstring& text, GUID& out);

// "VT_I4", "VT_BSTR|VT_BYREF", "VT_ARRAY|VT_I4", ...
std::wstring vtName(VARTYPE vt);
// "S_OK", "E_NOTIMPL", "0x80070002", ...
std::wstring hresultText(HRESULT hr);
// A HRESULT from its text form: a name of hresultText or a number.
bool parseHresult(const std::wstring& text, HRESULT& out);

// The variant a by-reference variant refers to, else the variant itself.
const VARIANT& derefVariant(const VARIANT& v);
// A left-out optional argument: VT_ERROR holding DISP_E_PARAMNOTFOUND.
bool isMissing(const VARIANT& v);
// The value as short readable text: numbers, "text" for strings (quoted,
// with \" and \\ escaped), true/false, object, null, missing, [a, b] for
// one-dimensional arrays.
std::wstring variantText(const VARIANT& v);

// Conversions of an argument value (by-reference values are followed).
HRESULT variantToLong(const VARIANT& v, long& out);
HRESULT variantToDouble(const VARIANT& v, double& out);
HRESULT variantToBool(const VARIANT& v, bool& out);
HRESULT variantToString(const VARIANT& v, std::wstring& out);

// A whole text as a 32-bit integer or a double (false for anything else),
// and a double as text that reads back exactly (17 digits).
bool parseLong(const std::wstring& text, long& out);
bool parseDouble(const std::wstring& text, double& out);
std::wstring numberText(double d);

// Quoted text with \\, \", \n, \r, \t escaped; and back.
std::wstring quoteText(const std::wstring& text);
bool unquoteText(const std::wstring& quoted, std::wstring& out);

// Words of a line: blanks separate, double quotes group (with the escapes of
// quoteText; without escapes only \" stands for a quote and every other
// backslash is kept, as in Windows paths). False on an unterminated quote.
bool splitWords(const std::wstring& line, std::vector<std::wstring>& words, bool escapes = true);

bool equalsNoCase(const std::wstring& a, const std::wstring& b);

}  // namespace sestandin
