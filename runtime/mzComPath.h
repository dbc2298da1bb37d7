// File-system paths: mzComPathC keeps no text itself; it owns one handle of
// a path object of the core library's path service ("getPathService") and
// forwards every operation to it. Texts go to and come from the service as
// mzComStringC values; extensions are texts without the dot.
//
// The path service may answer a second interface, "mzIPathService2". It is
// asked for anew in every operation that uses it (copy, assignment,
// destruction, the temporary names) and released at the end of the
// operation. With it, copies and assignments go through the service and the
// destructor hands the handle back. Without it, copies and assignments make
// new handles from the source's text, nothing is handed back, and the
// temporary directory and names come from the runtime library.
#pragma once

#include "mzComBase.h"
#include "mzComString.h"
#include "tesk/pathService.h"

MZ_INTERFACE_ID(mzIPathService2, IID_mzIPathService2)

// The path service, bound on first use and kept for the library's life; null
// (after the fatal message "Error Load Service:getPathService") when the core
// library does not offer it. The next call tries again.
mzIPathService* mzComPathService();

class mzComPathC {
public:
    // The empty path.
    mzComPathC();
    // A path made from a text (the usual way to make a path from a file name).
    mzComPathC(const mzComStringC& text);
    mzComPathC(const mzComPathC& other);
    mzComPathC(mzComPathC&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    ~mzComPathC();

    mzComPathC& operator=(const mzComPathC& other);
    mzComPathC& operator=(mzComPathC&& other) noexcept;

    // This path joined with a relative name (directory + file name).
    mzComPathC operator+(const mzComStringC& relative) const;
    // Two names of the same file give equal texts.
    mzComPathC normalized() const;

    bool exists() const;
    // Exists and is a file; exists and is a directory.
    bool isFile() const;
    bool isDirectory() const;

    mzComStringC toString() const;
    // Without the dot; empty when the file name has none.
    mzComStringC extension() const;
    mzComStringC fileName() const;
    // The file name without the extension.
    mzComStringC baseName() const;
    mzComPathC directory() const;
    // Replaces the extension (or adds one); the service's code.
    unsigned setExtension(const mzComStringC& extension);

    // Each true when the service did it.
    bool makeDirectory() const;
    bool copyTo(const mzComStringC& target) const;
    bool remove() const;

    // Sets this path to the temporary directory: TMP, else TEMP, else the
    // empty path.
    mzComPathC& setToTempDirectory();
    // Sets this path to a name in the temporary directory that begins with
    // prefix, ends with the extension and names no existing file.
    mzComPathC& tempFileName(const mzComStringC& prefix, const mzComStringC& extension);

    // Further operations of the service.
    unsigned clearAt();       // 4: this path becomes the empty path
    bool isAbsolute() const;  // 8
    bool isReadOnly() const;  // 9

    mzPathH handle() const noexcept { return handle_; }

private:
    struct adoptTag {};
    explicit mzComPathC(adoptTag) noexcept : handle_(nullptr) {}
    static mzComPathC fromOutHandle(mzPathH handle);
    bool test(unsigned (mzIPathService::*op)(mzPathH, uint8_t*)) const;
    mzComStringC textOf(unsigned (mzIPathService::*op)(mzPathH, mzStringCellS*)) const;

    mzPathH handle_;
};
