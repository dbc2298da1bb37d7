// mzComStringC and its companions: every operation is one call of the core
// library's string service.
#include "mzComString.h"

#include <windows.h>

#include "startupLoader.h"

namespace {

// Every operation in this file reaches the string service through this accessor; the service may
// be absent, so each caller presets its outputs and keeps them when no call happens.
coreServiceT<mzIStringService> stringServiceAccess("getStringService");

template <class OpF>
unsigned callStringService(OpF&& op) {
    // Returns the operation's status; every caller in this file discards it and reads its preset
    // outputs instead.
    return stringServiceAccess.call(op);
}

// A string that owns the out handle of a service operation; an operation that
// left no handle (absent service, failure) gives an empty string that still
// has a handle whenever the service is there.
mzComStringC ownResult(mzStrH h) {
    if (!h) callStringService([&](mzIStringService* s) { return s->createEmpty(&h); });
    return mzComStringC::adoptHandle(h);
}

template <class OpF>
mzComStringC newString(OpF&& op) {
    // Preset to null, so an absent service or a failed operation falls through to ownResult's
    // empty fallback.
    mzStrH h = nullptr;
    callStringService([&](mzIStringService* s) { return op(s, &h); });
    return ownResult(h);
}

// Runs a write operation of the service into a fresh receiver and returns the
// collected text. The receiver is held by a smart pointer, so it goes away
// also when copying the text throws.
template <class ImplT, class IfaceT, class OpF>
auto receiveText(OpF&& op) {
    mzComObjPtrT<ImplT> receiver(new ImplT);
    // The service writes through the receiver's interface pointer; each receive call appends one
    // chunk to the receiver's buffer.
    callStringService([&](mzIStringService* s) { return op(s, static_cast<IfaceT*>(receiver.get())); });
    return receiver->buffer();
}

mzComStringC oneCharString(mzComCharC c) { return mzComStringC(c); }

// Each predicate passes its service method as a member pointer; result starts at 0, so an absent
// service answers false.
bool charTest(unsigned (mzIStringService::*test)(uint16_t, uint8_t*), uint16_t code) {
    uint8_t result = 0;
    callStringService([&](mzIStringService* s) { return (s->*test)(code, &result); });
    return result != 0;
}

}  // namespace

mzIStringService* mzComStringService() { return stringServiceAccess.get(); }

// ---------------------------------------------------------------------------
// mzComCharC

bool mzComCharC::isSpace() const { return charTest(&mzIStringService::charTest60, code_); }
bool mzComCharC::isDigit() const { return charTest(&mzIStringService::charTest61, code_); }
bool mzComCharC::isPunct() const { return charTest(&mzIStringService::charTest62, code_); }
bool mzComCharC::isUpper() const { return charTest(&mzIStringService::charTest63, code_); }
bool mzComCharC::isLower() const { return charTest(&mzIStringService::charTest65, code_); }
bool mzComCharC::isLetter() const { return charTest(&mzIStringService::charTest66, code_); }
unsigned mzComCharC::category() const {
    unsigned result = 0;
    callStringService([&](mzIStringService* s) { return s->charTest64(code_, &result); });
    return result;
}

// ---------------------------------------------------------------------------
// mzComCharRefC

void mzComCharRefC::writeBack() {
    // The reference keeps its own copy of the character in value_; each change updates that copy,
    // then writes it to index_ of the string whose handle was taken at operator[].
    uint16_t code = value_.unicode();
    callStringService([&](mzIStringService* s) { return s->setCharAt(handle_, index_, code); });
}

