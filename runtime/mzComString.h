// The text value of the add-in. mzComStringC keeps no characters itself: it
// owns one handle to a string object of the core library's string service
// ("getStringService") and forwards every operation to that service. Its
// layout is the one-field cell mzStringCellS, so a string can be handed by
// address to every interface that takes a string cell.
//
// Companions: mzComCharC (one UTF-16 code unit), mzComCharRefC (a character of
// a string, for writing back) and the receivers through which the service
// hands text back as 8-bit or wide characters.
#pragma once

#include <comdef.h>  // _bstr_t and the COM support error it raises

#include <concepts>
#include <cstdint>
#include <string>

#include "mzComBase.h"
#include "tesk/stringService.h"

class mzComCharRefC;
class mzComStringC;

// The string service, fetched on first use and kept for the library's life;
// null (after the fatal message "Error Load Service:getStringService") when
// the core library does not offer it. The next call tries again.
mzIStringService* mzComStringService();

// One 16-bit code unit.
class mzComCharC {
public:
    mzComCharC() noexcept : code_(0) {}
    mzComCharC(uint16_t code) noexcept : code_(code) {}
    mzComCharC(wchar_t code) noexcept : code_(uint16_t(code)) {}
    mzComCharC(int code) noexcept : code_(uint16_t(code)) {}
    // An 8-bit character is widened as a signed byte: 0x80..0xFF become
    // 0xFF80..0xFFFF.
    mzComCharC(char c) noexcept : code_(uint16_t(int16_t(static_cast<signed char>(c)))) {}
    mzComCharC(const mzComCharRefC& ref) noexcept;

    uint16_t unicode() const noexcept { return code_; }

    mzComCharC& operator+=(int n) noexcept {
        code_ = uint16_t(code_ + n);
        return *this;
    }
    mzComCharC& operator-=(int n) noexcept {
        code_ = uint16_t(code_ - n);
        return *this;
    }

    friend bool operator==(mzComCharC a, mzComCharC b) noexcept { return a.code_ == b.code_; }
    friend bool operator!=(mzComCharC a, mzComCharC b) noexcept { return a.code_ != b.code_; }
    friend bool operator<(mzComCharC a, mzComCharC b) noexcept { return a.code_ < b.code_; }
    friend bool operator<=(mzComCharC a, mzComCharC b) noexcept { return a.code_ <= b.code_; }
    friend bool operator>(mzComCharC a, mzComCharC b) noexcept { return a.code_ > b.code_; }
    friend bool operator>=(mzComCharC a, mzComCharC b) noexcept { return a.code_ >= b.code_; }

    // Character tests of the string service; false when it is absent.
    bool isDigit() const;   // service operation 61
    bool isLetter() const;  // 66
    bool isSpace() const;   // 60
    bool isPunct() const;   // 62
    bool isUpper() const;   // 63
    unsigned category() const;  // 64
    bool isLower() const;   // 65

private:
    uint16_t code_;
};

// A character of a string, for writing: assigning, += and -= and the two
// mappings change the value and write it back at the index.
class mzComCharRefC {
public:
    mzComCharRefC(mzStrH handle, int index, mzComCharC value) noexcept
        : value_(value), handle_(handle), index_(index) {}

    mzComCharC value() const noexcept { return value_; }
    operator mzComCharC() const noexcept { return value_; }
    uint16_t unicode() const noexcept { return value_.unicode(); }
    int index() const noexcept { return index_; }

    mzComCharRefC& operator=(mzComCharC c);
    mzComCharRefC& operator=(const mzComCharRefC& other) { return *this = other.value_; }
    mzComCharRefC& operator+=(int n);
    mzComCharRefC& operator-=(int n);
    // In-place mappings of the service (operations 52 and 54): upper and
    // lower case in the stand-in core library.
    mzComCharRefC& mapUpper();
    mzComCharRefC& mapLower();

    friend bool operator==(const mzComCharRefC& a, mzComCharC b) { return a.value_ == b; }
    friend bool operator!=(const mzComCharRefC& a, mzComCharC b) { return a.value_ != b; }
    friend bool operator<(const mzComCharRefC& a, mzComCharC b) { return a.value_ < b; }
    friend bool operator>(const mzComCharRefC& a, mzComCharC b) { return a.value_ > b; }

private:
    void writeBack();

    mzComCharC value_;
    mzStrH handle_;  // not owned
    int index_;
};

inline mzComCharC::mzComCharC(const mzComCharRefC& ref) noexcept : code_(ref.unicode()) {}

