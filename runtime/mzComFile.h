// Files: mzComFileC holds one file object of the core library's file service
// ("getFileService"), made from a file name, and forwards every operation to
// it. The destructor hands the handle back whatever it holds; a move leaves
// a null handle behind. A file object is not copied.
#pragma once

#include "mzComString.h"
#include "tesk/fileService.h"

// The file service, bound on first use and kept for the library's life; null
// (after the fatal message "Error Load Service:getFileService") when the core
// library does not offer it.
mzIFileService* mzComFileService();

class mzComFileC {
public:
    // A file without a name.
    mzComFileC();
    explicit mzComFileC(const mzComStringC& name);
    mzComFileC(mzComFileC&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    mzComFileC(const mzComFileC&) = delete;
    mzComFileC& operator=(const mzComFileC&) = delete;
    mzComFileC& operator=(mzComFileC&& other) noexcept;
    ~mzComFileC();

    // The name names an existing file.
    bool exists() const;
    // Opens the file in a mode of mzFileModeE; true when it is open.
    bool open(unsigned mode);
    // The service's code: 0 when an open file was closed.
    unsigned close();
    bool isOpen() const;
    bool atEnd() const;

    mzFileH handle() const noexcept { return handle_; }

private:
    mzFileH handle_;
};