mzComCharRefC& mzComCharRefC::operator=(mzComCharC c) {
    value_ = c;
    writeBack();
    return *this;
}
mzComCharRefC& mzComCharRefC::operator+=(int n) {
    value_ += n;
    writeBack();
    return *this;
}
mzComCharRefC& mzComCharRefC::operator-=(int n) {
    value_ -= n;
    writeBack();
    return *this;
}
mzComCharRefC& mzComCharRefC::mapUpper() {
    uint16_t code = value_.unicode();
    // The code goes in and comes back mapped; with no service it stays unchanged and the same
    // character is written back.
    callStringService([&](mzIStringService* s) { return s->mapChar52(&code); });
    value_ = mzComCharC(code);
    writeBack();
    return *this;
}
mzComCharRefC& mzComCharRefC::mapLower() {
    uint16_t code = value_.unicode();
    callStringService([&](mzIStringService* s) { return s->mapChar54(&code); });
    value_ = mzComCharC(code);
    writeBack();
    return *this;
}

// ---------------------------------------------------------------------------
// Construction, destruction, assignment

mzComStringC::mzComStringC() : handle_(nullptr) {
    // With no service the handle stays null; the destructor and copy assignment both allow for
    // that.
    callStringService([&](mzIStringService* s) { return s->createEmpty(&handle_); });
}

mzComStringC::mzComStringC(const mzComStringC& other) : handle_(nullptr) {
    mzStrH source = other.handle_;
    // The copy gets a handle of its own from createCopy, so later changes to either string do not
    // reach the other.
    callStringService([&](mzIStringService* s) { return s->createCopy(source, &handle_); });
}

mzComStringC::mzComStringC(const char* text, int length) : handle_(nullptr) {
    callStringService([&](mzIStringService* s) { return s->createFromBytes(text, length, &handle_); });
}

mzComStringC::mzComStringC(const wchar_t* text, int length) : handle_(nullptr) {
    callStringService([&](mzIStringService* s) { return s->createFromWide(text, length, &handle_); });
}

mzComStringC::mzComStringC(const _bstr_t& text) : handle_(nullptr) {
    // The pointer refers to text's own wide buffer, which lives through this call.
    const wchar_t* wide = static_cast<const wchar_t*>(text);
    callStringService([&](mzIStringService* s) { return s->createFromWide(wide, -1, &handle_); });
}

mzComStringC::mzComStringC(mzComCharC c) : handle_(nullptr) {
    uint16_t code = c.unicode();
    callStringService([&](mzIStringService* s) { return s->createFromUtf16(&code, 1, &handle_); });
}

mzComStringC::~mzComStringC() {
    // A null handle, left by a move or by construction without the service, is not released.
    if (handle_) callStringService([&](mzIStringService* s) { return s->release(&handle_); });
}

mzComStringC& mzComStringC::operator=(const mzComStringC& other) {
    mzStrH source = other.handle_;
    // An existing handle is refilled in place with assign; a null one gets a fresh copy instead.
    if (handle_) {
        callStringService([&](mzIStringService* s) { return s->assign(handle_, source); });
    } else {
        callStringService([&](mzIStringService* s) { return s->createCopy(source, &handle_); });
    }
    return *this;
}

mzComStringC& mzComStringC::operator=(mzComStringC&& other) noexcept {
    // Without this check a self-move would release the handle it just kept.
    if (this == &other) return *this;
    mzStrH old = handle_;
    handle_ = other.handle_;
    // The source keeps a null handle; its destructor then skips the release.
    other.handle_ = nullptr;
    if (old) callStringService([&](mzIStringService* s) { return s->release(&old); });
    return *this;
}

mzComStringC& mzComStringC::operator=(const char* text) {
    // Builds a temporary and move-assigns it: this string's old handle is released and the
    // temporary's adopted, so the temporary dies with a null handle.
    mzComStringC fresh(text, -1);
    return *this = static_cast<mzComStringC&&>(fresh);
}

mzComStringC& mzComStringC::operator=(const wchar_t* text) {
    mzComStringC fresh(text, -1);
    return *this = static_cast<mzComStringC&&>(fresh);
}

// ---------------------------------------------------------------------------
// Concatenation and comparison

