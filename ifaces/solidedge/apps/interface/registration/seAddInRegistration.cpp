#include "seAddInRegistration.h"

#include <comcat.h>
#include <objbase.h>
#include <oleauto.h>

#include <cwctype>
#include <string>

#include "atlreg.h"

namespace {

// {26B1D2D1-2B03-11D2-B589-080036E8B802}
const CATID kCatidAddIn = {0x26B1D2D1, 0x2B03, 0x11D2, {0xB5, 0x89, 0x08, 0x00, 0x36, 0xE8, 0xB8, 0x02}};
// {0002E005-0000-0000-C000-000000000046}
const CLSID kClsidCategoriesManager = {0x0002E005, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

std::wstring registryForm(REFGUID id) {
    wchar_t text[40] = {0};
    StringFromGUID2(id, text, 40);
    return text;
}

HRESULT createManager(ICatRegister*& manager) {
    manager = nullptr;
    const HRESULT hr = CoCreateInstance(kClsidCategoriesManager, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                        reinterpret_cast<void**>(&manager));
    if (FAILED(hr)) manager = nullptr;
    return hr;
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

bool canCreateCategoriesManager() {
    ICatRegister* manager = nullptr;
    if (FAILED(createManager(manager))) return false;
    manager->Release();
    return true;
}

namespace {

const wchar_t kUserClasses[] = L"Software\\Classes";
const wchar_t kCategoryDescription[] = L"Solid Edge Add-in";

// The classes the entries go to: HKEY_CLASSES_ROOT per machine, the user's
// own classes per user (opened here, so that nothing depends on the
// redirection of HKEY_CLASSES_ROOT).
class classesRootC {
public:
    explicit classesRootC(bool perUser) {
        if (!perUser) return;
        const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kUserClasses, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                               &user_, nullptr);
        if (status != ERROR_SUCCESS) {
            user_ = nullptr;
            status_ = HRESULT_FROM_WIN32(status);
        }
    }
    ~classesRootC() {
        if (user_) RegCloseKey(user_);
    }
    classesRootC(const classesRootC&) = delete;
    classesRootC& operator=(const classesRootC&) = delete;

    HKEY get() const { return user_ ? user_ : HKEY_CLASSES_ROOT; }
    HRESULT status() const { return status_; }

private:
    HKEY user_ = nullptr;
    HRESULT status_ = S_OK;
};

HRESULT createEmptyKey(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    RegCloseKey(key);
    return S_OK;
}

std::wstring categoryKey() { return L"Component Categories\\" + registryForm(kCatidAddIn); }

// What the component categories manager writes for the machine, written
// into the user's classes: the category with its description under the
// LCID in hexadecimal, the class's "Implemented Categories\{category}" and
// "Required Categories\{category}" keys. The result is that of the last
// mark, as the manager's.
HRESULT markCategoriesForUser(HKEY classes, REFCLSID classId, LCID categoryLcid, ULONG requiredCount,
                              const GUID* required) {
    HKEY category = nullptr;
    if (RegCreateKeyExW(classes, categoryKey().c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &category, nullptr) ==
        ERROR_SUCCESS) {
        wchar_t lcidName[16] = {0};
        wsprintfW(lcidName, L"%lX", static_cast<unsigned long>(categoryLcid));
        RegSetValueExW(category, lcidName, 0, REG_SZ, reinterpret_cast<const BYTE*>(kCategoryDescription),
                       DWORD(sizeof kCategoryDescription));
        RegCloseKey(category);
    }
    const std::wstring classKey = L"CLSID\\" + registryForm(classId);
    HRESULT hr = createEmptyKey(classes, classKey + L"\\Implemented Categories\\" + registryForm(kCatidAddIn));
    if (requiredCount && required) {
        hr = S_OK;
        for (ULONG i = 0; i < requiredCount; ++i) {
            const HRESULT one = createEmptyKey(classes, classKey + L"\\Required Categories\\" + registryForm(required[i]));
            if (FAILED(one)) hr = one;
        }
    }
    return hr;
}

HRESULT markCategoriesForMachine(ICatRegister* manager, REFCLSID classId, LCID categoryLcid, ULONG requiredCount,
                                 const GUID* required) {
    CATEGORYINFO info = {};
    info.catid = kCatidAddIn;
    info.lcid = categoryLcid;
    lstrcpynW(info.szDescription, kCategoryDescription, 128);
    manager->RegisterCategories(1, &info);
    CATID implemented = kCatidAddIn;
    HRESULT hr = manager->RegisterClassImplCategories(classId, 1, &implemented);
    if (requiredCount && required)
        hr = manager->RegisterClassReqCategories(classId, requiredCount, const_cast<GUID*>(required));
    return hr;
}

// True when a class of the classes still marks the category as implemented.
bool someClassImplementsTheCategory(HKEY classes) {
    HKEY clsid = nullptr;
    if (RegOpenKeyExW(classes, L"CLSID", 0, KEY_READ, &clsid) != ERROR_SUCCESS) return false;
    const std::wstring implemented = L"\\Implemented Categories\\" + registryForm(kCatidAddIn);
    bool found = false;
    for (DWORD i = 0; !found; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        const LSTATUS status = RegEnumKeyExW(clsid, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) break;
        HKEY key = nullptr;
        if (RegOpenKeyExW(clsid, (name + implemented).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
            RegCloseKey(key);
            found = true;
        }
    }
    RegCloseKey(clsid);
    return found;
}

}  // namespace

HRESULT registerSolidEdgeAddIn(REFCLSID classId, DWORD autoConnect, LCID lcid, const wchar_t* description,
                               ULONG requiredCount, const GUID* required, ULONG environmentCount,
                               const CLSID* environments, LCID categoryLcid, bool perUser) {
    const classesRootC classes(perUser);
    if (FAILED(classes.status())) return classes.status();
    const LCID described = categoryLcid ? categoryLcid : GetSystemDefaultLCID();
    HRESULT hr = S_OK;
    if (perUser) {
        hr = markCategoriesForUser(classes.get(), classId, described, requiredCount, required);
    } else {
        ICatRegister* manager = nullptr;
        hr = createManager(manager);
        if (FAILED(hr)) return hr;
        hr = markCategoriesForMachine(manager, classId, described, requiredCount, required);
        manager->Release();
    }

    const std::wstring classKey = L"CLSID\\" + registryForm(classId);
    HKEY key = nullptr;
    if (RegCreateKeyExW(classes.get(), classKey.c_str(), 0, nullptr, 0, KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr,
                        &key, nullptr) == ERROR_SUCCESS) {
        wchar_t lcidName[16] = {0};
        wsprintfW(lcidName, L"%x", unsigned(lcid));
        const wchar_t* text = description ? description : L"";
        RegSetValueExW(key, lcidName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       DWORD((lstrlenW(text) + 1) * sizeof(wchar_t)));
        RegSetValueExW(key, L"AutoConnect", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&autoConnect),
                       sizeof autoConnect);
        HKEY categories = nullptr;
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
                                 ULONG environmentCount, const CLSID* environments, bool perUser) {
    const classesRootC classes(perUser);
    if (FAILED(classes.status())) return S_OK;
    const HKEY root = classes.get();
    const std::wstring classKey = L"CLSID\\" + registryForm(classId);
    for (ULONG i = 0; required && i < requiredCount; ++i)
        RegDeleteKeyW(root, (classKey + L"\\Required Categories\\" + registryForm(required[i])).c_str());
    RegDeleteKeyW(root, (classKey + L"\\Implemented Categories\\" + registryForm(kCatidAddIn)).c_str());
    for (ULONG i = 0; environments && i < environmentCount; ++i)
        RegDeleteKeyW(root, (classKey + L"\\Environment Categories\\" + registryForm(environments[i])).c_str());
    for (const wchar_t* sub : {L"\\Required Categories", L"\\Implemented Categories", L"\\Environment Categories", L""})
        RegDeleteKeyW(root, (classKey + sub).c_str());
    if (perUser && !someClassImplementsTheCategory(root)) RegDeleteKeyW(root, categoryKey().c_str());
    return S_OK;
}

perUserClassesC::perUserClassesC(bool perUser) {
    if (!perUser) return;
    LSTATUS status =
        RegCreateKeyExW(HKEY_CURRENT_USER, kUserClasses, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &classes_, nullptr);
    if (status == ERROR_SUCCESS) {
        status = RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_);
        if (status == ERROR_SUCCESS) return;
        RegCloseKey(classes_);
    }
    classes_ = nullptr;
    status_ = HRESULT_FROM_WIN32(status);
}

perUserClassesC::~perUserClassesC() {
    if (!classes_) return;
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    RegCloseKey(classes_);
}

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

bool isMachineRoot(const std::wstring& name) {
    return lstrcmpiW(name.c_str(), L"HKLM") == 0 || lstrcmpiW(name.c_str(), L"HKEY_LOCAL_MACHINE") == 0;
}

// The text of the module's registry script (a resource of UTF-8 text).
HRESULT moduleScript(HMODULE module, UINT id, std::wstring& script) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), L"REGISTRY");
    if (!found) return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    HGLOBAL loaded = LoadResource(module, found);
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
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

