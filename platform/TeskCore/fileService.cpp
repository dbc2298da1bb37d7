// The file service of the core library stand-in. A handle is a pointer to a
// heap object holding a file name and, while it is open, a Windows file
// handle; a null handle reads as a file without a name.
#include <windows.h>

#include "services.h"

namespace teskcore {

namespace {

// A file stays closed while file holds INVALID_HANDLE_VALUE, and mode is then 0; construction and
// destruction adjust the file value count.
struct tcFile {
    std::wstring name;
    HANDLE file = INVALID_HANDLE_VALUE;
    unsigned mode = 0;
    explicit tcFile(std::wstring n) : name(std::move(n)) { countValue(valueKindE::file, 1); }
    ~tcFile() {
        close();
        countValue(valueKindE::file, -1);
    }
    // Returns false when nothing was open, which the service's close turns into result 1.
    bool close() {
        if (file == INVALID_HANDLE_VALUE) return false;
        CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
        mode = 0;
        return true;
    }
};

tcFile* fileOf(mzFileH h) { return static_cast<tcFile*>(h); }

// The caller owns the new object until release; a null out returns 1 without allocating.
unsigned makeFile(std::wstring name, mzFileH* out) {
    if (!out) return 1;
    *out = new tcFile(std::move(name));
    return 0;
}

// Writes 1 or 0 to out; the result is 1 only when out is null.
unsigned fileAnswer(bool value, uint8_t* out) {
    if (!out) return 1;
    *out = value ? 1 : 0;
    return 0;
}

struct fileService final : staticServiceT<mzIFileService> {
    fileService() : staticServiceT("mzIFileService") {}

    unsigned createEmpty(mzFileH* out) override { return makeFile({}, out); }
    unsigned createFromName(const mzStringCellS* name, mzFileH* out) override { return makeFile(cellText(name), out); }
    // Nulling the caller's cell makes a repeated release delete null, and the destructor closes
    // any open file first.
    unsigned release(mzFileH* handle) override {
        if (!handle) return 1;
        delete fileOf(*handle);
        *handle = nullptr;
        return 0;
    }
    unsigned exists(mzFileH h, uint8_t* out) override {
        tcFile* f = fileOf(h);
        // A null handle, an empty name or a directory all read as not existing.
        DWORD a = (f && !f->name.empty()) ? GetFileAttributesW(f->name.c_str()) : INVALID_FILE_ATTRIBUTES;
        return fileAnswer(a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY), out);
    }
    unsigned open(unsigned mode, mzFileH h, uint8_t* out) override {
        tcFile* f = fileOf(h);
        if (!out) return 1;
        *out = 0;
        if (!f || f->name.empty()) return 1;
        DWORD access = 0, disposition = 0;
        switch (mode) {
            case mzFileRead: access = GENERIC_READ; disposition = OPEN_EXISTING; break;
            case mzFileWrite: access = GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
            case mzFileAppend: access = GENERIC_WRITE; disposition = OPEN_ALWAYS; break;
            default: return 1;  // no such mode
        }
        // Any earlier open is closed even if the new open fails, in which case the call returns 0
        // with out still 0.
        f->close();
        f->file = CreateFileW(f->name.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f->file == INVALID_HANDLE_VALUE) return 0;
        // Append opens or creates the file, then moves to its end; write truncates it.
        if (mode == mzFileAppend) SetFilePointer(f->file, 0, nullptr, FILE_END);
        f->mode = mode;
        *out = 1;
        return 0;
    }
    unsigned close(mzFileH h) override {
        tcFile* f = fileOf(h);
        return (f && f->close()) ? 0 : 1;
    }
    unsigned isOpen(mzFileH h, uint8_t* out) override {
        tcFile* f = fileOf(h);
        return fileAnswer(f && f->file != INVALID_HANDLE_VALUE, out);
    }
    unsigned atEnd(mzFileH h, uint8_t* out) override {
        tcFile* f = fileOf(h);
        // A closed file reads as at its end.
        if (!f || f->file == INVALID_HANDLE_VALUE) return fileAnswer(true, out);
        LARGE_INTEGER size{}, position{}, zero{};
        GetFileSizeEx(f->file, &size);
        // Moving by zero from the current point reports the position, so size 10 at position 10
        // answers 1.
        SetFilePointerEx(f->file, zero, &position, FILE_CURRENT);
        return fileAnswer(position.QuadPart >= size.QuadPart, out);
    }
};

}  // namespace

mzIFileService* theFileService() {
    static fileService service;
    return &service;
}

}  // namespace teskcore