mzComStringC& mzComStringC::operator+=(const mzComStringC& other) {
    // a += a passes the same handle as target and source.
    mzStrH add = other.handle_;
    callStringService([&](mzIStringService* s) { return s->append(handle_, add); });
    return *this;
}
mzComStringC& mzComStringC::operator+=(const char* text) { return *this += mzComStringC(text); }
mzComStringC& mzComStringC::operator+=(const wchar_t* text) { return *this += mzComStringC(text); }

mzComStringC operator+(const mzComStringC& a, const mzComStringC& b) {
    // Copies a first, so neither operand changes.
    mzComStringC result(a);
    result += b;
    return result;
}
mzComStringC operator+(const mzComStringC& a, const char* b) { return a + mzComStringC(b); }
mzComStringC operator+(const char* a, const mzComStringC& b) {
    mzComStringC result(a);
    result += b;
    return result;
}
mzComStringC operator+(const mzComStringC& a, const wchar_t* b) { return a + mzComStringC(b); }
mzComStringC operator+(const wchar_t* a, const mzComStringC& b) {
    mzComStringC result(a);
    result += b;
    return result;
}

int mzComStringC::compare(const mzComStringC& other, int cs) const {
    int result = 0;
    mzStrH b = other.handle_;
    // result starts at 0, so with no service every pair compares equal: == answers true and <
    // answers false.
    callStringService([&](mzIStringService* s) { return s->compare(handle_, b, cs, &result); });
    return result;
}

// All six operators pass cs 1 to compare.
bool operator==(const mzComStringC& a, const mzComStringC& b) { return a.compare(b, 1) == 0; }
bool operator!=(const mzComStringC& a, const mzComStringC& b) { return a.compare(b, 1) != 0; }
bool operator<(const mzComStringC& a, const mzComStringC& b) { return a.compare(b, 1) < 0; }
bool operator<=(const mzComStringC& a, const mzComStringC& b) { return a.compare(b, 1) <= 0; }
bool operator>(const mzComStringC& a, const mzComStringC& b) { return a.compare(b, 1) > 0; }
bool operator>=(const mzComStringC& a, const mzComStringC& b) { return a.compare(b, 1) >= 0; }

// ---------------------------------------------------------------------------
// Length, parts, searching

int mzComStringC::length() const {
    int n = 0;
    // n starts at 0, so with no service every string has length 0.
    callStringService([&](mzIStringService* s) { return s->length(handle_, &n); });
    return n;
}

mzComStringC mzComStringC::left(int n) const {
    return newString([&](mzIStringService* s, mzStrH* out) { return s->left(handle_, n, out); });
}
mzComStringC mzComStringC::right(int n) const {
    return newString([&](mzIStringService* s, mzStrH* out) { return s->right(handle_, n, out); });
}
mzComStringC mzComStringC::mid(int position, int count) const {
    return newString([&](mzIStringService* s, mzStrH* out) { return s->substring(handle_, position, count, out); });
}

int mzComStringC::indexOf(const mzComStringC& text, int start, int cs) const {
    // Preset to -1, so an absent service reads as not found.
    int result = -1;
    mzStrH find = text.handle_;
    callStringService([&](mzIStringService* s) { return s->indexOf(handle_, find, start, cs, &result); });
    return result;
}
int mzComStringC::lastIndexOf(const mzComStringC& text, int start, int cs) const {
    int result = -1;
    mzStrH find = text.handle_;
    callStringService([&](mzIStringService* s) { return s->lastIndexOf(handle_, find, start, cs, &result); });
    return result;
}

