// Data streams: mzComDataStreamC is a sequential reader and writer of typed
// values, held by the core library's data stream service
// ("getDataStreamService"). Values are written one after the other and read
// back in the same order, each taken by address. A failed read leaves the
// value unchanged and shows only in isOk().
//
// The value owns exactly one handle of the service: constructors create it,
// the destructor hands it back whatever it holds, a move leaves a null
// handle behind. A stream has a read position, so it is not copied; its
// content can be (content()).
#pragma once

#include <cstdint>

#include "mzComBinary.h"
#include "mzComPath.h"
#include "mzComString.h"
#include "tesk/dataStreamService.h"

// The data stream service, bound on first use and kept for the library's
// life; null (after the fatal message "Error Load Service:getDataStreamService")
// when the core library does not offer it.
mzIDataStreamService* mzComDataStreamService();

class mzComDataStreamC {
public:
    // An empty stream.
    mzComDataStreamC();
    // A stream over a copy of the bytes of content, read from its start.
    explicit mzComDataStreamC(const mzComBinaryC& content);
    mzComDataStreamC(mzComDataStreamC&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    mzComDataStreamC(const mzComDataStreamC&) = delete;
    mzComDataStreamC& operator=(const mzComDataStreamC&) = delete;
    mzComDataStreamC& operator=(mzComDataStreamC&& other) noexcept;
    ~mzComDataStreamC();

    // Everything written so far (and the content the stream was made over),
    // as a new value.
    mzComBinaryC content() const;

    mzComDataStreamC& operator>>(mzComStringC& value);
    mzComDataStreamC& operator<<(const mzComStringC& value);
    mzComDataStreamC& operator>>(mzComBinaryC& value);
    mzComDataStreamC& operator<<(const mzComBinaryC& value);
    mzComDataStreamC& operator>>(mzComPathC& value);
    mzComDataStreamC& operator<<(const mzComPathC& value);

    mzComDataStreamC& operator>>(int32_t& value);
    mzComDataStreamC& operator<<(int32_t value);
    mzComDataStreamC& operator>>(uint32_t& value);
    mzComDataStreamC& operator<<(uint32_t value);
    mzComDataStreamC& operator>>(int64_t& value);
    mzComDataStreamC& operator<<(int64_t value);
    mzComDataStreamC& operator>>(bool& value);
    mzComDataStreamC& operator<<(bool value);
    mzComDataStreamC& operator>>(double& value);
    mzComDataStreamC& operator<<(double value);

    // Every read so far succeeded.
    bool isOk() const;
    // The read position is at the end of the content.
    bool atEnd() const;
    // The content is empty.
    bool isEmpty() const;

    mzStreamH handle() const noexcept { return handle_; }

private:
    mzStreamH handle_;
};
