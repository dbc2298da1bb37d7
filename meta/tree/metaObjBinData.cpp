/*
 * Stores binary values in a tree node as text and reads them back. The alphabet object holds the
 * code characters with a reverse table and an identity table. regroupBits repacks a stream of
 * symbols from one bit width to another through optional lookup tables. set turns bytes into 6-bit
 * groups mapped to code characters and writes them to the DATA property, along with the byte count
 * in SIZE and CODE. get checks the characters and decodes them back. The string, file and MD5
 * helpers build on get, set and the raw text.
 */
#include "metaObjBinData.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "metaObjScalar.h"
#include "mzComDispatch.h"
#include "proxyAutoTypeCast.h"

// ---------------------------------------------------------------------------
// The alphabet

metaCodeAlphabetC::metaCodeAlphabetC() : alphabet_(kAlphabet) {
    std::memset(reverse_, kNoCode, sizeof reverse_);
    // Each code character maps back to its index, while every other byte keeps the kNoCode fill.
    for (int i = 0; alphabet_[i]; ++i) reverse_[uint8_t(alphabet_[i])] = uint8_t(i);
    for (int i = 0; i < 256; ++i) identity_[i] = uint8_t(i);
}

// ---------------------------------------------------------------------------
// The coder

int regroupedLength(int inWidth, int inCount, int outWidth) {
    // Widths are limited to 1 to 8 bits so that one symbol fits a byte; any other input gives -1.
    if (inWidth < 1 || inWidth > 8 || outWidth < 1 || outWidth > 8 || inCount < 0) return -1;
    int64_t bits = int64_t(inWidth) * inCount;
    // When packing into narrower groups the count rounds up, so the last group is padded. For
    // example, 1 byte at 8 bits into 6-bit groups gives (8 + 5) / 6 = 2 groups. Widening rounds
    // down, so 2 characters at 6 bits give 12 / 8 = 1 byte and the padding bits are dropped.
    if (outWidth < inWidth) bits += outWidth - 1;
    if (bits > INT32_MAX) return -1;  // the count must be a signed 32-bit number
    return int(bits / outWidth);
}

bool regroupBits(const uint8_t* input, int inWidth, int inCount, uint8_t* output, int outWidth, int outCapacity,
                 int* outCount, const uint8_t* inTable, const uint8_t* outTable) {
    int count = regroupedLength(inWidth, inCount, outWidth);
    if (count < 0 || outCapacity < count || (count > 0 && (!output || !input))) return false;
    if (outCount) *outCount = count;
    const uint8_t inMask = uint8_t((1u << inWidth) - 1);
    const uint32_t outMask = (1u << outWidth) - 1;
    // pending is always below outWidth + inWidth, which is at most 16 bits, so the shifts fit in
    // 32 bits.
    uint32_t bits = 0;  // the pending bits, the newest lowest
    int pending = 0;    // how many
    int next = 0;       // the next input symbol
    for (int written = 0; written < count; ++written) {
        while (pending < outWidth) {
            // Reading past the input supplies zero bits, which fill the final padded group.
            uint8_t symbol = 0;  // past the input: zero bits
            if (next < inCount) {
                symbol = input[next];
                if (inTable) symbol = inTable[symbol];
            }
            ++next;
            bits = (bits << inWidth) | (symbol & inMask);
            pending += inWidth;
        }
        pending -= outWidth;
        uint32_t group = (bits >> pending) & outMask;
        // Only the bits not yet written are kept, so bits never grows.
        bits &= (1u << pending) - 1;
        output[written] = outTable ? outTable[group] : uint8_t(group);
    }
    return true;
}

// ---------------------------------------------------------------------------
// metaObjBinDataC

bool metaObjBinDataC::set(const void* bytes, int n, int code) {
    // All checks and the encoding happen before clear, so a failed set leaves the old value in
    // place.
    if (!isValid() || n < 0 || n > kMaxBytes || (n > 0 && !bytes)) return false;
    std::vector<uint8_t> text;
    if (n > 0) {
        text.resize(size_t(regroupedLength(8, n, 6)));
        const uint8_t* alphabet = reinterpret_cast<const uint8_t*>(metaCodeAlphabetC::instance()->alphabet());
        int made = 0;
        if (!regroupBits(static_cast<const uint8_t*>(bytes), 8, n, text.data(), 6, int(text.size()), &made, nullptr,
                         alphabet))
            return false;
    }
    // The value is cleared first so that no stale property survives; an empty value is written as
    // SIZE 0 with no DATA.
    clear();
    setCode(code);
    setSize(n);
    if (n > 0) setText(mzComStringC(reinterpret_cast<const char*>(text.data()), int(text.size())));
    return true;
}