bool mzComStringC::contains(const mzComStringC& text, int cs) const { return indexOf(text, 0, cs) >= 0; }
// Searches for the first match from 0, so the result is true only when that first match is at
// position 0.
bool mzComStringC::startsWith(const mzComStringC& text, int cs) const { return indexOf(text, 0, cs) == 0; }
bool mzComStringC::endsWith(const mzComStringC& text, int cs) const {
    // d is the only start where text fits at the end: "report.txt" (10) and ".txt" (4) give d 6,
    // and the search from 6 must land at 6; a longer text gives d below 0.
    int d = length() - text.length();
    if (d < 0) return false;
    return indexOf(text, d, cs) == d;
}
bool mzComStringC::contains(mzComCharC c, int cs) const { return contains(oneCharString(c), cs); }
bool mzComStringC::startsWith(mzComCharC c, int cs) const { return startsWith(oneCharString(c), cs); }
bool mzComStringC::endsWith(mzComCharC c, int cs) const {
    int n = length();
    // An empty string ends with no character; otherwise only the last index, n - 1, is searched.
    if (n == 0) return false;
    return indexOf(oneCharString(c), n - 1, cs) == n - 1;
}

// ---------------------------------------------------------------------------
// Changes in place

void mzComStringC::replace(const mzComStringC& find, const mzComStringC& replacement, int cs) {
    mzStrH f = find.handle_, r = replacement.handle_;
    // The service changes this string's own handle in place; nothing new is created.
    callStringService([&](mzIStringService* s) { return s->replaceAll(handle_, f, r, cs); });
}
void mzComStringC::replace(int position, int count, const mzComStringC& replacement) {
    mzStrH r = replacement.handle_;
    callStringService([&](mzIStringService* s) { return s->replaceRange(handle_, position, count, r); });
}
void mzComStringC::remove(int position, int count) {
    callStringService([&](mzIStringService* s) { return s->remove(handle_, position, count); });
}
void mzComStringC::clear() {
    callStringService([&](mzIStringService* s) { return s->clear(handle_); });
}
void mzComStringC::caseFold() {
    callStringService([&](mzIStringService* s) { return s->changeCase(handle_); });
}
void mzComStringC::combine(const mzComStringC& other) {
    mzStrH o = other.handle_;
    callStringService([&](mzIStringService* s) { return s->combineInPlace(handle_, o); });
}
void mzComStringC::changeWith(const mzComStringC& a, const mzComStringC& b) {
    mzStrH ha = a.handle_, hb = b.handle_;
    callStringService([&](mzIStringService* s) { return s->changeWith2(handle_, ha, hb); });
}
void mzComStringC::fill(mzComCharC c, unsigned count) {
    // The fill character is passed as its UTF-16 code.
    callStringService([&](mzIStringService* s) { return s->fill(handle_, c.unicode(), count); });
}

// ---------------------------------------------------------------------------
// Placeholders and numbers

mzComStringC mzComStringC::arg(const mzComStringC& value, int fieldWidth, mzComCharC fill) const {
    mzStrH v = value.handle_;
    return newString(
        [&](mzIStringService* s, mzStrH* out) { return s->argString(handle_, v, fieldWidth, fill.unicode(), out); });
}
mzComStringC mzComStringC::arg(int value, int base, int fieldWidth, mzComCharC fill) const {
    return newString([&](mzIStringService* s, mzStrH* out) {
        // The service takes fieldWidth before base, the reverse of this method's parameter order.
        return s->argInt(handle_, value, fieldWidth, base, fill.unicode(), out);
    });
}
mzComStringC mzComStringC::argDouble(double value, char format, int precision, int fieldWidth, mzComCharC fill) const {
    return newString([&](mzIStringService* s, mzStrH* out) {
        // The service takes fieldWidth before format and precision, unlike this method's parameter
        // order.
        return s->argDouble(handle_, value, fieldWidth, format, precision, fill.unicode(), out);
    });
}
mzComStringC mzComStringC::argInt2(int value, int base, int fieldWidth, mzComCharC fill) const {
    return newString([&](mzIStringService* s, mzStrH* out) {
        return s->argInt2(handle_, value, fieldWidth, base, fill.unicode(), out);
    });
}
mzComStringC mzComStringC::arg(int64_t value, int base, int fieldWidth, mzComCharC fill) const {
    return newString([&](mzIStringService* s, mzStrH* out) {
        return s->argInt64(handle_, value, fieldWidth, base, fill.unicode(), out);
    });
}

