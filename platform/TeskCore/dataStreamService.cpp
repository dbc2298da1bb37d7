// The data stream service of the core library stand-in. A stream is a byte
// content with a read position; every value is stored as a kind tag and its
// bytes (texts and blocks with a 32-bit length first), so a read finds out
// whether the next value is of the asked kind and complete. A failed read
// leaves the value and the read position alone and clears the ok flag.
#include <cstring>

#include "services.h"

namespace teskcore {

namespace {

// Each value starts with one of these bytes, counted from 1 in the order listed, and a read
// compares it with the kind it asks for, so an int written with writeInt does not read back
// through readUInt. Reordering or inserting names changes the byte of every later kind in content
// already taken out with content().
enum tagE : uint8_t {
    tagString = 1,
    tagBinary,
    tagPath,
    tagInt,
    tagUInt,
    tagInt64,
    tagBool,
    tagDouble,
};

// All values sit back to back in bytes, and position moves only past a value that was read in
// full. Nothing here sets ok back to true, so one failed read stays visible through isOk. The
// constructor and destructor keep countValue's tally of live streams.
struct tcStream {
    std::vector<uint8_t> bytes;
    size_t position = 0;
    bool ok = true;
    explicit tcStream(std::vector<uint8_t> b) : bytes(std::move(b)) { countValue(valueKindE::stream, 1); }
    ~tcStream() { countValue(valueKindE::stream, -1); }

    // A fixed-size value is the tag followed by its n bytes in machine byte order, with no length.
    // The reader must ask for the same n, which is sizeof(T) in readScalar.
    void put(tagE tag, const void* data, size_t n) {
        bytes.push_back(tag);
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    // A block is the tag, then a 4-byte length in machine byte order, then the data. Example: the
    // text "ab" with a 2-byte wchar_t gives tag 1, length 4 and 4 bytes, which is 9 bytes in all.
    void putBlock(tagE tag, const void* data, size_t n) {
        uint32_t length = uint32_t(n);
        bytes.push_back(tag);
        const uint8_t* l = reinterpret_cast<const uint8_t*>(&length);
        bytes.insert(bytes.end(), l, l + sizeof length);
        const uint8_t* p = static_cast<const uint8_t*>(data);
        // An empty block writes only the tag and the length, so data may be null when n is 0.
        if (n) bytes.insert(bytes.end(), p, p + n);
    }

    // The n bytes of a value of the kind tag at the read position, or null
    // (ok cleared) when the next value is of another kind or incomplete.
    const uint8_t* take(tagE tag, size_t n) {
        // position < size is tested first, so the subtraction cannot wrap. Example: 5 bytes with
        // an int at position 0 gives 5 - 0 - 1 = 4, which is not below 4, so the read succeeds and
        // position becomes 5.
        if (position >= bytes.size() || bytes[position] != tag || bytes.size() - position - 1 < n) {
            ok = false;
            return nullptr;
        }
        const uint8_t* p = bytes.data() + position + 1;
        position += 1 + n;
        return p;
    }
    // The bytes of a block value (length into n), or null as above.
    const uint8_t* takeBlock(tagE tag, size_t* n) {
        uint32_t length = 0;
        // The first test only ensures the 4 length bytes exist. The payload is checked after the
        // length is known.
        if (position >= bytes.size() || bytes[position] != tag || bytes.size() - position - 1 < sizeof length) {
            ok = false;
            return nullptr;
        }
        std::memcpy(&length, bytes.data() + position + 1, sizeof length);
        size_t start = position + 1 + sizeof length;
        // The earlier test makes start at most size, so this cannot wrap. A stored length beyond
        // the remaining bytes fails the read.
        if (bytes.size() - start < length) {
            ok = false;
            return nullptr;
        }
        position = start + length;
        *n = length;
        return bytes.data() + start;
    }
};

// A handle is the tcStream pointer itself, and a null handle stays null for the callers' checks.
tcStream* streamOf(mzStreamH h) { return static_cast<tcStream*>(h); }

// The length written is in bytes, not characters.
unsigned writeWide(mzStreamH h, tagE tag, const std::wstring& text) {
    tcStream* s = streamOf(h);
    if (!s) return 1;
    s->putBlock(tag, text.data(), text.size() * sizeof(wchar_t));
    return 0;
}

bool readWide(mzStreamH h, tagE tag, std::wstring* text) {
    tcStream* s = streamOf(h);
    if (!s) return false;
    size_t n = 0;
    const uint8_t* p = s->takeBlock(tag, &n);
    if (!p) return false;
    if (n % sizeof(wchar_t)) {  // not a text written by this service
        s->ok = false;
        return false;
    }
    text->assign(reinterpret_cast<const wchar_t*>(p), n / sizeof(wchar_t));
    return true;
}

// A null value fails without clearing ok; writes never touch the ok flag.
template <class T>
unsigned writeScalar(mzStreamH h, tagE tag, const T* value) {
    tcStream* s = streamOf(h);
    if (!s || !value) return 1;
    s->put(tag, value, sizeof(T));
    return 0;
}

// Unlike a write, a null target counts as a failed read and clears ok.
template <class T>
unsigned readScalar(mzStreamH h, tagE tag, T* value) {
    tcStream* s = streamOf(h);
    if (!s) return 1;
    if (!value) {
        s->ok = false;
        return 1;
    }
    const uint8_t* p = s->take(tag, sizeof(T));
    if (!p) return 1;
    std::memcpy(value, p, sizeof(T));
    return 0;
}

unsigned answer(bool value, uint8_t* out) {
    if (!out) return 1;
    *out = value ? 1 : 0;
    return 0;
}

// There is one static service, and every handle it gives out is a heap tcStream that only release
// deletes.
struct dataStreamService final : staticServiceT<mzIDataStreamService> {
    dataStreamService() : staticServiceT("mzIDataStreamService") {}

