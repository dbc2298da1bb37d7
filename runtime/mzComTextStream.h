// Text streams: mzComTextStreamC holds one text stream of the core library's
// text stream service ("getTextStreamService"), made over a string value
// whose text it starts with; writes append, reads take characters from the
// read position on. The destructor hands the handle back (by address)
// whatever it holds; a move leaves a null handle behind. A stream has a read
// position, so it is not copied.
#pragma once

#include "mzComString.h"
#include "tesk/textStreamService.h"

// The text stream service, bound on first use and kept for the library's
// life; null (after the fatal message
// "Error Load Service:getTextStreamService") when the core library does not
// offer it.
mzITextStreamService* mzComTextStreamService();

class mzComTextStreamC {
public:
    explicit mzComTextStreamC(const mzComStringC& text);
    mzComTextStreamC(mzComTextStreamC&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    mzComTextStreamC(const mzComTextStreamC&) = delete;
    mzComTextStreamC& operator=(const mzComTextStreamC&) = delete;
    mzComTextStreamC& operator=(mzComTextStreamC&& other) noexcept;
    ~mzComTextStreamC();

    // Hands the stream back now; the service's code. Later operations see a
    // stream without a handle.
    unsigned release();

    // Append; the service's code.
    unsigned write(const mzComStringC& text);
    unsigned write(const char* text);
    // The next line without its line end, at most maxLength characters (0:
    // no limit; the rest of a longer line is the next read).
    mzComStringC readLine(unsigned maxLength = 0);
    // Everything from the read position on.
    mzComStringC readAll();
    // The next count characters (fewer at the end).
    mzComStringC read(unsigned count);
    // Characters left to read.
    unsigned remaining() const;
    bool atEnd() const;

    mzTextStreamH handle() const noexcept { return handle_; }

private:
    mzTextStreamH handle_;
};