int metaObjBinDataC::get(void* buffer, int capacity) const {
    int size = getSize();
    // The buffer must hold SIZE bytes even though the count returned comes from the text's length.
    if (size <= 0 || capacity < size || !buffer) return -1;
    std::string text = getText().toStdString();
    if (text.size() > size_t(INT32_MAX)) return -1;
    const uint8_t* reverse = metaCodeAlphabetC::instance()->reverseTable();
    for (char c : text)
        if (reverse[uint8_t(c)] >= 64) return -1;  // not a code character: a malformed value
    // Decoded into a buffer of its own first, so that a failure writes nothing.
    int decoded = regroupedLength(6, int(text.size()), 8);
    // The decoded length is checked against capacity again because it comes from the text, not
    // from SIZE.
    if (decoded < 0 || decoded > capacity) return -1;
    std::vector<uint8_t> bytes(size_t(decoded) + 1);
    int count = 0;
    if (!regroupBits(reinterpret_cast<const uint8_t*>(text.data()), 6, int(text.size()), bytes.data(), 8, decoded,
                     &count, reverse, nullptr))
        return -1;
    std::memcpy(buffer, bytes.data(), size_t(count));
    return count;
}

int metaObjBinDataC::getSize() const { return getSize(nullptr); }
int metaObjBinDataC::getSize(int* found) const { return getTypedProperty<metaObjIntC>(self(), "SIZE", found); }
void metaObjBinDataC::setSize(int n) { setTypedProperty<metaObjIntC>(*this, "SIZE", n); }
void metaObjBinDataC::setCode(int code) { setTypedProperty<metaObjIntC>(*this, "CODE", code); }
mzComStringC metaObjBinDataC::getText() const { return getTypedProperty<metaObjStrC>(self(), "DATA"); }
void metaObjBinDataC::setText(const mzComStringC& text) { setTypedProperty<metaObjStrC>(*this, "DATA", text); }

namespace {

// The decoded bytes, or false when the value does not decode.
bool decodeAll(const metaObjBinDataC& value, std::vector<char>& bytes, int& count) {
    int size = value.getSize();
    // A missing or non-positive SIZE fails before any buffer is sized.
    if (size <= 0) return false;
    bytes.resize(size_t(size));
    count = value.get(bytes.data(), size);
    return count >= 0;
}

// Files are opened by their wide names: the narrow file functions take the
// system's code page, in which a character outside it becomes "?" and names
// another file or none.
std::FILE* openByWideName(const mzComStringC& path, const wchar_t* mode) {
    std::wstring name = path.toStdWString();
    // An empty wide name opens nothing and counts as a failure to open.
    if (name.empty()) return nullptr;
    return _wfopen(name.c_str(), mode);
}

}  // namespace

int metaObjBinDataC::getAsString(mzComStringC& out) const {
    out.clear();
    std::vector<char> bytes;
    int count = 0;
    if (!decodeAll(*this, bytes, count)) return 0;
    out = mzComStringC(bytes.data(), count);
    return count;
}

int metaObjBinDataC::getAsStdString(std::string& out) const {
    out.clear();
    std::vector<char> bytes;
    int count = 0;
    if (!decodeAll(*this, bytes, count)) return 0;
    out.assign(bytes.data(), size_t(count));
    return count;
}

bool metaObjBinDataC::loadFromFile(const mzComStringC& path) {
    if (!isValid()) return false;
    std::FILE* file = openByWideName(path, L"rb");
    if (!file) return false;
    int64_t length = -1;
    if (_fseeki64(file, 0, SEEK_END) == 0) length = _ftelli64(file);
    // The length comes from seeking to the end; a failed seek or ftell, or a file over kMaxBytes,
    // rejects the load.
    if (length < 0 || length > kMaxBytes || _fseeki64(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return false;
    }
    // The extra byte keeps the vector non-empty for an empty file, whose value then becomes SIZE
    // 0.
    std::vector<char> bytes(size_t(length) + 1);
    size_t read = length > 0 ? std::fread(bytes.data(), 1, size_t(length), file) : 0;
    std::fclose(file);
    // Only a file read whole becomes the value.
    if (read != size_t(length)) return false;
    return set(bytes.data(), int(length), 0);
}

bool metaObjBinDataC::saveToFile(const mzComStringC& path) const {
    std::vector<char> bytes;
    int count = 0;
    // The save is refused unless the decoded length equals SIZE, so a truncated value is not
    // written out as a shorter file.
    if (!decodeAll(*this, bytes, count) || count != getSize()) return false;
    std::FILE* file = openByWideName(path, L"wb");
    if (!file) return false;
    size_t written = std::fwrite(bytes.data(), 1, size_t(count), file);
    // The file is closed even after a short write; success needs both a complete write and a
    // successful close.
    bool closed = std::fclose(file) == 0;
    return closed && written == size_t(count);
}

void metaObjBinDataC::getMD5(mzComStringC& out) const {
    mzComStringC text = getText();
    // The stored DATA text, not the decoded bytes, is passed with two further arguments to a
    // dispatch object's MD5Calculate method; a non-zero answer from the call leaves out empty.
    mzIDispatchC helper = mzIDispatchC::createByName("tvntools.helpfu");
    mzComVariantArrayC arguments;
    arguments.append(mzComVariantC(text));
    arguments.append(mzComVariantC("abcdefghijklmnopqrstuvwxyz0123456789"));
    arguments.append(mzComVariantC(16));
    mzComVariantC result;
    if (helper.invokeMethod(mzComStringC("MD5Calculate"), arguments, result) != 0)
        out = mzComStringC();
    else
        out = variantToString(result);
}