class mzComStringC {
public:
    // Empty text (a handle to an empty string).
    mzComStringC();
    mzComStringC(const mzComStringC& other);
    mzComStringC(mzComStringC&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    // 8-bit text of the system code page; length -1 reads to the terminator.
    mzComStringC(const char* text, int length = -1);
    mzComStringC(const wchar_t* text, int length = -1);
    // A null _bstr_t gives an empty string.
    mzComStringC(const _bstr_t& text);
    // A one-character string.
    explicit mzComStringC(mzComCharC c);
    ~mzComStringC();

    mzComStringC& operator=(const mzComStringC& other);
    mzComStringC& operator=(mzComStringC&& other) noexcept;
    mzComStringC& operator=(const char* text);
    mzComStringC& operator=(const wchar_t* text);

    // A string that takes over a handle the caller owns (an out handle of a
    // service operation).
    static mzComStringC adoptHandle(mzStrH handle) noexcept {
        mzComStringC s(nullptr, adoptTag{});
        s.handle_ = handle;
        return s;
    }
    // The handle; null only after the value was moved away.
    mzStrH handle() const noexcept { return handle_; }
    // The string as a cross-module cell (same layout).
    mzStringCellS* cell() noexcept { return reinterpret_cast<mzStringCellS*>(this); }
    const mzStringCellS* cell() const noexcept { return reinterpret_cast<const mzStringCellS*>(this); }
    static mzComStringC& fromCell(mzStringCellS& c) noexcept { return *reinterpret_cast<mzComStringC*>(&c); }
    static const mzComStringC& fromCell(const mzStringCellS& c) noexcept {
        return *reinterpret_cast<const mzComStringC*>(&c);
    }

    mzComStringC& operator+=(const mzComStringC& other);
    mzComStringC& operator+=(const char* text);
    mzComStringC& operator+=(const wchar_t* text);

    // Below 0, 0 or above 0; cs 1 case-sensitive, 0 not.
    int compare(const mzComStringC& other, int cs = 1) const;
    // Number of 16-bit characters.
    int length() const;
    bool isEmpty() const { return length() == 0; }

    mzComStringC left(int n) const;
    mzComStringC right(int n) const;
    // count -1 takes everything from the position on.
    mzComStringC mid(int position, int count = -1) const;

    // -1 when absent; lastIndexOf from -1 searches from the end.
    int indexOf(const mzComStringC& text, int start = 0, int cs = 1) const;
    int lastIndexOf(const mzComStringC& text, int start = -1, int cs = 1) const;
    bool contains(const mzComStringC& text, int cs = 1) const;
    bool startsWith(const mzComStringC& text, int cs = 1) const;
    bool endsWith(const mzComStringC& text, int cs = 1) const;
    bool contains(mzComCharC c, int cs = 1) const;
    bool startsWith(mzComCharC c, int cs = 1) const;
    bool endsWith(mzComCharC c, int cs = 1) const;
    bool contains(char c, int cs = 1) const { return contains(mzComCharC(c), cs); }
    bool startsWith(char c, int cs = 1) const { return startsWith(mzComCharC(c), cs); }
    bool endsWith(char c, int cs = 1) const { return endsWith(mzComCharC(c), cs); }

    // In place: every occurrence, or the range [position, position+count).
    void replace(const mzComStringC& find, const mzComStringC& replacement, int cs = 1);
    void replace(int position, int count, const mzComStringC& replacement);
    void remove(int position, int count);
    void clear();

    // A copy with the lowest-numbered remaining placeholder (%1, %2, ...)
    // replaced by the argument's text, padded on the left with fill to
    // fieldWidth characters when fieldWidth is above 0.
    mzComStringC arg(const mzComStringC& value, int fieldWidth = 0, mzComCharC fill = mzComCharC(' ')) const;
    mzComStringC arg(int value, int base = 10, int fieldWidth = 0, mzComCharC fill = mzComCharC(' ')) const;
    // Only for a double argument, so that the int form with a character fill
    // (arg(n, 10, 10, '0')) is never ambiguous.
    template <class D>
        requires std::same_as<D, double>
    mzComStringC arg(D value, char format = 'g', int precision = -1, int fieldWidth = 0,
                     mzComCharC fill = mzComCharC(' ')) const {
        return argDouble(value, format, precision, fieldWidth, fill);
    }
    mzComStringC argDouble(double value, char format = 'g', int precision = -1, int fieldWidth = 0,
                           mzComCharC fill = mzComCharC(' ')) const;
    mzComStringC argInt2(int value, int base = 10, int fieldWidth = 0, mzComCharC fill = mzComCharC(' ')) const;
    mzComStringC arg(int64_t value, int base = 10, int fieldWidth = 0, mzComCharC fill = mzComCharC(' ')) const;

    // Text of a number; a double with format 'g' and precision p is written
    // as %.<p>g writes it.
    static mzComStringC number(double value, char format = 'g', int precision = 6);
    static mzComStringC number(int value, int base = 10);
    static mzComStringC number(unsigned value, int base = 10);
    static mzComStringC number(int64_t value, int base = 10);

    // 0 and ok false when the text is no number.
    double toDouble(bool* ok = nullptr) const;
    int toInt(bool* ok = nullptr) const;
    int32_t toLong(bool* ok = nullptr) const;    // 49
    int16_t toShort(bool* ok = nullptr) const;   // 50
    int32_t toInt32(bool* ok = nullptr) const;   // 51
    int64_t toInt64(bool* ok = nullptr) const;   // 81

    mzComStringC toLower() const;
    // Deterministic, idempotent; names differing only in letter case give
    // the same result.
    mzComStringC normalized() const;
    // Keeps plain identifiers and patterns as they are.
    mzComStringC cleaned() const;
    // In place: brings the letters to one case.
    void caseFold();
    // The text translated in the translation context (a module name); the
    // text itself when there is no translation.
    mzComStringC translate(const mzComStringC& context) const;
    // Splits off and returns the part before the first separator (searched
    // case-sensitively); the string keeps the rest after the separator, or
    // becomes empty when there is none.
    mzComStringC takeToken(const mzComStringC& separator);

    mzComCharRefC operator[](int index);
    mzComCharC at(int index) const;

    std::string toLocal8Bit() const;    // the system's 8-bit code page
    std::string toStdString() const;    // names, debug output
    std::string toByteString() const;   // check values, exception texts
    std::wstring toStdWString() const;  // every character, zeros included
    _bstr_t toBstr() const;             // up to the first zero character
    static mzComStringC fromBstr(const _bstr_t& text);
    static mzComStringC fromText(const char* text, int length = -1);
    static mzComStringC fromAscii(const char* text, int length = -1);
    static mzComStringC fromWide(const wchar_t* text, int length = -1);
    // Writes toStdString() to the debugger output.
    void debugPrint() const;

    // Forwarders of the service's remaining operations.
    static mzComStringC fromText2(const char* text, int length = -1);             // 7
    static mzComStringC create3(const void* a, const void* b, int n);             // 9
    static mzComStringC fromText3(const char* text, int length = -1);             // 10
    static mzComStringC fromUtf16(const uint16_t* codes, int count);              // 12
    std::string toBytes(int selector) const;                                      // 15
    void combine(const mzComStringC& other);                                      // 20
    void changeWith(const mzComStringC& a, const mzComStringC& b);                // 79
    int intProperty() const;                                                      // 25
    uint64_t query45(unsigned arg) const;                                         // 45
    uint64_t query46(unsigned arg) const;                                         // 46
    uint64_t query53() const;                                                     // 53
    mzComStringC derivedCopy(int operation) const;  // 34, 35, 69, 73..78; else an empty string
    static mzComStringC combine2(const mzComStringC& a, const mzComStringC& b);   // 72
    static mzComStringC combine3(const mzComStringC& a, const mzComStringC& b, const mzComStringC& c);  // 71
    void fill(mzComCharC c, unsigned count);                                      // 36

private:
    struct adoptTag {};
    mzComStringC(std::nullptr_t, adoptTag) noexcept : handle_(nullptr) {}

    mzStrH handle_;
};

bool operator==(const mzComStringC& a, const mzComStringC& b);
bool operator!=(const mzComStringC& a, const mzComStringC& b);
bool operator<(const mzComStringC& a, const mzComStringC& b);
bool operator<=(const mzComStringC& a, const mzComStringC& b);
bool operator>(const mzComStringC& a, const mzComStringC& b);
bool operator>=(const mzComStringC& a, const mzComStringC& b);

mzComStringC operator+(const mzComStringC& a, const mzComStringC& b);
mzComStringC operator+(const mzComStringC& a, const char* b);
mzComStringC operator+(const char* a, const mzComStringC& b);
mzComStringC operator+(const mzComStringC& a, const wchar_t* b);
mzComStringC operator+(const wchar_t* a, const mzComStringC& b);

// ---------------------------------------------------------------------------
// Receivers through which the service hands text back. Each collects the
// pieces of any number of receive calls in order. Created with a count of 0;
// hold them through a smart pointer.

class mzIByteReceiverImpl : public mzComBaseC, public mzIByteReceiver {
public:
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override;
    MZCOM_FORWARD_REFCOUNT_TO_BASE()
    unsigned receive(const char* chars, int count) override;

    const std::string& buffer() const { return buffer_; }

private:
    std::string buffer_;
};

class mzIWCharReceiverImpl : public mzComBaseC, public mzIWCharReceiver {
public:
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override;
    MZCOM_FORWARD_REFCOUNT_TO_BASE()
    unsigned receive(const wchar_t* chars, int count) override;

    const std::wstring& buffer() const { return buffer_; }

private:
    std::wstring buffer_;
};