    unsigned createEmpty(mzStreamH* out) override {
        if (!out) return 1;
        *out = new tcStream({});
        return 0;
    }
    // The binary's bytes are copied, so later changes to it do not show in the stream, and reading
    // starts at the first value. A null binary gives an empty stream.
    unsigned createOver(mzBinH content, mzStreamH* out) override {
        if (!out) return 1;
        std::vector<uint8_t>* b = binaryBytes(content);
        *out = new tcStream(b ? *b : std::vector<uint8_t>());
        return 0;
    }
    // The caller's handle is set to null, so a second release through the same cell deletes
    // nothing.
    unsigned release(mzStreamH* handle) override {
        if (!handle) return 1;
        delete streamOf(*handle);
        *handle = nullptr;
        return 0;
    }
    // The copy holds every value, including those already read; a null stream gives an empty
    // binary.
    unsigned content(mzStreamH h, mzBinH* out) override {
        if (!out) return 1;
        tcStream* s = streamOf(h);
        *out = newBinary(s ? s->bytes : std::vector<uint8_t>());
        return 0;
    }

    // On a failed read the string keeps its old text.
    unsigned readString(mzStreamH h, mzStrH value) override {
        std::wstring text;
        if (!value) return failRead(h);
        if (!readWide(h, tagString, &text)) return 1;
        mzStringCellS cell{value};
        return setCellText(&cell, text);
    }
    unsigned writeString(mzStreamH h, mzStrH value) override {
        mzStringCellS cell{value};
        return writeWide(h, tagString, cellText(&cell));
    }
    // On success, assign replaces the whole content of the target binary.
    unsigned readBinary(mzStreamH h, mzBinH value) override {
        std::vector<uint8_t>* target = binaryBytes(value);
        if (!target) return failRead(h);
        tcStream* s = streamOf(h);
        if (!s) return 1;
        size_t n = 0;
        const uint8_t* p = s->takeBlock(tagBinary, &n);
        if (!p) return 1;
        target->assign(p, p + n);
        return 0;
    }
    unsigned writeBinary(mzStreamH h, mzBinH value) override {
        tcStream* s = streamOf(h);
        if (!s) return 1;
        std::vector<uint8_t>* b = binaryBytes(value);
        std::vector<uint8_t> copy = b ? *b : std::vector<uint8_t>();  // value may be the stream's own content
        s->putBlock(tagBinary, copy.data(), copy.size());
        return 0;
    }
    // The text is read into a local first, so the path keeps its old text when the read fails.
    unsigned readPath(mzStreamH h, mzPathH value) override {
        std::wstring* target = pathText(value);
        if (!target) return failRead(h);
        std::wstring text;
        if (!readWide(h, tagPath, &text)) return 1;
        *target = text;
        return 0;
    }
    unsigned writePath(mzStreamH h, mzPathH value) override {
        std::wstring* text = pathText(value);
        return writeWide(h, tagPath, text ? *text : std::wstring());
    }

    unsigned readInt(mzStreamH h, int32_t* value) override { return readScalar(h, tagInt, value); }
    unsigned writeInt(mzStreamH h, const int32_t* value) override { return writeScalar(h, tagInt, value); }
    unsigned readUInt(mzStreamH h, uint32_t* value) override { return readScalar(h, tagUInt, value); }
    unsigned writeUInt(mzStreamH h, const uint32_t* value) override { return writeScalar(h, tagUInt, value); }
    unsigned readInt64(mzStreamH h, int64_t* value) override { return readScalar(h, tagInt64, value); }
    unsigned writeInt64(mzStreamH h, const int64_t* value) override { return writeScalar(h, tagInt64, value); }
    // A bool is stored as one byte, and any nonzero byte reads as true. A null value passes a null
    // target on, so ok is cleared as for the other reads.
    unsigned readBool(mzStreamH h, bool* value) override {
        uint8_t byte = 0;
        unsigned rc = readScalar(h, tagBool, value ? &byte : nullptr);
        if (rc == 0) *value = byte != 0;
        return rc;
    }
    // The byte is made 0 or 1 here, so the stored byte does not depend on how bool is represented.
    unsigned writeBool(mzStreamH h, const bool* value) override {
        if (!value) return 1;
        uint8_t byte = *value ? 1 : 0;
        return writeScalar(h, tagBool, &byte);
    }
    unsigned readDouble(mzStreamH h, double* value) override { return readScalar(h, tagDouble, value); }
    unsigned writeDouble(mzStreamH h, const double* value) override { return writeScalar(h, tagDouble, value); }

    // A null handle answers 0.
    unsigned isOk(mzStreamH h, uint8_t* out) override {
        tcStream* s = streamOf(h);
        return answer(s && s->ok, out);
    }
    // A null handle counts as at the end. After the last value has been read, position equals the
    // byte count.
    unsigned atEnd(mzStreamH h, uint8_t* out) override {
        tcStream* s = streamOf(h);
        return answer(!s || s->position >= s->bytes.size(), out);
    }
    // This looks at the bytes, not the read position, so a stream that has been read to its end is
    // still not empty.
    unsigned isEmpty(mzStreamH h, uint8_t* out) override {
        tcStream* s = streamOf(h);
        return answer(!s || s->bytes.empty(), out);
    }

private:
    // A read into a value without a handle: nothing is read, and the read
    // counts as failed.
    static unsigned failRead(mzStreamH h) {
        if (tcStream* s = streamOf(h)) s->ok = false;
        return 1;
    }
};

}  // namespace

// The service is built on the first call and kept from then on.
mzIDataStreamService* theDataStreamService() {
    static dataStreamService service;
    return &service;
}

}  // namespace teskcore
