/*
 * Writes and removes a class's registration as a Solid Edge add-in, under
 * HKEY_LOCAL_MACHINE\Software\Classes or the user's HKEY_CURRENT_USER\Software\Classes, as chosen
 * once by a classesRootC that each writer here takes. registerSolidEdgeAddIn marks the add-in
 * component category and writes the class's category keys, description, AutoConnect and
 * environment keys. unregisterSolidEdgeAddIn deletes them leaf first and, per user, takes back the
 * category through notes left in its key. registerModuleResources runs the module's registry
 * script through ATL's registrar and registers the type library while HKEY_CLASSES_ROOT is
 * redirected to the same classes.
 */
#include "seAddInRegistration.h"

#include <objbase.h>
#include <oleauto.h>

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "atlreg.h"

namespace {

// {26B1D2D1-2B03-11D2-B589-080036E8B802}
const GUID kCatidAddIn = {0x26B1D2D1, 0x2B03, 0x11D2, {0xB5, 0x89, 0x08, 0x00, 0x36, 0xE8, 0xB8, 0x02}};

// StringFromGUID2 writes the braced form of 38 characters plus a terminator, so 40 always fits;
// the zeroed array yields an empty text if nothing is written.
std::wstring registryForm(REFGUID id) {
    wchar_t text[40] = {0};
    StringFromGUID2(id, text, 40);
    return text;
}

}  // namespace

const CLSID seEnvironmentCategories[10] = {
    {0x26618396, 0x09D6, 0x11D1, {0xBA, 0x07, 0x08, 0x00, 0x36, 0x23, 0x06, 0x02}},
    {0x26618395, 0x09D6, 0x11D1, {0xBA, 0x07, 0x08, 0x00, 0x36, 0x23, 0x06, 0x02}},
    {0x08244193, 0xB78D, 0x11D2, {0x92, 0x16, 0x00, 0xC0, 0x4F, 0x79, 0xBE, 0x98}},
    {0x8DBC3B5F, 0x02D6, 0x4241, {0xBE, 0x96, 0xB1, 0x2E, 0xAF, 0x83, 0xFA, 0xE6}},
    {0x26618398, 0x09D6, 0x11D1, {0xBA, 0x07, 0x08, 0x00, 0x36, 0x23, 0x06, 0x02}},
    {0x7313526A, 0x276F, 0x11D4, {0xB6, 0x4E, 0x00, 0xC0, 0x4F, 0x79, 0xB2, 0xBF}},
    {0x26618394, 0x09D6, 0x11D1, {0xBA, 0x07, 0x08, 0x00, 0x36, 0x23, 0x06, 0x02}},
    {0xD9B0BB85, 0x3A6C, 0x4086, {0xA0, 0xBB, 0x88, 0xA1, 0xAA, 0xD5, 0x7A, 0x58}},
    {0x2C3C2A72, 0x3A4A, 0x471D, {0x98, 0xB5, 0xE3, 0xA8, 0xCF, 0xA4, 0xA2, 0xBF}},
    {0x9CBF2809, 0xFF80, 0x4DBC, {0x98, 0xF2, 0xB8, 0x2D, 0xAB, 0xF3, 0x53, 0x0F}},
};

// Per user the key is created when missing; per machine it is only opened. On any failure classes_
// stays null and status_ holds the Win32 error as an HRESULT, which the register and unregister
// functions check before writing.
classesRootC::classesRootC(bool perUser) : perUser_(perUser) {
    const wchar_t* classes = L"Software\\Classes";
    const REGSAM access = KEY_READ | KEY_WRITE;
    const LSTATUS status =
        perUser ? RegCreateKeyExW(HKEY_CURRENT_USER, classes, 0, nullptr, 0, access, nullptr, &classes_, nullptr)
                : RegOpenKeyExW(HKEY_LOCAL_MACHINE, classes, 0, access, &classes_);
    if (status != ERROR_SUCCESS) {
        classes_ = nullptr;
        status_ = HRESULT_FROM_WIN32(status);
    }
}

classesRootC::~classesRootC() {
    if (classes_) RegCloseKey(classes_);
}

