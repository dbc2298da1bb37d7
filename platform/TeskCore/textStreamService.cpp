// The text stream service of the core library stand-in. A handle is a pointer
// to a heap object holding the stream's text and its read position; a null
// handle reads as an empty stream.
#include <windows.h>

#include <algorithm>

#include "services.h"

namespace teskcore {

namespace {

// Holds a stream's text and its read position. Construction and destruction move the live count of
// textstream values by +1 and −1, so each stream counts until it is released.
struct tcTextStream {
    std::wstring text;
    size_t position = 0;
    explicit tcTextStream(std::wstring t) : text(std::move(t)) { countValue(valueKindE::textstream, 1); }
    ~tcTextStream() { countValue(valueKindE::textstream, -1); }
    // Counts the unread characters, or 0 once the position is at or past the end (text "abc",
    // position 5 gives 0).
    size_t left() const { return position < text.size() ? text.size() - position : 0; }
};

tcTextStream* textStreamOf(mzTextStreamH h) { return static_cast<tcTextStream*>(h); }

// Copies up to count unread characters into out and advances by the number copied; a null stream
// yields empty text. Text "hello", position 3, count 10: n is 2, out is "lo", position becomes 5.
unsigned take(tcTextStream* s, size_t count, mzStringCellS* out) {
    if (!out) return 1;
    if (!s) return setCellText(out, {});
    size_t n = std::min(count, s->left());
    std::wstring part = s->text.substr(std::min(s->position, s->text.size()), n);
    s->position += n;
    return setCellText(out, part);
}

struct textStreamService final : staticServiceT<mzITextStreamService> {
    textStreamService() : staticServiceT("mzITextStreamService") {}

    // The new stream starts at position 0 and lives until release is called on its handle.
    unsigned createOver(mzStrH text, mzTextStreamH* out) override {
        if (!out) return 1;
        mzStringCellS cell{text};
        *out = new tcTextStream(cellText(&cell));
        return 0;
    }
    // Nulls the handle after deleting, so a second release on the same cell deletes null and does
    // nothing.
    unsigned release(mzTextStreamH* handle) override {
        if (!handle) return 1;
        delete textStreamOf(*handle);
        *handle = nullptr;
        return 0;
    }
    // Appends after any unread text without moving the read position.
    unsigned write(const mzStringCellS* value, mzTextStreamH h) override {
        tcTextStream* s = textStreamOf(h);
        if (!s) return 1;
        s->text += cellText(value);
        return 0;
    }
    unsigned readLine(unsigned maxLength, mzTextStreamH h, mzStringCellS* out) override {
        tcTextStream* s = textStreamOf(h);
        if (!out) return 1;
        if (!s || !s->left()) return setCellText(out, {});
        // A line ends at the first CR or LF. For "ab\r\ncd" from 0: end is 2, "ab" is returned, CR
        // and LF are skipped, and position becomes 4.
        size_t end = s->text.find_first_of(L"\r\n", s->position);
        if (end == std::wstring::npos) end = s->text.size();
        size_t n = end - s->position;
        // A maxLength of 0 means no limit. A longer line gives maxLength characters and leaves its
        // end unread: "abcdef\n" with 4 gives "abcd", then "ef".
        if (maxLength && n > maxLength) {
            // The rest of a long line is the next read.
            return take(s, maxLength, out);
        }
        unsigned rc = take(s, n, out);
        if (s->position < s->text.size() && s->text[s->position] == L'\r') ++s->position;
        if (s->position < s->text.size() && s->text[s->position] == L'\n') ++s->position;
        return rc;
    }
    unsigned readAll(mzTextStreamH h, mzStringCellS* out) override {
        tcTextStream* s = textStreamOf(h);
        return take(s, s ? s->left() : 0, out);
    }
    unsigned read(unsigned count, mzTextStreamH h, mzStringCellS* out) override { return take(textStreamOf(h), count, out); }
    unsigned writeText(const char* value, mzTextStreamH h) override {
        tcTextStream* s = textStreamOf(h);
        if (!s) return 1;
        if (!value || !*value) return 0;
        // The first call measures the length including the terminator, so the text keeps n − 1
        // characters; n of 0 means the conversion failed.
        int n = MultiByteToWideChar(CP_ACP, 0, value, -1, nullptr, 0);
        if (n <= 1) return 1;
        std::wstring wide(size_t(n), L'\0');
        MultiByteToWideChar(CP_ACP, 0, value, -1, wide.data(), n);
        wide.resize(size_t(n - 1));
        s->text += wide;
        return 0;
    }
    unsigned remaining(mzTextStreamH h, unsigned* out) override {
        if (!out) return 1;
        tcTextStream* s = textStreamOf(h);
        *out = s ? unsigned(s->left()) : 0u;
        return 0;
    }
    unsigned atEnd(mzTextStreamH h, uint8_t* out) override {
        if (!out) return 1;
        tcTextStream* s = textStreamOf(h);
        *out = (!s || !s->left()) ? 1 : 0;
        return 0;
    }
};

}  // namespace

// A single function-local instance is created on first call and lasts for the process.
mzITextStreamService* theTextStreamService() {
    static textStreamService service;
    return &service;
}

}  // namespace teskcore
