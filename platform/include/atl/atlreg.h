// The registrar of the compiler's COM class library, for the statements the
// add-ins' registry scripts use:
//
//   HKCR | HKLM { ... }                  a root and its keys
//   [NoRemove|ForceRemove] name [= s 'text'] [{ ... }]
//   val name = s 'text' | d 'number'     a named value of the enclosing key
//
// ForceRemove replaces the key as a whole at registration; NoRemove keys
// are never deleted (their named values are); every other key is deleted
// with its subkeys at unregistration. %MODULE% and %APPID% (and any other
// replacement given) are replaced in names and values. Names holding
// braces (class ids) are written quoted. SetClassesRoot names the key that
// the scripts' HKCR blocks go to (HKEY_CLASSES_ROOT when none is given), so
// that a registration writes the classes of its road and not the merged
// view of HKEY_CLASSES_ROOT, where a key that the user's classes hold too
// would get the write. Header-only.
#pragma once

#include <windows.h>

#include <cwctype>
#include <string>
#include <utility>
#include <vector>

namespace ATL {

class CRegObject {
public:
    void AddReplacement(const wchar_t* key, const wchar_t* item) { replacements_.emplace_back(key, item); }
    void SetClassesRoot(HKEY classes) { classesRoot_ = classes ? classes : HKEY_CLASSES_ROOT; }

    HRESULT ResourceRegister(HMODULE module, UINT id, const wchar_t* type) { return run(module, id, type, true); }
    HRESULT ResourceUnregister(HMODULE module, UINT id, const wchar_t* type) { return run(module, id, type, false); }
    HRESULT StringRegister(const std::wstring& script) { return parse(script, true); }
    HRESULT StringUnregister(const std::wstring& script) { return parse(script, false); }

private:
    HRESULT run(HMODULE module, UINT id, const wchar_t* type, bool doRegister) {
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
        if (!found) return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
        HGLOBAL loaded = LoadResource(module, found);
        const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
        DWORD size = SizeofResource(module, found);
        if (!bytes) return E_FAIL;
        int n = MultiByteToWideChar(CP_UTF8, 0, bytes, int(size), nullptr, 0);
        std::wstring script(size_t(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, bytes, int(size), script.data(), n);
        return parse(script, doRegister);
    }

    std::wstring replaced(std::wstring text) const {
        for (const auto& r : replacements_) {
            const std::wstring key = L"%" + r.first + L"%";
            for (size_t at = text.find(key); at != std::wstring::npos; at = text.find(key, at + r.second.size()))
                text.replace(at, key.size(), r.second);
        }
        return text;
    }

    // Tokens: quoted texts (quotes removed, marked quoted), braces, '=' and
    // words.
    struct tokenS {
        std::wstring text;
        bool quoted = false;
    };
    std::vector<tokenS> tokens_;
    size_t at_ = 0;

    void tokenize(const std::wstring& s) {
        tokens_.clear();
        at_ = 0;
        for (size_t i = 0; i < s.size();) {
            wchar_t c = s[i];
            if (std::iswspace(c)) {
                ++i;
            } else if (c == L'\'') {
                std::wstring t;
                for (++i; i < s.size(); ++i) {
                    if (s[i] == L'\'' && i + 1 < s.size() && s[i + 1] == L'\'') {
                        t += L'\'';
                        ++i;
                    } else if (s[i] == L'\'') {
                        ++i;
                        break;
                    } else {
                        t += s[i];
                    }
                }
                tokens_.push_back({replaced(t), true});
            } else if (c == L'{' || c == L'}' || c == L'=') {
                tokens_.push_back({std::wstring(1, c), false});
                ++i;
            } else {
                std::wstring t;
                while (i < s.size() && !std::iswspace(s[i]) && s[i] != L'=' && s[i] != L'{' && s[i] != L'}' && s[i] != L'\'')
                    t += s[i++];
                tokens_.push_back({replaced(t), false});
            }
        }
    }
    bool more() const { return at_ < tokens_.size(); }
    const tokenS& peek() const { return tokens_[at_]; }
    bool isWord(const wchar_t* w) const { return more() && !peek().quoted && _wcsicmp(peek().text.c_str(), w) == 0; }

    HRESULT parse(const std::wstring& script, bool doRegister) {
        tokenize(script);
        while (more()) {
            HKEY root = nullptr;
            if (isWord(L"HKCR") || isWord(L"HKEY_CLASSES_ROOT")) root = classesRoot_;
            else if (isWord(L"HKLM") || isWord(L"HKEY_LOCAL_MACHINE")) root = HKEY_LOCAL_MACHINE;
            else if (isWord(L"HKCU") || isWord(L"HKEY_CURRENT_USER")) root = HKEY_CURRENT_USER;
            else return DISP_E_EXCEPTION;
            ++at_;
            if (!isWord(L"{")) return DISP_E_EXCEPTION;
            ++at_;
            HRESULT hr = body(root, doRegister, true);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }

    struct valueS {
        bool present = false;
        bool number = false;
        std::wstring text;
    };

    HRESULT readValue(valueS& v) {
        if (!isWord(L"=")) return S_OK;
        ++at_;
        if (!more()) return DISP_E_EXCEPTION;
        v.number = isWord(L"d");
        if (!isWord(L"s") && !isWord(L"d")) return DISP_E_EXCEPTION;
        ++at_;
        if (!more()) return DISP_E_EXCEPTION;
        v.text = peek().text;
        v.present = true;
        ++at_;
        return S_OK;
    }

    static LONG setValue(HKEY key, const wchar_t* name, const valueS& v) {
        if (v.number) {
            DWORD n = DWORD(wcstoul(v.text.c_str(), nullptr, 0));
            return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n);
        }
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.text.c_str()),
                              DWORD((v.text.size() + 1) * sizeof(wchar_t)));
    }