namespace {

// sizeof counts the terminating null, which REG_SZ data needs.
const wchar_t kCategoryDescription[] = L"Solid Edge Add-in";
// Per user, beside the category's values: what the registration made of
// the category, a note per description it wrote (named by this text and the
// description's LCID), so that the unregistration takes back that and no
// more.
const wchar_t kCategoryNote[] = L"velarix registration made ";
// Stored as the note's DWORD; takeBackCategory ignores a note holding any other value.
enum categoryMadeE : DWORD {
    madeCategoryKey = 1,          // the key with this description
    madeCategoryDescription = 2,  // this description in a key that was there
};

// Only the key's existence matters, so it is opened with KEY_READ and closed at once; an existing
// key counts as success.
HRESULT createEmptyKey(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    RegCloseKey(key);
    return S_OK;
}

std::wstring categoryKey() { return L"Component Categories\\" + registryForm(kCatidAddIn); }

// Upper-case hexadecimal without leading zeros, e.g. LCID 0x409 gives "409" and 0x40C gives "40C".
std::wstring lcidValueName(LCID lcid) {
    wchar_t name[16] = {0};
    wsprintfW(name, L"%lX", static_cast<unsigned long>(lcid));
    return name;
}

// Only whether the value exists: no type or data is read.
bool hasValue(HKEY key, const wchar_t* name) {
    return RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// The category with its description under the LCID in hexadecimal, as the
// component categories manager writes it, and the class's "Implemented
// Categories\{category}" and "Required Categories\{category}" keys, in the
// road's classes. The result is that of the last mark, as the manager's.
HRESULT markCategories(const classesRootC& classes, REFCLSID classId, LCID categoryLcid, ULONG requiredCount,
                       const GUID* required) {
    HKEY category = nullptr;
    DWORD disposition = 0;
    // The disposition tells whether this call created the key, which decides what the note
    // records.
    if (RegCreateKeyExW(classes.get(), categoryKey().c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                        &category, &disposition) == ERROR_SUCCESS) {
        const std::wstring lcidName = lcidValueName(categoryLcid);
        const std::wstring note = kCategoryNote + lcidName;
        // Read before the write below, since afterwards the value always exists.
        const bool hadDescription = hasValue(category, lcidName.c_str());
        RegSetValueExW(category, lcidName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(kCategoryDescription),
                       DWORD(sizeof kCategoryDescription));
        // Three cases: a new key records madeCategoryKey; an existing key without this LCID's
        // description records madeCategoryDescription; an existing key that already had it records
        // nothing, so unregistration leaves it alone.
        DWORD made = 0;
        if (disposition == REG_CREATED_NEW_KEY)
            made = madeCategoryKey;
        else if (!hadDescription)
            made = madeCategoryDescription;
        // Per machine no note is written, so the machine's category is never taken back.
        if (classes.perUser() && made)
            RegSetValueExW(category, note.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&made), sizeof made);
        RegCloseKey(category);
    }
    const std::wstring classKey = L"CLSID\\" + registryForm(classId);
    // The implemented mark's result is the answer unless required categories are given; then it is
    // replaced by S_OK and by each required key that fails, so with two required keys where the
    // first fails and the second succeeds, the first failure is returned.
    HRESULT hr = createEmptyKey(classes.get(), classKey + L"\\Implemented Categories\\" + registryForm(kCatidAddIn));
    if (requiredCount && required) {
        hr = S_OK;
        for (ULONG i = 0; i < requiredCount; ++i) {
            const HRESULT one =
                createEmptyKey(classes.get(), classKey + L"\\Required Categories\\" + registryForm(required[i]));
            if (FAILED(one)) hr = one;
        }
    }
    return hr;
}

// True when a class of the classes still marks the category as implemented.
bool someClassImplementsTheCategory(HKEY classes) {
    HKEY clsid = nullptr;
    // No CLSID key at all means no class implements the category.
    if (RegOpenKeyExW(classes, L"CLSID", 0, KEY_READ, &clsid) != ERROR_SUCCESS) return false;
    const std::wstring implemented = L"\\Implemented Categories\\" + registryForm(kCatidAddIn);
    bool found = false;
    // The index goes up until a match or the end; a name longer than 255 characters gives
    // ERROR_MORE_DATA and is skipped, and any other error ends the search as not found.
    for (DWORD i = 0; !found; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        const LSTATUS status = RegEnumKeyExW(clsid, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) break;
        HKEY key = nullptr;
        // Opens the class's Implemented Categories key for the add-in category relative to CLSID;
        // opening it is enough.
        if (RegOpenKeyExW(clsid, (name + implemented).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
            RegCloseKey(key);
            found = true;
        }
    }
    RegCloseKey(clsid);
    return found;
}

// Takes back what the per-user registration noted it made of the category:
// each description it wrote, and the key once nothing else is in it.
void takeBackCategory(HKEY classes) {
    const std::wstring path = categoryKey();
    HKEY category = nullptr;
    // Nothing is taken back if the category key is missing or cannot be opened for query and set.
    if (RegOpenKeyExW(classes, path.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &category) != ERROR_SUCCESS) return;
    std::vector<std::wstring> notes;
    // Note names are collected first and deleted afterwards, because deleting values while
    // RegEnumValueW walks the indexes would shift them and skip entries.
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        const LSTATUS status = RegEnumValueW(category, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) break;
        // rfind at position 0 matches only names that start with the note prefix.
        if (std::wstring(name).rfind(kCategoryNote, 0) == 0) notes.push_back(name);
    }
    bool madeKey = false;
    for (const std::wstring& note : notes) {
        DWORD made = 0;
        // A note that is unreadable, not a DWORD, or holds another value is left in place together
        // with its description.
        if (!readRegistryDword(category, note.c_str(), made) || (made != madeCategoryKey && made != madeCategoryDescription))
            continue;
        madeKey = madeKey || made == madeCategoryKey;
        // The note's suffix is the LCID value name, so this deletes the description the
        // registration wrote, then the note itself.
        RegDeleteValueW(category, note.substr(wcslen(kCategoryNote)).c_str());
        RegDeleteValueW(category, note.c_str());
    }
    // Both counts start at 1 so that a failed query cannot look like an empty key.
    DWORD subkeys = 1, values = 1;
    const LSTATUS status = RegQueryInfoKeyW(category, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                            nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(category);
    // The key goes only when a note says the registration created it and neither a value nor a
    // subkey remains.
    if (madeKey && status == ERROR_SUCCESS && subkeys == 0 && values == 0) RegDeleteKeyW(classes, path.c_str());
}

}  // namespace

HRESULT registerSolidEdgeAddIn(REFCLSID classId, DWORD autoConnect, LCID lcid, const wchar_t* description,
                               ULONG requiredCount, const GUID* required, ULONG environmentCount,
                               const CLSID* environments, LCID categoryLcid, const classesRootC& classes) {
    // A failed classes root returns its error before anything is written.
    if (FAILED(classes.status())) return classes.status();
    // categoryLcid names only the category's description; lcid separately names the class's own
    // description value below.
    const LCID described = categoryLcid ? categoryLcid : GetSystemDefaultLCID();
    const HRESULT hr = markCategories(classes, classId, described, requiredCount, required);

    const std::wstring classKey = L"CLSID\\" + registryForm(classId);
    HKEY key = nullptr;
    if (RegCreateKeyExW(classes.get(), classKey.c_str(), 0, nullptr, 0, KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr,
                        &key, nullptr) == ERROR_SUCCESS) {
        wchar_t lcidName[16] = {0};
        // Lower-case hexadecimal, e.g. lcid 0x409 gives the value name "409"; a null description
        // is written as an empty string, its byte length counting the terminator.
        wsprintfW(lcidName, L"%x", unsigned(lcid));
        const wchar_t* text = description ? description : L"";
        RegSetValueExW(key, lcidName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       DWORD((lstrlenW(text) + 1) * sizeof(wchar_t)));
        // Failures of these writes leave hr unchanged, which stays the marks' result.
        RegSetValueExW(key, L"AutoConnect", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&autoConnect),
                       sizeof autoConnect);
        HKEY categories = nullptr;
        // Each environment key is created empty; only its name, the braced CLSID, carries meaning.
        if (RegCreateKeyExW(key, L"Environment Categories", 0, nullptr, 0, KEY_CREATE_SUB_KEY, nullptr, &categories,
                            nullptr) == ERROR_SUCCESS) {
            for (ULONG i = 0; i < environmentCount; ++i) {
                HKEY one = nullptr;
                if (RegCreateKeyExW(categories, registryForm(environments[i]).c_str(), 0, nullptr, 0, KEY_READ,
                                    nullptr, &one, nullptr) == ERROR_SUCCESS)
                    RegCloseKey(one);
            }
            RegCloseKey(categories);
        }
        RegCloseKey(key);
    }
    return hr;
}

