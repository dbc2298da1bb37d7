#include "startupEnv.h"

#include <windows.h>
#include <shlobj.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "moduleRegistry.h"
#include "startupEnvInternal.h"

namespace {

// Every resolve, one-time load and set runs under this lock. It is
// re-entrant: the start.env reader expands include and exists paths while a
// lookup holds it.
lazyCriticalSectionC resolverLock;

bool startEnvLoaded = false;
bool osTableFilled = false;

// Bounds that keep a cyclic or explosive definition from running away: the
// nesting of variables being expanded, the expansion rounds of one value,
// the length of an expanded value, and the nesting of included files.
constexpr size_t maxExpansionDepth = 64;
constexpr int maxExpansionRounds = 64;
constexpr size_t maxValueLength = size_t(1) << 20;
constexpr size_t maxIncludeDepth = 16;

// Registry values are read into a buffer of this many bytes.
constexpr DWORD registryBufferBytes = 255;

// Lines of a start.env file are read with this many characters at most; the
// rest of a longer line is read as the next line.
constexpr int startEnvLineChars = 1023;

std::wstring lowerCase(const std::wstring& text) {
    std::wstring out(text);
    for (auto& c : out) c = wchar_t(std::towlower(wint_t(c)));
    return out;
}

// 8-bit text to wide characters as Windows reads it: in the ANSI code page
// of the process (a byte that the code page does not define becomes that
// page's default character).
std::wstring widenAnsi(const char* text, size_t length) {
    if (length == 0 || length > size_t(INT_MAX)) return std::wstring();
    const int n = MultiByteToWideChar(CP_ACP, 0, text, int(length), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, int(length), out.data(), n);
    return out;
}

std::wstring widenCut(const char* text) {
    if (!text) return std::wstring();
    size_t length = strnlen(text, 1023);
    return widenAnsi(text, length);
}

bool isIdentifierChar(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

std::wstring processEnvironment(const wchar_t* name) {
    DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) return std::wstring();
    std::wstring value(needed, L'\0');
    DWORD got = GetEnvironmentVariableW(name, value.data(), needed);
    if (got == 0 || got >= needed) return std::wstring();
    value.resize(got);
    return value;
}

// The text of a registry value, read into a buffer of 255 bytes. Strings
// lose their trailing null characters; the bytes of any other type are taken
// as characters up to the first null. Nothing beyond the byte count that the
// registry returned is read; an odd last byte, which cannot form a
// character, is dropped. A missing key or value, or one that does not fit
// the buffer, gives nothing.
bool readRegistryString(HKEY root, const std::wstring& subkey, const wchar_t* valueName, std::wstring& value) {
    value.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    wchar_t buffer[(registryBufferBytes + 1) / sizeof(wchar_t)] = {};
    DWORD type = 0;
    DWORD bytes = registryBufferBytes;
    LONG rc = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return false;
    if (bytes > registryBufferBytes) bytes = registryBufferBytes;
    size_t count = bytes / sizeof(wchar_t);
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        while (count > 0 && buffer[count - 1] == L'\0') --count;
    } else {
        size_t end = 0;
        while (end < count && buffer[end] != L'\0') ++end;
        count = end;
    }
    value.assign(buffer, count);
    return true;
}

// The well-known values of the system source.
bool systemValue(const std::wstring& name, std::wstring& value) {
    value = processEnvironment(name.c_str());
    if (!value.empty()) return true;
    if (readRegistryString(HKEY_CURRENT_USER, L"Environment", name.c_str(), value) && !value.empty()) return true;
    if (readRegistryString(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
                           name.c_str(), value) &&
        !value.empty())
        return true;
    value.clear();
    wchar_t buffer[MAX_PATH + 1] = {};
    if (_wcsicmp(name.c_str(), L"SystemRoot") == 0) {
        UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
        if (n > 0 && n < MAX_PATH) value.assign(buffer, n);
    } else if (_wcsicmp(name.c_str(), L"SystemTemp") == 0) {
        DWORD n = GetTempPathW(MAX_PATH, buffer);
        if (n > 0 && n < MAX_PATH) value.assign(buffer, n);
    } else if (_wcsicmp(name.c_str(), L"UserAppData") == 0) {
        if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer)))
            value = buffer;
        if (value.empty())
            readRegistryString(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                               L"AppData", value);
    }
    return !value.empty();
}

