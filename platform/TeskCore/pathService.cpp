// The path service of the core library stand-in, with its second interface
// "mzIPathService2". A handle is a pointer to a heap object holding the path's
// text as it was given; a null handle reads as the empty path. The second
// interface releases handles, so paths made through it do not leak.
//
// Also here: the texts of string cells, which every value service that takes
// or gives strings uses.
#include <windows.h>

#include <atomic>
#include <cwchar>
#include <cwctype>

#include "services.h"
#include "standin/testRecords.h"

namespace teskcore {

namespace {

// Test switch: whether the service answers "mzIPathService2".
std::atomic<bool> offerSecondInterface{true};

struct tcPath {
    std::wstring text;
    explicit tcPath(std::wstring t) : text(std::move(t)) { countValue(valueKindE::path, 1); }
    ~tcPath() { countValue(valueKindE::path, -1); }
};

const std::wstring& pathTextOf(mzPathH h) {
    static const std::wstring empty;
    return h ? static_cast<tcPath*>(h)->text : empty;
}

unsigned makePath(std::wstring text, mzPathH* out) {
    if (!out) return 1;
    *out = new tcPath(std::move(text));
    return 0;
}

unsigned pathAnswer(bool value, uint8_t* out) {
    if (!out) return 1;
    *out = value ? 1 : 0;
    return 0;
}

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Length of the root of a path: "C:\" 3, "C:" 2, "\\server\share\" up to and
// including the separator after the share, "\" 1, else 0.
size_t rootLength(const std::wstring& p) {
    if (p.size() >= 2 && p[1] == L':' && std::iswalpha(p[0])) return (p.size() >= 3 && isSeparator(p[2])) ? 3 : 2;
    if (p.size() >= 2 && isSeparator(p[0]) && isSeparator(p[1])) {
        size_t server = p.find_first_of(L"\\/", 2);
        if (server == std::wstring::npos) return p.size();
        size_t share = p.find_first_of(L"\\/", server + 1);
        return share == std::wstring::npos ? p.size() : share + 1;
    }
    if (!p.empty() && isSeparator(p[0])) return 1;
    return 0;
}

// Where the file name begins: after the last separator or the root.
size_t fileNameStart(const std::wstring& p) {
    size_t root = rootLength(p);
    size_t last = p.find_last_of(L"\\/");
    size_t start = last == std::wstring::npos ? 0 : last + 1;
    return start < root ? root : start;
}

// The position of the extension's dot in the file name, or npos. A dot that
// begins the file name (".profile") starts no extension.
size_t extensionDot(const std::wstring& p) {
    size_t start = fileNameStart(p);
    size_t dot = p.find_last_of(L'.');
    if (dot == std::wstring::npos || dot <= start) return std::wstring::npos;
    return dot;
}

// The directory part: everything before the file name, without the
// separator before it unless that separator belongs to the root.
std::wstring directoryOf(const std::wstring& p) {
    size_t start = fileNameStart(p);
    size_t root = rootLength(p);
    if (start <= root) return p.substr(0, root);
    return p.substr(0, start - 1);
}

std::wstring withoutDot(std::wstring ext) {
    if (!ext.empty() && ext[0] == L'.') ext.erase(0, 1);
    return ext;
}

// A text that may become part of a file name of the temporary directory:
// separators, drive colons and wildcards would let it name a place outside
// that directory, so they become '_'.
std::wstring fileNamePart(std::wstring text) {
    for (wchar_t& c : text) {
        if (c < 32 || std::wcschr(L"\\/:*?\"<>|", c)) c = L'_';
    }
    size_t dots = text.find(L"..");
    while (dots != std::wstring::npos) {
        text.replace(dots, 2, L"__");
        dots = text.find(L"..");
    }
    return text;
}

std::wstring environmentValue(const wchar_t* name) {
    DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring value(size_t(n), L'\0');
    n = GetEnvironmentVariableW(name, value.data(), n);
    value.resize(n);
    return value;
}

// The temporary directory: TMP, else TEMP, else the empty path.
std::wstring tempDirectory() {
    std::wstring dir = environmentValue(L"TMP");
    if (dir.empty()) dir = environmentValue(L"TEMP");
    return dir;
}

std::wstring joined(const std::wstring& base, const std::wstring& relative) {
    if (base.empty()) return relative;
    if (relative.empty()) return base;
    size_t skip = 0;
    while (skip < relative.size() && isSeparator(relative[skip])) ++skip;
    if (isSeparator(base.back()) || (base.size() == 2 && base[1] == L':')) return base + relative.substr(skip);
    // Join with the separator the base already uses.
    wchar_t separator = base.find(L'\\') == std::wstring::npos && base.find(L'/') != std::wstring::npos ? L'/' : L'\\';
    return base + separator + relative.substr(skip);
}

bool fileExistsAt(const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

DWORD attributesOf(mzPathH h) {
    const std::wstring& p = pathTextOf(h);
    if (p.empty()) return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(p.c_str());
}

bool createDirectories(const std::wstring& p) {
    if (p.empty()) return false;
    DWORD a = GetFileAttributesW(p.c_str());
    if (a != INVALID_FILE_ATTRIBUTES) return false;  // exists: nothing created
    std::wstring parent = directoryOf(p);
    if (!parent.empty() && parent != p && GetFileAttributesW(parent.c_str()) == INVALID_FILE_ATTRIBUTES)
        createDirectories(parent);
    return CreateDirectoryW(p.c_str(), nullptr) != 0;
}

std::wstring normalizedText(const std::wstring& p) {
    if (p.empty()) return {};
    DWORD n = GetFullPathNameW(p.c_str(), 0, nullptr, nullptr);
    std::wstring full;
    if (n) {
        full.resize(n);
        n = GetFullPathNameW(p.c_str(), n, full.data(), nullptr);
        full.resize(n);
    }
    if (full.empty()) full = p;
    for (wchar_t& c : full)
        if (c == L'/') c = L'\\';
    // One separator at a time (the two of a network path excepted), none at
    // the end unless it belongs to the root.
    std::wstring out;
    for (size_t i = 0; i < full.size(); ++i) {
        if (full[i] == L'\\' && !out.empty() && out.back() == L'\\' && i > 1) continue;
        out += full[i];
    }
    while (out.size() > rootLength(out) && out.back() == L'\\') out.pop_back();
    // File names ignore letter case here.
    if (!out.empty()) CharLowerBuffW(out.data(), DWORD(out.size()));
    return out;
}

// A name in dir beginning with prefix and ending with ".ext" that names no
// existing file.
std::wstring freshTempName(const std::wstring& dir, const std::wstring& prefix, const std::wstring& ext) {
    static std::atomic<unsigned> counter{0};
    std::wstring suffix = ext.empty() ? std::wstring() : L"." + ext;
    for (int attempt = 0; attempt < 100000; ++attempt) {
        unsigned n = (GetCurrentProcessId() * 2654435761u) ^ (GetTickCount() * 40503u) ^ (counter++ * 2246822519u);
        wchar_t unique[16];
        wsprintfW(unique, L"%08x", n);
        std::wstring candidate = joined(dir, prefix + unique + suffix);
        if (!fileExistsAt(candidate)) return candidate;
    }
    return {};
}

struct pathService final : staticServiceT<mzIPathService2> {
    pathService() : staticServiceT("mzIPathService") {}

    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (cell && id.equalsName("mzIPathService2")) {
            if (!offerSecondInterface.load()) return 1;
            if (*cell) (*cell)->Release();
            *cell = this;
            return 0;
        }
        return staticServiceT::QueryInterface(id, cell);
    }

    unsigned createFromText(const mzStringCellS* text, mzPathH* out) override { return makePath(cellText(text), out); }
    unsigned clearAt(mzPathH* handle) override {
        if (!handle) return 1;
        if (!*handle) return makePath({}, handle);
        static_cast<tcPath*>(*handle)->text.clear();
        return 0;
    }
    unsigned exists(mzPathH h, uint8_t* out) override { return pathAnswer(attributesOf(h) != INVALID_FILE_ATTRIBUTES, out); }
    unsigned isFile(mzPathH h, uint8_t* out) override {
        DWORD a = attributesOf(h);
        return pathAnswer(a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY), out);
    }
    unsigned isDirectory(mzPathH h, uint8_t* out) override {
        DWORD a = attributesOf(h);
        return pathAnswer(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY), out);
    }
    unsigned isAbsolute(mzPathH h, uint8_t* out) override {
        // "C:\..." or a network path; "\x" and "C:x" depend on the current drive
        // or directory.
        const std::wstring& p = pathTextOf(h);
        bool drive = p.size() >= 3 && p[1] == L':' && std::iswalpha(p[0]) && isSeparator(p[2]);
        bool network = p.size() >= 2 && isSeparator(p[0]) && isSeparator(p[1]);
        return pathAnswer(drive || network, out);
    }
    unsigned isReadOnly(mzPathH h, uint8_t* out) override {
        DWORD a = attributesOf(h);
        return pathAnswer(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY), out);
    }
    unsigned text(mzPathH h, mzStringCellS* out) override { return setCellText(out, pathTextOf(h)); }
    unsigned join(mzPathH h, const mzStringCellS* relative, mzPathH* out) override {
        return makePath(joined(pathTextOf(h), cellText(relative)), out);
    }
    unsigned extension(mzPathH h, mzStringCellS* out) override {
        const std::wstring& p = pathTextOf(h);
        size_t dot = extensionDot(p);
        return setCellText(out, dot == std::wstring::npos ? std::wstring() : p.substr(dot + 1));
    }
    unsigned setExtension(mzPathH h, const mzStringCellS* extension) override {
        if (!h) return 1;
        std::wstring& p = static_cast<tcPath*>(h)->text;
        size_t dot = extensionDot(p);
        if (dot != std::wstring::npos) p.erase(dot);
        // An extension is part of the file name: it cannot move the path to
        // another directory.
        std::wstring ext = fileNamePart(withoutDot(cellText(extension)));
        if (!ext.empty()) p += L"." + ext;
        return 0;
    }
    unsigned removeFile(mzPathH h, uint8_t* out) override {
        const std::wstring& p = pathTextOf(h);
        return pathAnswer(!p.empty() && DeleteFileW(p.c_str()) != 0, out);
    }
    unsigned copyTo(mzPathH h, const mzStringCellS* target, uint8_t* out) override {
        const std::wstring& p = pathTextOf(h);
        std::wstring t = cellText(target);
        return pathAnswer(!p.empty() && !t.empty() && CopyFileW(p.c_str(), t.c_str(), FALSE) != 0, out);
    }
    unsigned makeDirectory(mzPathH h, uint8_t* out) override { return pathAnswer(createDirectories(pathTextOf(h)), out); }
    unsigned directory(mzPathH h, mzPathH* out) override { return makePath(directoryOf(pathTextOf(h)), out); }
    unsigned fileName(mzPathH h, mzStringCellS* out) override {
        const std::wstring& p = pathTextOf(h);
        return setCellText(out, p.substr(fileNameStart(p)));
    }
    unsigned baseName(mzPathH h, mzStringCellS* out) override {
        const std::wstring& p = pathTextOf(h);
        size_t start = fileNameStart(p);
        size_t dot = extensionDot(p);
        return setCellText(out, p.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start));
    }
    unsigned normalized(mzPathH h, mzPathH* out) override { return makePath(normalizedText(pathTextOf(h)), out); }

    unsigned release(mzPathH h) override {
        delete static_cast<tcPath*>(h);
        return 0;
    }
    unsigned createCopy(mzPathH source, mzPathH* out) override { return makePath(pathTextOf(source), out); }
    unsigned assign(mzPathH target, mzPathH source) override {
        if (!target) return 1;
        if (target != source) static_cast<tcPath*>(target)->text = pathTextOf(source);
        return 0;
    }
    unsigned setTempFileName(mzPathH h, const mzStringCellS* prefix, const mzStringCellS* extension) override {
        if (!h) return 1;
        std::wstring name =
            freshTempName(tempDirectory(), fileNamePart(cellText(prefix)), fileNamePart(withoutDot(cellText(extension))));
        if (name.empty()) return 1;
        static_cast<tcPath*>(h)->text = name;
        return 0;
    }
    unsigned setTempDirectory(mzPathH h) override {
        if (!h) return 1;
        static_cast<tcPath*>(h)->text = tempDirectory();
        return 0;
    }
};

}  // namespace

std::wstring cellText(const mzStringCellS* cell) {
    if (!cell || !cell->handle) return {};
    tcWideTextS collector;
    theStringService()->writeWide(cell->handle, &collector);
    return collector.text;
}

unsigned setCellText(mzStringCellS* cell, const std::wstring& text) {
    if (!cell) return 1;
    mzIStringService* strings = theStringService();
    mzStrH fresh = nullptr;
    if (strings->createFromWide(text.data(), int(text.size()), &fresh) != 0) return 1;
    if (!cell->handle) {
        cell->handle = fresh;
        return 0;
    }
    unsigned rc = strings->assign(cell->handle, fresh);
    strings->release(&fresh);
    return rc;
}

std::wstring* pathText(mzPathH h) { return h ? &static_cast<tcPath*>(h)->text : nullptr; }

mzIPathService2* thePathService() {
    static pathService service;
    return &service;
}

}  // namespace teskcore

// Test switch: whether the path service answers its second interface
// ("mzIPathService2"); offered unless switched off. Returns the former setting.
extern "C" __declspec(dllexport) int tcTestOfferPathService2(int offered) {
    return teskcore::offerSecondInterface.exchange(offered != 0) ? 1 : 0;
}