HRESULT registerModuleResources(HMODULE module, REFGUID libId, const wchar_t* appId, bool doRegister, bool perUser) {
    wchar_t path[MAX_PATH] = {0};
    GetModuleFileNameW(module, path, MAX_PATH);
    ATL::CRegObject registrar;
    registrar.AddReplacement(L"MODULE", path);
    if (appId) registrar.AddReplacement(L"APPID", appId);
    std::wstring userScript;
    if (perUser) {
        const HRESULT hr = moduleScript(module, 101, userScript);
        if (FAILED(hr)) return hr;
        userScript = scriptWithoutMachineKeys(userScript);
    }
    const typeLibraryFunctionsS typeLibrary = typeLibraryFunctions(perUser);
    if (doRegister) {
        HRESULT hr = perUser ? registrar.StringRegister(userScript.c_str())
                             : registrar.ResourceRegister(module, 101, L"REGISTRY");
        if (FAILED(hr)) return hr;
        ITypeLib* library = nullptr;
        hr = LoadTypeLibEx(path, REGKIND_NONE, &library);
        if (FAILED(hr)) return hr;
        hr = typeLibrary.registerLibrary(library, path, nullptr);
        library->Release();
        return hr;
    }
    typeLibrary.unregisterLibrary(libId, 1, 0, 0x409, SYS_WIN64);
    return perUser ? registrar.StringUnregister(userScript.c_str()) : registrar.ResourceUnregister(module, 101, L"REGISTRY");
}

bool isPerUserCommandLine(const wchar_t* commandLine) { return commandLine && lstrcmpiW(commandLine, L"user") == 0; }