// The catalog's per-variable keys under a registry root.
bool catalogRegistryValue(HKEY root, const std::wstring& name, std::wstring& value) {
    if (readRegistryString(root, L"Software\\TARVENN\\PATH\\" + name, nullptr, value) && !value.empty()) return true;
    if (readRegistryString(root, L"Software\\Wow6432Node\\TARVENN\\PATH\\" + name, nullptr, value) && !value.empty())
        return true;
    value.clear();
    return false;
}

void fillOsTable(mzSysTables* tables) {
    if (osTableFilled) return;
    osTableFilled = true;
    tables->osTable.set(L"OSNAME", osNameConstant());
    tables->osTable.set(L"OSSIZE", L"64");
    tables->osTable.set(L"OSDLLEXT", osDllExtConstant());
}

// ---------------------------------------------------------------------------
// Reading start.env files.

// The lines of a start.env file as the text it holds: a UTF-8 file (with
// or without its byte-order mark, as Windows' editors save it) and a UTF-16
// file with its mark are read as what they are (a malformed UTF-8 sequence
// after the mark as U+FFFD, an odd last byte of UTF-16 dropped); anything
// else is 8-bit text in the ANSI code page, as Windows' editors save it, up
// to a Ctrl-Z as a file read as text ends there. Each line holds at most 1023 characters
// (the rest of a longer line is the next line), without "\r".
class startEnvLinesC {
public:
    // False when the file cannot be opened.
    bool open(const std::wstring& path) {
        FILE* file = _wfopen(path.c_str(), L"rb");
        if (!file) return false;
        std::string bytes;
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
        std::fclose(file);
        decode(bytes);
        return true;
    }
    bool next(std::wstring& line) {
        if (next_ >= lines_.size()) return false;
        line = std::move(lines_[next_++]);
        return true;
    }

private:
    void decode(const std::string& bytes) {
        if (bytes.starts_with("\xEF\xBB\xBF")) {
            split(utf8(bytes.substr(3), false));
        } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
            bool bigEndian = bytes[0] == '\xFE';
            std::wstring text;
            for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
                unsigned char first = static_cast<unsigned char>(bytes[i]);
                unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
                text.push_back(wchar_t(bigEndian ? (first << 8) | second : (second << 8) | first));
            }
            split(text);
        } else if (std::wstring text; isUtf8(bytes, text)) {
            split(text);
        } else {
            std::string legacy = bytes.substr(0, bytes.find('\x1A'));
            std::vector<std::string> raw;
            splitLines(legacy, raw);
            for (const auto& line : raw) {
                size_t end = line.find('\0');  // a line is read as a C string
                lines_.push_back(widenAnsi(line.data(), end == std::string::npos ? line.size() : end));
            }
        }
    }

    // The text of valid UTF-8 beyond ASCII; false for anything else (plain
    // ASCII reads the same either way and stays on the 8-bit road).
    static bool isUtf8(const std::string& bytes, std::wstring& text) {
        bool beyondAscii = false;
        for (char c : bytes)
            if (static_cast<unsigned char>(c) >= 0x80) beyondAscii = true;
        if (!beyondAscii) return false;
        text = utf8(bytes, true);
        return !text.empty();
    }
    // Empty when strict and the bytes are no valid UTF-8.
    static std::wstring utf8(const std::string& bytes, bool strict) {
        if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return std::wstring();
        DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
        int n = MultiByteToWideChar(CP_UTF8, flags, bytes.data(), int(bytes.size()), nullptr, 0);
        if (n <= 0) return std::wstring();
        std::wstring text(size_t(n), L'\0');
        MultiByteToWideChar(CP_UTF8, flags, bytes.data(), int(bytes.size()), text.data(), n);
        return text;
    }

    void split(const std::wstring& text) { splitLines(text, lines_); }

    // Lines as a text file reads them: "\r\n" ends a line like "\n", a line
    // of more characters than fit is cut, and the "\r" left are dropped.
    template <class StringT>
    static void splitLines(const StringT& text, std::vector<StringT>& lines) {
        using charT = typename StringT::value_type;
        size_t at = 0;
        while (at < text.size()) {
            StringT line;
            size_t taken = 0;
            while (at < text.size() && taken < size_t(startEnvLineChars)) {
                charT c = text[at++];
                if (c == charT('\r') && at < text.size() && text[at] == charT('\n')) continue;
                ++taken;
                if (c == charT('\n')) break;
                if (c != charT('\r')) line.push_back(c);
            }
            lines.push_back(std::move(line));
        }
    }

    std::vector<std::wstring> lines_;
    size_t next_ = 0;
};

