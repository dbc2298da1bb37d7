// Binary data: mzComBinaryC holds a block of bytes of the core library's
// binary service ("getBinaryService") and forwards every operation to it.
//
// The value owns exactly one handle of the service: constructors create it,
// the destructor hands it back (whatever it holds: the service takes a null
// handle), copies make a new one, a move leaves a null handle behind.
#pragma once

#include "tesk/binaryService.h"

// The binary service, bound on first use and kept for the library's life;
// null (after the fatal message "Error Load Service:getBinaryService") when
// the core library does not offer it. The next call tries again.
mzIBinaryService* mzComBinaryService();

class mzComBinaryC {
public:
    mzComBinaryC();
    mzComBinaryC(const mzComBinaryC& other);
    mzComBinaryC(mzComBinaryC&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    // A copy of count bytes at data.
    mzComBinaryC(const void* data, unsigned count);
    ~mzComBinaryC();

    mzComBinaryC& operator=(const mzComBinaryC& other);
    mzComBinaryC& operator=(mzComBinaryC&& other) noexcept;

    // A value that takes over a handle the caller owns (an out handle of a
    // service operation).
    static mzComBinaryC adoptHandle(mzBinH handle) noexcept;

    unsigned size() const;
    // Replaces the content with count bytes at data; the service's code.
    unsigned setData(const void* data, unsigned count);
    // The content as the service gives it; valid while the block is
    // unchanged. Null for an empty block.
    const void* data() const;

    mzBinH handle() const noexcept { return handle_; }

private:
    struct adoptTag {};
    explicit mzComBinaryC(adoptTag) noexcept : handle_(nullptr) {}

    mzBinH handle_;
};