    // The statements up to the closing brace, under parent (null when the
    // parent is not there at unregistration: the statements are skipped).
    HRESULT body(HKEY parent, bool doRegister, bool atRoot) {
        while (more() && !isWord(L"}")) {
            if (isWord(L"val")) {
                ++at_;
                if (!more()) return DISP_E_EXCEPTION;
                std::wstring name = peek().text;
                ++at_;
                valueS v;
                if (FAILED(readValue(v)) || !v.present) return DISP_E_EXCEPTION;
                if (parent) {
                    if (doRegister) {
                        if (setValue(parent, name.c_str(), v) != ERROR_SUCCESS) return E_ACCESSDENIED;
                    } else {
                        RegDeleteValueW(parent, name.c_str());
                    }
                }
                continue;
            }
            bool noRemove = false, forceRemove = false;
            if (isWord(L"NoRemove")) {
                noRemove = true;
                ++at_;
            } else if (isWord(L"ForceRemove")) {
                forceRemove = true;
                ++at_;
            }
            if (!more()) return DISP_E_EXCEPTION;
            std::wstring name = peek().text;
            ++at_;
            valueS v;
            if (FAILED(readValue(v))) return DISP_E_EXCEPTION;
            HKEY key = nullptr;
            if (parent && doRegister) {
                if (forceRemove) RegDeleteTreeW(parent, name.c_str()), RegDeleteKeyW(parent, name.c_str());
                if (RegCreateKeyExW(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
                    ERROR_SUCCESS)
                    return E_ACCESSDENIED;
                if (v.present && setValue(key, nullptr, v) != ERROR_SUCCESS) {
                    RegCloseKey(key);
                    return E_ACCESSDENIED;
                }
            } else if (parent) {
                if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) key = nullptr;
            }
            HRESULT hr = S_OK;
            if (isWord(L"{")) {
                ++at_;
                hr = body(key, doRegister, false);
            }
            if (key) RegCloseKey(key);
            if (FAILED(hr)) return hr;
            if (!doRegister && parent && !noRemove) {
                RegDeleteTreeW(parent, name.c_str());
                RegDeleteKeyW(parent, name.c_str());
            }
        }
        (void)atRoot;
        if (!more()) return DISP_E_EXCEPTION;
        ++at_;  // the closing brace
        return S_OK;
    }

    std::vector<std::pair<std::wstring, std::wstring>> replacements_;
    HKEY classesRoot_ = HKEY_CLASSES_ROOT;
};

}  // namespace ATL