std::wstring fullPathKey(const std::wstring& path) {
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return lowerCase(path);
    std::wstring full(needed, L'\0');
    DWORD got = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (got == 0 || got >= needed) return lowerCase(path);
    full.resize(got);
    for (auto& c : full)
        if (c == L'/') c = L'\\';
    return lowerCase(full);
}

// The process environment's value matched against a section pattern, both
// lower-cased.
bool matchesPattern(const std::wstring& value, const std::wstring& pattern) {
    if (pattern.empty() || pattern == L"*") return true;
    bool leading = pattern.front() == L'*';
    bool trailing = pattern.back() == L'*';
    if (leading && trailing) return value.find(pattern.substr(1, pattern.size() - 2)) != std::wstring::npos;
    if (leading) return value.ends_with(pattern.substr(1));
    if (trailing && pattern.find(L'*') == pattern.size() - 1) return value.starts_with(pattern.substr(0, pattern.size() - 1));
    return value == pattern;
}

enum headerKindE { notHeader, activeSection, inactiveSection, includeHeader };

// Classifies a line (lower-cased) as a header; for an include header, path
// receives the expanded path of the file to read.
headerKindE classifyHeader(const std::wstring& lower, std::wstring& path) {
    static const std::wstring environs = L"[environs]";
    static const std::wstring environsIf = L"[environs(";
    static const std::wstring exists = L"[exists(";
    static const std::wstring include = L"[include(";
    if (lower.starts_with(environs)) return activeSection;
    if (lower.starts_with(environsIf)) {
        size_t equals = lower.find(L'=', environsIf.size());
        if (equals == std::wstring::npos || equals == environsIf.size()) return notHeader;
        size_t close = lower.find(L")]", equals + 1);
        if (close == std::wstring::npos) return notHeader;
        std::wstring name = lower.substr(environsIf.size(), equals - environsIf.size());
        std::wstring pattern = lower.substr(equals + 1, close - equals - 1);
        return matchesPattern(lowerCase(processEnvironment(name.c_str())), pattern) ? activeSection : inactiveSection;
    }
    if (lower.starts_with(exists)) {
        size_t close = lower.find(L")]", exists.size());
        if (close == std::wstring::npos) return notHeader;
        std::wstring target = resolveLocal(lower.substr(exists.size(), close - exists.size()), startupSourcesAll);
        if (target.empty()) return inactiveSection;
        return GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES ? activeSection : inactiveSection;
    }
    if (lower.starts_with(include)) {
        size_t close = lower.find(L")]", include.size());
        if (close == std::wstring::npos) return notHeader;
        path = resolveLocal(lower.substr(include.size(), close - include.size()), startupSourcesAll);
        return includeHeader;
    }
    return notHeader;
}

void parseStartEnv(startEnvLinesC& file, mzSysTables* tables, std::vector<std::wstring>& openFiles);

// Reads an included file into the same tables. A file that is already being
// read (an include cycle) or nested too deep is skipped like one that does
// not open.
void includeStartEnv(const std::wstring& path, mzSysTables* tables, std::vector<std::wstring>& openFiles) {
    if (path.empty() || openFiles.size() >= maxIncludeDepth) return;
    std::wstring key = fullPathKey(path);
    for (const auto& open : openFiles)
        if (open == key) return;
    startEnvLinesC file;
    if (!file.open(path)) return;
    openFiles.push_back(key);
    parseStartEnv(file, tables, openFiles);
    openFiles.pop_back();
}

// A sequence of section headers, each followed by its body. Lines outside an
// active section are looked at as header candidates; the body of an active
// section ends at a line beginning with "[", which is the next candidate.
void parseStartEnv(startEnvLinesC& file, mzSysTables* tables, std::vector<std::wstring>& openFiles) {
    std::wstring line;
    bool have = file.next(line);
    while (have) {
        std::wstring includePath;
        headerKindE kind = classifyHeader(lowerCase(line), includePath);
        if (kind == includeHeader) includeStartEnv(includePath, tables, openFiles);
        if (kind != activeSection) {
            have = file.next(line);
            continue;
        }
        while ((have = file.next(line))) {
            if (line.empty() || line[0] == L';' || line[0] == L'#') continue;
            if (line[0] == L'[') break;
            size_t equals = line.find(L'=');
            // A line without "=" sets nothing, and neither does one without a name.
            if (equals == std::wstring::npos || equals == 0) continue;
            tables->startupTable.set(line.substr(0, equals), line.substr(equals + 1));
        }
    }
}

