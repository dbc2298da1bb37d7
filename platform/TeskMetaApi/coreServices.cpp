// Access to the services of the core library (TeskCore.dll), bound through its
// exports.
#include "coreServices.h"
#include "standin/testRecords.h"

extern "C" {
__declspec(dllimport) void getStringService(mzIUnknown** cell);
__declspec(dllimport) void getVariantService(mzIUnknown** cell);
}

namespace metatree {

namespace {

// A string object of the service that is released at the end of the scope.
struct tempStringC {
    // A null handle means nothing was created, so the destructor releases nothing.
    mzStrH handle = nullptr;
    ~tempStringC() {
        if (handle) stringService()->release(&handle);
    }
};

}  // namespace

mzIStringService* stringService() {
    // Bound once, on first use, by a function-local static. A null from the export stays null for
    // the process, and the helpers below then fail or read empty.
    static mzIStringService* service = [] {
        mzIUnknown* cell = nullptr;
        getStringService(&cell);
        return static_cast<mzIStringService*>(cell);
    }();
    return service;
}

mzIVariantService* variantService() {
    static mzIVariantService* service = [] {
        mzIUnknown* cell = nullptr;
        getVariantService(&cell);
        return static_cast<mzIVariantService*>(cell);
    }();
    return service;
}

// The string service writes the text into a collector, whose text is moved out as the result.
std::wstring readCell(const mzStringCellS& cell) {
    if (!cell.handle || !stringService()) return {};
    tcWideTextS collector;
    stringService()->writeWide(cell.handle, &collector);
    return std::move(collector.text);
}

bool writeCell(mzStringCellS& cell, const std::wstring& text) {
    mzIStringService* s = stringService();
    if (!s) return false;
    // A null cell gets a new handle at once. Otherwise the text goes through a temporary string
    // that is assigned onto the caller's handle, so the caller keeps the handle it passed.
    if (!cell.handle) return s->createFromWide(text.data(), int(text.size()), &cell.handle) == 0;
    tempStringC temp;
    if (s->createFromWide(text.data(), int(text.size()), &temp.handle)) return false;
    return s->assign(cell.handle, temp.handle) == 0;
}

bool appendCell(mzStringCellS& cell, const std::wstring& text) {
    mzIStringService* s = stringService();
    if (!s) return false;
    // Same pattern as writeCell, but the temporary is appended to the existing text instead of
    // replacing it.
    if (!cell.handle) return s->createFromWide(text.data(), int(text.size()), &cell.handle) == 0;
    tempStringC temp;
    if (s->createFromWide(text.data(), int(text.size()), &temp.handle)) return false;
    return s->append(cell.handle, temp.handle) == 0;
}

}  // namespace metatree