HRESULT unregisterSolidEdgeAddIn(REFCLSID classId, ULONG requiredCount, const GUID* required,
                                 ULONG environmentCount, const CLSID* environments, const classesRootC& classes) {
    // Returns S_OK even when the classes root failed; nothing is deleted then.
    if (FAILED(classes.status())) return S_OK;
    const HKEY root = classes.get();
    const std::wstring classKey = L"CLSID\\" + registryForm(classId);
    // Leaf keys go before their parents because RegDeleteKeyW removes only keys without subkeys;
    // an absent key simply fails and is ignored.
    for (ULONG i = 0; required && i < requiredCount; ++i)
        RegDeleteKeyW(root, (classKey + L"\\Required Categories\\" + registryForm(required[i])).c_str());
    RegDeleteKeyW(root, (classKey + L"\\Implemented Categories\\" + registryForm(kCatidAddIn)).c_str());
    for (ULONG i = 0; environments && i < environmentCount; ++i)
        RegDeleteKeyW(root, (classKey + L"\\Environment Categories\\" + registryForm(environments[i])).c_str());
    // Then the three category parents and finally the class key itself (empty suffix), each
    // removed only if no subkey is left under it; the class key's values go with it.
    for (const wchar_t* sub : {L"\\Required Categories", L"\\Implemented Categories", L"\\Environment Categories", L""})
        RegDeleteKeyW(root, (classKey + sub).c_str());
    // Must follow the deletion of this class's Implemented Categories key, or the search would
    // still find this class and keep the category.
    if (classes.perUser() && !someClassImplementsTheCategory(root)) takeBackCategory(root);
    return S_OK;
}