// Looks for start.env beside the start path and in every directory above
// it, and reads the first one found. The start path is a file path: its last
// component is removed first. A network path's server level is never tried.
void findStartEnv(const std::wstring& startPath, mzSysTables* tables) {
    std::wstring path = startPath;
    size_t stop = std::wstring::npos;
    bool network = path.starts_with(L"\\\\");
    for (size_t i = network ? 2 : 0; i < path.size(); ++i)
        if (path[i] == L'\\') path[i] = L'/';
    if (network) stop = path.find(L'/', 2);
    while (!path.empty()) {
        size_t slash = path.rfind(L'/');
        if (slash == std::wstring::npos || slash == stop) return;
        std::wstring candidate = path.substr(0, slash + 1) + L"start.env";
        path.resize(slash);
        startEnvLinesC file;
        if (!file.open(candidate)) continue;
        tables->startupTable.set(L"DirOfThisFile", path);
        std::vector<std::wstring> openFiles{fullPathKey(candidate)};
        parseStartEnv(file, tables, openFiles);
        return;
    }
}

bool startEnvDisabled() {
    std::wstring value = processEnvironment(L"TARVENN_NOSTARTENV");
    return !value.empty() && std::wcstol(value.c_str(), nullptr, 10) == 1;
}

// Reads the start.env files once per process: the one found from this
// library, then the one found from TARVENN_INSTALLDIR when that file defined it.
void loadStartEnvironment(mzSysTables* tables) {
    if (startEnvLoaded) return;
    startEnvLoaded = true;
    if (startEnvDisabled()) return;
    findStartEnv(std::wstring(currentModuleFilePath()), tables);
    if (const std::wstring* installDir = tables->startupTable.find(L"TARVENN_INSTALLDIR")) {
        std::wstring dir = *installDir;
        findStartEnv(dir, tables);
    }
}

// ---------------------------------------------------------------------------
// Lookup and expansion.

// The first selected source that knows the name, in the fixed source order.
bool findInSources(unsigned sources, const std::wstring& name, std::wstring& value) {
    mzSysTables* tables = mzSysTables::instance();
    const std::wstring* found = nullptr;
    if ((sources & startupSourceOverride) && (found = tables->overrideTable.find(name)) && !found->empty()) {
        value = *found;
        return true;
    }
    if (sources & startupSourceStartEnv) {
        loadStartEnvironment(tables);
        if ((found = tables->startupTable.find(name)) && !found->empty()) {
            value = *found;
            return true;
        }
    }
    if ((sources & startupSourceSystem) && systemValue(name, value)) return true;
    if ((sources & startupSourceUserRegistry) && catalogRegistryValue(HKEY_CURRENT_USER, name, value)) return true;
    if ((sources & startupSourceMachineRegistry) && catalogRegistryValue(HKEY_LOCAL_MACHINE, name, value)) return true;
    if (sources & startupSourceOsTable) {
        fillOsTable(tables);
        if ((found = tables->osTable.find(name)) && !found->empty()) {
            value = *found;
            return true;
        }
    }
    value.clear();
    return false;
}

// Replaces each reference at its own position by what resolve yields for
// it; a reference it does not resolve stays as written.
template <class ResolveF>
std::wstring substituteReferences(const std::wstring& text, const std::vector<startupReferenceS>& references,
                                  ResolveF resolve) {
    std::wstring out;
    size_t at = 0;
    for (const auto& reference : references) {
        out.append(text, at, reference.position - at);
        std::wstring value;
        if (resolve(reference, value) && out.size() + value.size() + (text.size() - reference.position) <= maxValueLength)
            out += value;
        else
            out += reference.text;
        at = reference.position + reference.text.size();
    }
    out.append(text, at, std::wstring::npos);
    return out;
}

