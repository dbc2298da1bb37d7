// The resolver service of the core library stand-in: expands the variable
// references $NAME, $(NAME), ${NAME} and %NAME% of a text. Its sources are
// the process environment (mzResolveSystem) and the operating-system table
// OSNAME, OSSIZE, OSDLLEXT (mzResolveOsTable); the other source flags are
// accepted and know nothing here. A reference that no selected source knows
// stays as written. Values are expanded in turn, to a fixed depth, so a
// variable that refers to itself or a cycle of variables ends.
#include <windows.h>

#include <cwctype>

#include "services.h"

namespace teskcore {

namespace {

constexpr int kMaxDepth = 16;

bool isIdentifier(wchar_t c) { return (c < 128 && std::iswalnum(c)) || c == L'_'; }

bool lookup(const std::wstring& name, unsigned sources, std::wstring* value) {
    if (name.empty()) return false;
    if (sources & mzResolveSystem) {
        DWORD n = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
        if (n > 1) {
            std::wstring v(size_t(n), L'\0');
            n = GetEnvironmentVariableW(name.c_str(), v.data(), n);
            v.resize(n);
            if (!v.empty()) {
                *value = v;
                return true;
            }
        }
    }
    if (sources & mzResolveOsTable) {
        static const wchar_t* const table[][2] = {{L"OSNAME", L"x86"}, {L"OSSIZE", L"64"}, {L"OSDLLEXT", L"dll"}};
        for (const auto& row : table) {
            if (CompareStringOrdinal(name.c_str(), -1, row[0], -1, TRUE) == CSTR_EQUAL) {
                *value = row[1];
                return true;
            }
        }
    }
    return false;
}

std::wstring expand(const std::wstring& text, unsigned sources, int depth);

// Appends the value of a reference, or the reference as written when no
// source knows it or the depth is used up.
void substitute(std::wstring& out, const std::wstring& written, const std::wstring& name, unsigned sources, int depth) {
    std::wstring value;
    if (depth < kMaxDepth && lookup(name, sources, &value))
        out += expand(value, sources, depth + 1);
    else
        out += written;
}

std::wstring expand(const std::wstring& text, unsigned sources, int depth) {
    std::wstring out;
    size_t i = 0;
    while (i < text.size()) {
        wchar_t c = text[i];
        if (c == L'%') {
            size_t close = text.find(L'%', i + 1);
            if (close == std::wstring::npos) {  // a lone "%" is plain text
                out += text.substr(i);
                break;
            }
            substitute(out, text.substr(i, close + 1 - i), text.substr(i + 1, close - i - 1), sources, depth);
            i = close + 1;
        } else if (c == L'$' && i + 1 < text.size()) {
            wchar_t open = text[i + 1];
            if (open == L'(' || open == L'{') {
                wchar_t closer = open == L'(' ? L')' : L'}';
                size_t j = i + 2;
                while (j < text.size() && isIdentifier(text[j])) ++j;
                if (j < text.size() && text[j] == closer) {
                    substitute(out, text.substr(i, j + 1 - i), text.substr(i + 2, j - i - 2), sources, depth);
                    i = j + 1;
                } else {
                    out += text.substr(i, j - i);
                    i = j;
                }
            } else {
                size_t j = i + 1;
                while (j < text.size() && isIdentifier(text[j])) ++j;
                if (j == i + 1) {
                    out += c;
                    ++i;
                } else {
                    substitute(out, text.substr(i, j - i), text.substr(i + 1, j - i - 1), sources, depth);
                    i = j;
                }
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

struct resolverService final : staticServiceT<mzIResolverService> {
    resolverService() : staticServiceT("mzIResolverService") {}

    unsigned resolve(const mzStringCellS* text, mzStringCellS* result, unsigned sources) override {
        if (!result) return 1;
        return setCellText(result, expand(cellText(text), sources, 0));
    }
    unsigned unused4(void*, unsigned) override {
        reportMissing("mzIResolverService", 4);
        return 1;
    }
    unsigned unused5(void*, unsigned) override {
        reportMissing("mzIResolverService", 5);
        return 1;
    }
};

}  // namespace

mzIResolverService* theResolverService() {
    static resolverService service;
    return &service;
}

}  // namespace teskcore