// Requires exactly four bytes of REG_DWORD; out is untouched on any failure.
bool readRegistryDword(HKEY key, const wchar_t* name, DWORD& out) {
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return false;
    out = value;
    return true;
}

// FROM_ADDRESS makes the name argument an address inside the module; UNCHANGED_REFCOUNT means the
// handle needs no FreeLibrary. Null on failure.
HMODULE moduleOfAddress(const void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(address), &module);
    return module;
}

typeLibraryFunctionsS typeLibraryFunctions(bool perUser) {
    if (perUser) return {&RegisterTypeLibForUser, &UnRegisterTypeLibForUser};
    return {&RegisterTypeLib, &UnRegisterTypeLib};
}

namespace {

// Case-insensitive match of the two spellings of the machine root used in registry scripts.
bool isMachineRoot(const std::wstring& name) {
    return lstrcmpiW(name.c_str(), L"HKLM") == 0 || lstrcmpiW(name.c_str(), L"HKEY_LOCAL_MACHINE") == 0;
}

// The text of the module's registry script (a resource of UTF-8 text).
HRESULT moduleScript(HMODULE module, UINT id, std::wstring& script) {
    // The resource type is the string "REGISTRY", as ATL registry scripts are stored.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), L"REGISTRY");
    if (!found) return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    HGLOBAL loaded = LoadResource(module, found);
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    // The resource is not null-terminated, so its byte size is passed; the first conversion call
    // only measures the wide length.
    const int size = int(SizeofResource(module, found));
    if (!bytes) return E_FAIL;
    const int length = MultiByteToWideChar(CP_UTF8, 0, bytes, size, nullptr, 0);
    script.assign(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes, size, script.data(), length);
    return S_OK;
}

}  // namespace

// The script is a list of roots, each a name and a block in braces; quoted
// names and texts may hold braces.
std::wstring scriptWithoutMachineKeys(const std::wstring& script) {
    std::wstring out;
    size_t at = 0;
    // Each pass consumes one root: leading whitespace, the name up to whitespace or "{", then
    // characters until the brace that brings depth back to zero, or the end. The chunk starts at
    // the leading whitespace, so "HKCR { a } HKLM { b }" keeps "HKCR { a }" and drops " HKLM { b
    // }".
    while (at < script.size()) {
        const size_t start = at;
        while (at < script.size() && std::iswspace(script[at])) ++at;
        const size_t nameStart = at;
        while (at < script.size() && !std::iswspace(script[at]) && script[at] != L'{') ++at;
        const std::wstring name = script.substr(nameStart, at - nameStart);
        int depth = 0;
        bool quoted = false;
        for (; at < script.size(); ++at) {
            const wchar_t c = script[at];
            // A single quote toggles quoting, so braces inside quoted names and texts are not
            // counted.
            if (c == L'\'') {
                quoted = !quoted;
            } else if (!quoted && c == L'{') {
                ++depth;
            } else if (!quoted && c == L'}' && --depth == 0) {
                ++at;
                break;
            }
        }
        if (!isMachineRoot(name)) out.append(script, start, at - start);
    }
    return out;
}