// The value of a variable with its references expanded. A reference to the
// variable itself in exactly the same case is dropped. A reference to a
// variable whose expansion is under way (a cycle of two or more variables,
// or the variable itself in another case) stays as written, and so does any
// reference nested deeper than the expansion bound.
bool lookupVariable(unsigned sources, const std::wstring& name, std::wstring& value,
                    std::vector<std::wstring>& expanding) {
    value.clear();
    if (name.empty()) return false;
    std::wstring key = lowerCase(name);
    if (expanding.size() >= maxExpansionDepth) return false;
    for (const auto& active : expanding)
        if (active == key) return false;
    if (!findInSources(sources, name, value)) return false;
    expanding.push_back(key);
    for (int round = 0; round < maxExpansionRounds; ++round) {
        std::vector<startupReferenceS> references = tokenizeReferences(value);
        if (references.empty()) break;
        std::wstring kept = value;
        value = substituteReferences(kept, references, [&](const startupReferenceS& reference, std::wstring& out) {
            if (reference.name == name) {
                out.clear();
                return true;
            }
            return lookupVariable(sources, reference.name, out, expanding);
        });
        if (value == kept) break;
    }
    expanding.pop_back();
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------

void startupVariableTableC::set(const std::wstring& name, const std::wstring& value) {
    std::wstring key = lowerCase(name);
    for (auto& entry : entries_) {
        if (entry.key == key) {
            entry.value = value;
            return;
        }
    }
    entries_.push_back({key, value});
}

const std::wstring* startupVariableTableC::find(const std::wstring& name) const {
    std::wstring key = lowerCase(name);
    for (const auto& entry : entries_)
        if (entry.key == key) return &entry.value;
    return nullptr;
}

void mzSysTables::setOverride(const wchar_t* name, const wchar_t* value) {
    if (!name) return;
    lazyCriticalSectionLockC hold(resolverLock);
    instance()->overrideTable.set(name, value ? value : L"");
}

void mzSysTables::setOverride(const char* name, const char* value) {
    if (!name) return;
    setOverride(widenCut(name).c_str(), widenCut(value).c_str());
}

void mzSysTables::setOsValue(const wchar_t* name, const wchar_t* value) {
    if (!name) return;
    lazyCriticalSectionLockC hold(resolverLock);
    instance()->osTable.set(name, value ? value : L"");
}

void mzSysTables::setOsValue(const char* name, const char* value) {
    if (!name) return;
    setOsValue(widenCut(name).c_str(), widenCut(value).c_str());
}

std::vector<startupReferenceS> tokenizeReferences(const std::wstring& text) {
    std::vector<startupReferenceS> references;
    const size_t npos = std::wstring::npos;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t dollar = text.find(L'$', pos);
        size_t percent = text.find(L'%', pos);
        if (dollar == npos && percent == npos) break;
        if (percent != npos && (dollar == npos || percent < dollar)) {
            size_t close = text.find(L'%', percent + 1);
            if (close == npos) {
                pos = percent + 1;
                continue;
            }
            references.push_back({percent, text.substr(percent, close - percent + 1),
                                  text.substr(percent + 1, close - percent - 1)});
            pos = close + 1;
            continue;
        }
        if (dollar + 1 >= text.size()) break;
        wchar_t next = text[dollar + 1];
        if (next == L'(' || next == L'{') {
            wchar_t closer = next == L'(' ? L')' : L'}';
            size_t end = dollar + 2;
            while (end < text.size() && isIdentifierChar(text[end])) ++end;
            if (end >= text.size()) break;
            if (text[end] == closer) {
                references.push_back({dollar, text.substr(dollar, end - dollar + 1), text.substr(dollar + 2, end - dollar - 2)});
                pos = end + 1;
            } else {
                pos = end;
            }
            continue;
        }
        size_t end = dollar + 1;
        while (end < text.size() && isIdentifierChar(text[end])) ++end;
        references.push_back({dollar, text.substr(dollar, end - dollar), text.substr(dollar + 1, end - dollar - 1)});
        pos = end;
    }
    return references;
}

std::wstring resolveLocal(const std::wstring& text, unsigned sources) {
    lazyCriticalSectionLockC hold(resolverLock);
    std::vector<startupReferenceS> references = tokenizeReferences(text);
    if (references.empty()) return text;
    return substituteReferences(text, references, [&](const startupReferenceS& reference, std::wstring& value) {
        std::vector<std::wstring> expanding;
        return lookupVariable(sources, reference.name, value, expanding);
    });
}