mzComStringC mzComStringC::number(double value, char format, int precision) {
    return newString([&](mzIStringService* s, mzStrH* out) { return s->fromDouble(value, format, precision, out); });
}
mzComStringC mzComStringC::number(int value, int base) {
    return newString([&](mzIStringService* s, mzStrH* out) { return s->fromInt(value, base, out); });
}
mzComStringC mzComStringC::number(unsigned value, int base) {
    return newString([&](mzIStringService* s, mzStrH* out) { return s->fromUnsigned(value, base, out); });
}
mzComStringC mzComStringC::number(int64_t value, int base) {
    return newString([&](mzIStringService* s, mzStrH* out) { return s->fromInt64(value, base, out); });
}

// ---------------------------------------------------------------------------
// Parsing: the result is preset to 0 and ok to false, so an absent service or
// a text that is no number gives 0 and false.

namespace {
template <class V, class OpF>
V parseWith(bool* ok, OpF&& op) {
    V value = 0;
    bool localOk = false;
    callStringService([&](mzIStringService* s) { return op(s, &value, &localOk); });
    // A value left by a failed parse is dropped, so a false ok always comes with 0; ok may be null
    // when the caller does not need it.
    if (!localOk) value = 0;
    if (ok) *ok = localOk;
    return value;
}
}  // namespace

double mzComStringC::toDouble(bool* ok) const {
    return parseWith<double>(ok, [&](mzIStringService* s, double* v, bool* k) { return s->toDouble(handle_, v, k); });
}
int mzComStringC::toInt(bool* ok) const {
    return parseWith<int>(ok, [&](mzIStringService* s, int* v, bool* k) { return s->toInt(handle_, v, k); });
}
int32_t mzComStringC::toLong(bool* ok) const {
    return parseWith<int32_t>(ok, [&](mzIStringService* s, int32_t* v, bool* k) { return s->toInt32a(handle_, v, k); });
}
int16_t mzComStringC::toShort(bool* ok) const {
    return parseWith<int16_t>(ok, [&](mzIStringService* s, int16_t* v, bool* k) { return s->toInt16(handle_, v, k); });
}
int32_t mzComStringC::toInt32(bool* ok) const {
    return parseWith<int32_t>(ok, [&](mzIStringService* s, int32_t* v, bool* k) { return s->toInt32b(handle_, v, k); });
}
int64_t mzComStringC::toInt64(bool* ok) const {
    return parseWith<int64_t>(ok, [&](mzIStringService* s, int64_t* v, bool* k) { return s->toInt64(handle_, v, k); });
}

// ---------------------------------------------------------------------------
// Derived strings

mzComStringC mzComStringC::toLower() const {
    return newString([&](mzIStringService* s, mzStrH* out) { return s->lowerCopy(handle_, out); });
}
mzComStringC mzComStringC::normalized() const {
    return newString([&](mzIStringService* s, mzStrH* out) { return s->normalised(handle_, out); });
}
mzComStringC mzComStringC::cleaned() const {
    return newString([&](mzIStringService* s, mzStrH* out) { return s->optionCopy(handle_, out); });
}
mzComStringC mzComStringC::translate(const mzComStringC& context) const {
    mzStrH c = context.handle_;
    return newString([&](mzIStringService* s, mzStrH* out) { return s->translate(handle_, c, out); });
}

mzComStringC mzComStringC::takeToken(const mzComStringC& separator) {
    mzComStringC result;
    // Splits at the first separator, searched with cs 1: "a,b,c" with "," returns "a" and leaves
    // "b,c"; with no separator the whole text is returned and this string becomes empty.
    int i = indexOf(separator, 0, 1);
    if (i == -1) {
        result = *this;
        *this = "";
    } else {
        result = left(i);
        *this = mid(i + separator.length());
    }
    return result;
}

