// The class "mzICharsetFactory" of the stand-in: converters between the
// character sets "utf-8" and "latin1" (also "iso-8859-1"), names in any
// letter case. A text in either set is held one byte per character (each
// character below 256). A converter fails on a text that is not valid in
// its source set or that the target set cannot hold, leaving the target
// alone; a factory fails for a set it does not know. Calls are journaled
// and can be made to fail under "createConverter" and "convert".
#include <windows.h>

#include <string>

#include "serviceObjects.h"

namespace teskcore {

// External linkage, as the callers are built in other modules.
struct charsetFactoryShapeI : mzIUnknown {
    virtual unsigned createConverter(const mzStringCellS* from, const mzStringCellS* to, mzIUnknown** cell) = 0;  // 3
};
struct charsetConverterShapeI : mzIUnknown {
    virtual unsigned convert(const mzStringCellS* source, mzStringCellS* target) = 0;  // 3
};

namespace {

enum charsetE { kUnknown, kUtf8, kLatin1 };

charsetE charsetOf(const std::wstring& name) {
    if (sameNoCase(name, L"utf-8") || sameNoCase(name, L"utf8")) return kUtf8;
    if (sameNoCase(name, L"latin1") || sameNoCase(name, L"iso-8859-1")) return kLatin1;
    return kUnknown;
}

// The bytes of a one-byte-per-character text; false for a wider character.
bool narrowBytesOf(const std::wstring& text, std::string& out) {
    out.clear();
    for (wchar_t c : text) {
        if (unsigned(c) > 0xFF) return false;
        out += char(c);
    }
    return true;
}

bool decode(charsetE set, const std::string& bytes, std::wstring& out) {
    if (set == kLatin1) {
        out.clear();
        for (char c : bytes) out += wchar_t(static_cast<unsigned char>(c));
        return true;
    }
    if (bytes.empty()) {
        out.clear();
        return true;
    }
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), nullptr, 0);
    if (n <= 0) return false;
    out.assign(size_t(n), L'\0');
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), out.data(), n) == n;
}

bool encode(charsetE set, const std::wstring& text, std::string& out) {
    out.clear();
    if (set == kLatin1) {
        for (wchar_t c : text) {
            if (unsigned(c) > 0xFF) return false;
            out += char(c);
        }
        return true;
    }
    out = narrowText(text);
    return true;
}

template <class I>
class refCountedT : public I {
public:
    int AddRef() override { return InterlockedIncrement(&count_); }
    int Release() override {
        LONG n = InterlockedDecrement(&count_);
        if (n == 0) delete this;
        return int(n);
    }
    virtual ~refCountedT() = default;

protected:
    unsigned answer(const mzIIDS& id, const char* name, mzIUnknown** cell) {
        if (!cell) return 1;
        if (id.equalsName("mzIUnknown") || id.equalsName(name)) {
            storeObject(cell, this);
            return 0;
        }
        return 1;
    }

private:
    volatile LONG count_ = 0;
};

class converterC final : public refCountedT<charsetConverterShapeI> {
public:
    converterC(charsetE from, charsetE to, const std::wstring& names) : from_(from), to_(to), names_(names) {}

    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        return answer(id, "mzICharsetConverter", cell);
    }
    unsigned convert(const mzStringCellS* source, mzStringCellS* target) override {
        std::wstring text = cellText(source);
        callHook("convert");
        unsigned rc = 1;
        std::string in, out;
        std::wstring decoded;
        if (!callFails("convert") && target && narrowBytesOf(text, in) && decode(from_, in, decoded) &&
            encode(to_, decoded, out)) {
            std::wstring converted;
            for (char c : out) converted += wchar_t(static_cast<unsigned char>(c));
            rc = setCellText(target, converted);
        }
        journalCall("convert", this, names_ + L"|" + text, rc);
        return rc;
    }

private:
    charsetE from_;
    charsetE to_;
    std::wstring names_;
};

class charsetFactoryC final : public refCountedT<charsetFactoryShapeI> {
public:
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        return answer(id, "mzICharsetFactory", cell);
    }
    unsigned createConverter(const mzStringCellS* from, const mzStringCellS* to, mzIUnknown** cell) override {
        std::wstring fromName = cellText(from), toName = cellText(to);
        callHook("createConverter");
        unsigned rc = 1;
        charsetE a = charsetOf(fromName), b = charsetOf(toName);
        if (!callFails("createConverter") && cell && a != kUnknown && b != kUnknown) {
            storeObject(cell, new converterC(a, b, fromName + L"|" + toName));
            rc = 0;
        }
        journalCall("createConverter", this, fromName + L"|" + toName, rc);
        return rc;
    }
};

}  // namespace

mzIUnknown* newCharsetFactory() { return new charsetFactoryC(); }

}  // namespace teskcore
