// Component model types shared by velarix and the catalog libraries it loads.
//
// Everything in this header crosses module boundaries, so the layouts and the
// order of virtual operations are part of the binary contract: an interface's
// operations occupy vtable slots in declaration order, starting at 0 with the
// three mzIUnknown operations. None of these interfaces has a C++ virtual
// destructor (GCC would give it two slots); objects are destroyed through
// Release.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class mzComStringC;

// Identifier record of an interface or a class. Name form: length 0 and a
// zero-terminated name of at most 31 characters. Byte form: length 1..32
// significant bytes.
struct mzIIDS {
    uint32_t length;
    char name[32];

    mzIIDS() : length(0) { std::memset(name, 0, sizeof name); }
    explicit mzIIDS(const char* text) : length(0) {
        std::memset(name, 0, sizeof name);
        if (text) {
            for (size_t i = 0; i < 31 && text[i]; ++i) name[i] = text[i];
        }
    }

    void fromBytes(const void* data, unsigned n) {
        std::memset(name, 0, sizeof name);
        length = n < 32 ? n : 32;
        if (data && length) std::memcpy(name, data, length);
    }

    static char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
    static int compareNoCase(const char* a, const char* b) {
        for (size_t i = 0; i < 32; ++i) {
            char ca = foldCase(a[i]), cb = foldCase(b[i]);
            if (ca != cb) return (unsigned char)ca < (unsigned char)cb ? -1 : 1;
            if (!ca) return 0;
        }
        return 0;
    }

    // The left record decides: names beginning "mzI" compare case-sensitively.
    bool operator==(const mzIIDS& other) const {
        if (this == &other) return true;
        if (length != other.length) return false;
        if (length) return std::memcmp(name, other.name, length) == 0;
        if (name[0] == 'm' && name[1] == 'z' && name[2] == 'I')
            return std::strncmp(name, other.name, 32) == 0;
        return compareNoCase(name, other.name) == 0;
    }
    bool operator!=(const mzIIDS& other) const { return !(*this == other); }

    int compare(const mzIIDS& other) const {
        if (this == &other) return 0;
        if (length != other.length) return length < other.length ? -1 : 1;
        if (length) {
            int c = std::memcmp(name, other.name, length);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        return compareNoCase(name, other.name);
    }
    bool operator<(const mzIIDS& other) const { return compare(other) < 0; }

    bool equalsName(const char* text) const {
        if (length != 0 || !text || std::strlen(text) > 31) return false;
        return compareNoCase(name, text) == 0;
    }

    // Text forms; defined by the add-in's runtime (the libraries never call them).
    mzComStringC toString() const;
    bool fromString(const char* text, unsigned n);
    bool fromString(const mzComStringC& text);
};

// Base interface of every component object. Results: 0 success, 1 failure.
// QueryInterface stores an added reference into the cell (an mzComPtrT cell:
// the pointer held there before is released).
struct mzIUnknown {
    virtual unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) = 0;
    virtual int AddRef() = 0;
    virtual int Release() = 0;
};

// Receivers through which the string service hands text back.
struct mzIByteReceiver : mzIUnknown {
    virtual unsigned receive(const char* chars, int count) = 0;
};
struct mzIWCharReceiver : mzIUnknown {
    virtual unsigned receive(const wchar_t* chars, int count) = 0;
};

// A service export fills the given cell with a service object.
typedef void (*mzServiceExportF)(mzIUnknown** cell);