mzComStringC mzComStringC::derivedCopy(int operation) const {
    typedef unsigned (mzIStringService::*copyOpF)(mzStrH, mzStrH*);
    copyOpF op = nullptr;
    // Each accepted number selects one service method; any other number returns an empty string
    // without calling the service.
    switch (operation) {
        case 34: op = &mzIStringService::derivedCopy34; break;
        case 35: op = &mzIStringService::derivedCopy35; break;
        case 69: op = &mzIStringService::derivedCopy69; break;
        case 73: op = &mzIStringService::derivedCopy73; break;
        case 74: op = &mzIStringService::derivedCopy74; break;
        case 75: op = &mzIStringService::derivedCopy75; break;
        case 76: op = &mzIStringService::derivedCopy76; break;
        case 77: op = &mzIStringService::derivedCopy77; break;
        case 78: op = &mzIStringService::derivedCopy78; break;
        default: return mzComStringC();
    }
    // op is never null here, since the default case has already returned.
    return newString([&](mzIStringService* s, mzStrH* out) { return (s->*op)(handle_, out); });
}

mzComStringC mzComStringC::combine2(const mzComStringC& a, const mzComStringC& b) {
    return newString([&](mzIStringService* s, mzStrH* out) { return s->combine2(a.handle_, b.handle_, out); });
}
mzComStringC mzComStringC::combine3(const mzComStringC& a, const mzComStringC& b, const mzComStringC& c) {
    return newString(
        [&](mzIStringService* s, mzStrH* out) { return s->combine3(a.handle_, b.handle_, c.handle_, out); });
}

int mzComStringC::intProperty() const {
    int v = 0;
    callStringService([&](mzIStringService* s) { return s->intProperty(handle_, &v); });
    return v;
}
uint64_t mzComStringC::query45(unsigned arg) const {
    // These three bypass callStringService and answer 0 when the service is absent.
    mzIStringService* s = mzComStringService();
    return s ? s->query45(handle_, arg) : 0;
}
uint64_t mzComStringC::query46(unsigned arg) const {
    mzIStringService* s = mzComStringService();
    return s ? s->query46(handle_, arg) : 0;
}
uint64_t mzComStringC::query53() const {
    mzIStringService* s = mzComStringService();
    return s ? s->query53(handle_) : 0;
}

// ---------------------------------------------------------------------------
// Characters

mzComCharRefC mzComStringC::operator[](int index) { return mzComCharRefC(handle_, index, at(index)); }

mzComCharC mzComStringC::at(int index) const {
    uint16_t code = 0;
    // code starts at 0, so an absent service gives the character with code 0.
    callStringService([&](mzIStringService* s) { return s->charAt(handle_, index, &code); });
    return mzComCharC(code);
}

// ---------------------------------------------------------------------------
// Conversions

std::string mzComStringC::toLocal8Bit() const {
    // The byte and wide conversions differ only in the service method that writes the text into
    // the receiver.
    return receiveText<mzIByteReceiverImpl, mzIByteReceiver>(
        [&](mzIStringService* s, mzIByteReceiver* r) { return s->writeBytes(handle_, r); });
}
std::string mzComStringC::toStdString() const {
    return receiveText<mzIByteReceiverImpl, mzIByteReceiver>(
        [&](mzIStringService* s, mzIByteReceiver* r) { return s->writeBytesForName(handle_, r); });
}
std::string mzComStringC::toByteString() const {
    return receiveText<mzIByteReceiverImpl, mzIByteReceiver>(
        [&](mzIStringService* s, mzIByteReceiver* r) { return s->writeBytesForCheck(handle_, r); });
}
std::string mzComStringC::toBytes(int selector) const {
    return receiveText<mzIByteReceiverImpl, mzIByteReceiver>(
        [&](mzIStringService* s, mzIByteReceiver* r) { return s->writeBytesSel(handle_, selector, r); });
}
std::wstring mzComStringC::toStdWString() const {
    return receiveText<mzIWCharReceiverImpl, mzIWCharReceiver>(
        [&](mzIStringService* s, mzIWCharReceiver* r) { return s->writeWide(handle_, r); });
}
_bstr_t mzComStringC::toBstr() const {
    std::wstring text = receiveText<mzIWCharReceiverImpl, mzIWCharReceiver>(
        [&](mzIStringService* s, mzIWCharReceiver* r) { return s->writeWideForBstr(handle_, r); });
    // _bstr_t copies text up to its first null character.
    return _bstr_t(text.c_str());
}