namespace {

// The library's path, of any length up to the longest path Windows knows.
HRESULT modulePath(HMODULE module, std::wstring& path) {
    // The buffer starts at MAX_PATH and doubles, 260, 520, … 16640, then is capped at 32768; a
    // result still filling that fails.
    const size_t longest = 32768;
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        // Cleared first so a zero return with no error set maps to E_FAIL instead of a stale code.
        SetLastError(ERROR_SUCCESS);
        const DWORD got = GetModuleFileNameW(module, buffer.data(), DWORD(buffer.size()));
        if (got == 0) {
            const DWORD error = GetLastError();
            return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
        }
        // A result equal to the buffer size means truncation, so only a shorter result is
        // complete.
        if (got < buffer.size()) {
            path.assign(buffer.data(), got);
            return S_OK;
        }
        if (buffer.size() >= longest) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
        buffer.resize(buffer.size() * 2 < longest ? buffer.size() * 2 : longest);
    }
}

// HKEY_CLASSES_ROOT redirected to the road's classes for the life of the
// object: the system's type-library functions write there.
class classesRedirectC {
public:
    // RegOverridePredefKey maps HKEY_CLASSES_ROOT to the given key for the whole process until it
    // is mapped back.
    explicit classesRedirectC(HKEY classes)
        : status_(HRESULT_FROM_WIN32(RegOverridePredefKey(HKEY_CLASSES_ROOT, classes))) {}
    ~classesRedirectC() {
        // Only a successful redirect is undone; null restores the default mapping.
        if (SUCCEEDED(status_)) RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    }
    classesRedirectC(const classesRedirectC&) = delete;
    classesRedirectC& operator=(const classesRedirectC&) = delete;

    HRESULT status() const { return status_; }

private:
    HRESULT status_;
};

}  // namespace

HRESULT registerModuleResources(HMODULE module, REFGUID libId, const wchar_t* appId, bool doRegister,
                                const classesRootC& classes) {
    if (FAILED(classes.status())) return classes.status();
    std::wstring path;
    HRESULT hr = modulePath(module, path);
    if (FAILED(hr)) return hr;
    std::wstring script;
    hr = moduleScript(module, 101, script);
    if (FAILED(hr)) return hr;
    // The machine blocks are removed before the registrar sees the script, so nothing is written
    // under the machine.
    if (classes.perUser()) script = scriptWithoutMachineKeys(script);
    ATL::CRegObject registrar;
    // Script blocks for HKEY_CLASSES_ROOT are written under the road's classes instead.
    registrar.SetClassesRoot(classes.get());
    // Replacements are set before either direction, so %MODULE% and %APPID% expand the same way on
    // registration and removal.
    registrar.AddReplacement(L"MODULE", path.c_str());
    if (appId) registrar.AddReplacement(L"APPID", appId);
    const typeLibraryFunctionsS typeLibrary = typeLibraryFunctions(classes.perUser());
    if (doRegister) {
        hr = registrar.StringRegister(script);
        if (FAILED(hr)) return hr;
        ITypeLib* library = nullptr;
        // REGKIND_NONE loads without registering; registration happens below through the chosen
        // function inside the redirect.
        hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
        if (FAILED(hr)) return hr;
        {
            // The block scope ends the redirect before the library is released and the result
            // returned.
            const classesRedirectC redirect(classes.get());
            hr = redirect.status();
            if (SUCCEEDED(hr)) hr = typeLibrary.registerLibrary(library, path.data(), nullptr);
        }
        library->Release();
        return hr;
    }
    // The script is removed first; a failure there returns without touching the type library.
    hr = registrar.StringUnregister(script);
    if (FAILED(hr)) return hr;
    const classesRedirectC redirect(classes.get());
    // The type library's result is not checked, so hr stays the script's result.
    if (SUCCEEDED(redirect.status())) typeLibrary.unregisterLibrary(libId, 1, 0, 0x409, SYS_WIN64);
    return hr;
}

// A null command line counts as per machine.
bool isPerUserCommandLine(const wchar_t* commandLine) { return commandLine && lstrcmpiW(commandLine, L"user") == 0; }
