#include "seAddInRegistration.h"

#include <comcat.h>
#include <objbase.h>
#include <oleauto.h>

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

ICatRegister* createManager() {
    ICatRegister* manager = nullptr;
    if (FAILED(CoCreateInstance(kClsidCategoriesManager, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                reinterpret_cast<void**>(&manager))))
        return nullptr;
    return manager;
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
    ICatRegister* manager = createManager();
    if (!manager) return false;
    manager->Release();
    return true;
}

HRESULT registerSolidEdgeAddIn(REFCLSID classId, DWORD autoConnect, LCID lcid, const wchar_t* description,
                               ULONG requiredCount, const GUID* required, ULONG environmentCount,
                               const CLSID* environments, LCID categoryLcid) {
    ICatRegister* manager = nullptr;
    HRESULT hr = CoCreateInstance(kClsidCategoriesManager, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                  reinterpret_cast<void**>(&manager));
    if (FAILED(hr)) return hr;
    CATEGORYINFO info = {};
    info.catid = kCatidAddIn;
    info.lcid = categoryLcid ? categoryLcid : GetSystemDefaultLCID();
    lstrcpynW(info.szDescription, L"Solid Edge Add-in", 128);
    manager->RegisterCategories(1, &info);
    CATID implemented = kCatidAddIn;
    hr = manager->RegisterClassImplCategories(classId, 1, &implemented);
    if (requiredCount && required)
        hr = manager->RegisterClassReqCategories(classId, requiredCount, const_cast<GUID*>(required));

    const std::wstring classKey = L"CLSID\\" + registryForm(classId);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, classKey.c_str(), 0, nullptr, 0, KEY_CREATE_SUB_KEY | KEY_SET_VALUE,
                        nullptr, &key, nullptr) == ERROR_SUCCESS) {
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
    manager->Release();
    return hr;
}

HRESULT unregisterSolidEdgeAddIn(REFCLSID classId, ULONG requiredCount, const GUID* required,
                                 ULONG environmentCount, const CLSID* environments) {
    const std::wstring classKey = L"CLSID\\" + registryForm(classId);
    for (ULONG i = 0; required && i < requiredCount; ++i)
        RegDeleteKeyW(HKEY_CLASSES_ROOT, (classKey + L"\\Required Categories\\" + registryForm(required[i])).c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, (classKey + L"\\Implemented Categories\\" + registryForm(kCatidAddIn)).c_str());
    for (ULONG i = 0; environments && i < environmentCount; ++i)
        RegDeleteKeyW(HKEY_CLASSES_ROOT,
                      (classKey + L"\\Environment Categories\\" + registryForm(environments[i])).c_str());
    for (const wchar_t* sub : {L"\\Required Categories", L"\\Implemented Categories", L"\\Environment Categories", L""})
        RegDeleteKeyW(HKEY_CLASSES_ROOT, (classKey + sub).c_str());
    return S_OK;
}

perUserClassesC::perUserClassesC(bool perUser) {
    if (!perUser) return;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &classes_,
                        nullptr) != ERROR_SUCCESS) {
        classes_ = nullptr;
        return;
    }
    if (RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_) != ERROR_SUCCESS) {
        RegCloseKey(classes_);
        classes_ = nullptr;
    }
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

HRESULT registerModuleResources(HMODULE module, REFGUID libId, const wchar_t* appId, bool doRegister) {
    wchar_t path[MAX_PATH] = {0};
    GetModuleFileNameW(module, path, MAX_PATH);
    ATL::CRegObject registrar;
    registrar.AddReplacement(L"MODULE", path);
    if (appId) registrar.AddReplacement(L"APPID", appId);
    if (doRegister) {
        HRESULT hr = registrar.ResourceRegister(module, 101, L"REGISTRY");
        if (FAILED(hr)) return hr;
        ITypeLib* library = nullptr;
        hr = LoadTypeLibEx(path, REGKIND_NONE, &library);
        if (FAILED(hr)) return hr;
        hr = RegisterTypeLib(library, path, nullptr);
        library->Release();
        return hr;
    }
    UnRegisterTypeLib(libId, 1, 0, 0x409, SYS_WIN64);
    return registrar.ResourceUnregister(module, 101, L"REGISTRY");
}

bool isPerUserCommandLine(const wchar_t* commandLine) { return commandLine && lstrcmpiW(commandLine, L"user") == 0; }