mzComStringC mzComStringC::fromBstr(const _bstr_t& text) { return mzComStringC(text); }
mzComStringC mzComStringC::fromText(const char* text, int length) { return mzComStringC(text, length); }
// fromText and fromAscii both use the same byte constructor.
mzComStringC mzComStringC::fromAscii(const char* text, int length) { return mzComStringC(text, length); }
mzComStringC mzComStringC::fromWide(const wchar_t* text, int length) { return mzComStringC(text, length); }
// Unlike fromText, this goes through the service's createFromBytes2 and gets ownResult's empty
// fallback.
mzComStringC mzComStringC::fromText2(const char* text, int length) {
    return newString([&](mzIStringService* s, mzStrH* out) { return s->createFromBytes2(text, length, out); });
}
mzComStringC mzComStringC::create3(const void* a, const void* b, int n) {
    return newString([&](mzIStringService* s, mzStrH* out) { return s->create3(a, b, n, out); });
}
mzComStringC mzComStringC::fromText3(const char* text, int length) {
    return newString([&](mzIStringService* s, mzStrH* out) { return s->createFromBytes3(text, length, out); });
}
mzComStringC mzComStringC::fromUtf16(const uint16_t* codes, int count) {
    return newString([&](mzIStringService* s, mzStrH* out) { return s->createFromUtf16(codes, count, out); });
}

// Converts through toStdString, then sends the bytes to the debugger output.
void mzComStringC::debugPrint() const { OutputDebugStringA(toStdString().c_str()); }

// ---------------------------------------------------------------------------
// Receivers

unsigned mzIByteReceiverImpl::QueryInterface(const mzIIDS& id, mzIUnknown** cell) {
    // A null cell answers 1 and is not written; only the byte receiver's id is answered here, and
    // other ids go to the base.
    if (!cell) return 1;
    if (id == IID_mzIByteReceiver()) {
        mzComStoreInCell(cell, static_cast<mzIByteReceiver*>(this));
        return 0;
    }
    return mzComBaseC::QueryInterface(id, cell);
}

unsigned mzIByteReceiverImpl::receive(const char* chars, int count) {
    // A count of 0 or less succeeds with nothing appended, checked before the null test, so a null
    // pointer with count 0 is accepted.
    if (count <= 0) return 0;
    if (!chars) return 1;
    buffer_.append(chars, size_t(count));
    return 0;
}

unsigned mzIWCharReceiverImpl::QueryInterface(const mzIIDS& id, mzIUnknown** cell) {
    // A null cell answers 1; only the wide receiver's id is answered here, and other ids go to the
    // base.
    if (!cell) return 1;
    if (id == IID_mzIWCharReceiver()) {
        mzComStoreInCell(cell, static_cast<mzIWCharReceiver*>(this));
        return 0;
    }
    return mzComBaseC::QueryInterface(id, cell);
}

unsigned mzIWCharReceiverImpl::receive(const wchar_t* chars, int count) {
    // Same rules as the byte receiver: count 0 or less succeeds with nothing appended, and a null
    // pointer with a positive count answers 1.
    if (count <= 0) return 0;
    if (!chars) return 1;
    buffer_.append(chars, size_t(count));
    return 0;
}
