// Environment snapshots: mzComEnvC holds one environment object of the core
// library's environment service ("getEnvService"), a snapshot of NAME=value
// variables, and forwards every operation to it. The destructor hands the
// handle (not its address) back and then clears it; a move leaves a null
// handle behind. A snapshot is not copied.
#pragma once

#include "mzComString.h"
#include "tesk/envService.h"

// The environment service, bound on first use and kept for the library's
// life; null (after the fatal message "Error Load Service:getEnvService")
// when the core library does not offer it.
mzIEnvService* mzComEnvService();

class mzComEnvC {
public:
    // A snapshot of the process environment (null block) or of a block of
    // zero-terminated "NAME=value" entries ending with an empty entry.
    explicit mzComEnvC(const wchar_t* block = nullptr);
    mzComEnvC(mzComEnvC&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    mzComEnvC(const mzComEnvC&) = delete;
    mzComEnvC& operator=(const mzComEnvC&) = delete;
    mzComEnvC& operator=(mzComEnvC&& other) noexcept;
    ~mzComEnvC();

    // The value of the named variable (names ignore case) into value: the
    // service's code, 0 when the snapshot has it; value is unchanged otherwise.
    unsigned lookup(const mzComStringC& name, mzComStringC& value) const;
    // The snapshot has an entry at index (0 first), with a non-empty value
    // when nonEmpty is set.
    bool hasEntry(bool nonEmpty, unsigned index) const;

    mzEnvH handle() const noexcept { return handle_; }

private:
    mzEnvH handle_;
};
