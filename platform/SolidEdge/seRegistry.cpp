/*
 * Writes the registry entries that let other programs find the running application, and reads the
 * add-ins registered for it. registerApplicationClass writes the program id and class keys under
 * HKEY_CLASSES_ROOT first, then builds a type library of dispatch interfaces and registers it.
 * readAddInRegistrations lists the add-in category's classes through the component categories
 * manager and reads each class key. It then lets per-user AutoConnect values override the class
 * key's value. The small helpers either return a status or return false, and they leave their
 * output untouched on failure; the COM calls need COM initialised on the calling thread.
 */
#include "seRegistry.h"

#include <comcat.h>

#include <algorithm>
#include <iterator>

namespace sestandin {

namespace {

// Opens or creates the key with only KEY_SET_VALUE access, and a null name writes the key's
// default value. The byte count includes the terminator, so "abc" is stored as 4 wide characters,
// or 8 bytes. The key is closed on both paths once it is open.
LSTATUS setString(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY h = nullptr;
    LSTATUS s = RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr);
    if (s != ERROR_SUCCESS) return s;
    s = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
    return s;
}

// Queries the value twice: first for its type and size, then for the data. Types other than REG_SZ
// and REG_EXPAND_SZ are rejected, and so are values over 64 KiB. The buffer is one character
// longer than the reported size, so a value stored without a terminator still ends in a null; 10
// bytes give 6 characters.
bool readString(HKEY key, const wchar_t* name, std::wstring& out) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > 64 * 1024) return false;
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    // If the value grew between the two queries, this call fails and the function returns false.
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS)
        return false;
    // Cuts the string at its first null, which drops the stored terminator and anything after an
    // embedded null.
    value.resize(wcsnlen(value.c_str(), value.size()));
    out = value;
    return true;
}

// A value of another type or size fails here or on the type check, and out keeps the caller's
// value.
bool readDword(HKEY key, const wchar_t* name, DWORD& out) {
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        return false;
    if (type != REG_DWORD || size != sizeof value) return false;
    out = value;
    return true;
}

}  // namespace

namespace {

// The type library that describes the objects as dispatch interfaces, so
// that COM can marshal their interface ids to other programs.
const GUID LIBID_standIn = {0x88D3DA1C, 0xB914, 0x491F, {0xB5, 0xEC, 0x7D, 0x59, 0x19, 0xDC, 0xF1, 0x74}};
const GUID IID_StdOleLib = {0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The order of the list below is the order of the type infos in the library.
HRESULT writeTypeLibrary(const std::wstring& path) {
    const seClassS* classes[] = {
        &seApplicationC::classInfoOf(),
        &seDocumentsC::classInfoOf(),
        &seDocumentC::classOfType(solidedge::documentTypePart),
        &seDocumentC::classOfType(solidedge::documentTypeAssembly),
        &seDocumentC::classOfType(solidedge::documentTypeDraft),
        &sePropertySetsC::classInfoOf(),
        &sePropertySetC::classInfoOf(),
        &sePropertyC::classInfoOf(),
        &seUnitsC::classInfoOf(),
        &seUnitC::classInfoOf(),
        &seWindowsC::classInfoOf(),
        &seWindowC::classInfoOf(),
        &seViewC::classInfoOf(),
        &seAddInsC::classInfoOf(),
        &seAddInC::classInfoOf(),
        &seEnvironmentC::classInfoOf(),
        &seButtonC::classInfoOf(),
    };
    // Already registered by an earlier run with the same interfaces: nothing to do.
    {
        // Only the number of type infos in the registered version 1.0 library is compared with the
        // list's length.
        seComPtrT<ITypeLib> registered;
        if (SUCCEEDED(LoadRegTypeLib(LIBID_standIn, 1, 0, 0, registered.put())) &&
            registered->GetTypeInfoCount() == UINT(std::size(classes)))
            return S_OK;
    }
    // Written under a name of this process and then moved into place, so that
    // hosts starting at the same time never read half a file.
    std::wstring temp = path + L"." + std::to_wstring(GetCurrentProcessId());
    seComPtrT<ICreateTypeLib2> lib;
    // The library is created under the temporary name and is only written by SaveAllChanges.
    HRESULT hr = CreateTypeLib2(SYS_WIN64, temp.c_str(), lib.put());
    if (FAILED(hr)) return hr;
    lib->SetGuid(LIBID_standIn);
    lib->SetName(const_cast<LPOLESTR>(L"SolidEdgeStandIn"));
    lib->SetVersion(1, 0);
    lib->SetLcid(0);
    seComPtrT<ITypeLib> stdole;
    seComPtrT<ITypeInfo> dispatchInfo;
    // Loads the registered library with that id at version 2.0 to get IDispatch's type info, which
    // every interface below takes as its base.
    hr = LoadRegTypeLib(IID_StdOleLib, 2, 0, 0, stdole.put());
    if (SUCCEEDED(hr)) hr = stdole->GetTypeInfoOfGuid(IID_IDispatch, dispatchInfo.put());
    if (FAILED(hr)) return hr;
    for (const seClassS* cls : classes) {
        seComPtrT<ICreateTypeInfo> info;
        hr = lib->CreateTypeInfo(const_cast<LPOLESTR>(cls->name.c_str()), TKIND_DISPATCH, info.put());
        if (FAILED(hr)) return hr;
        info->SetGuid(cls->iid);
        info->SetTypeFlags(TYPEFLAG_FDISPATCHABLE);
        HREFTYPE ref = 0;
        // If the base cannot be referenced, the interface is still laid out, without a base and
        // without an error.
        if (SUCCEEDED(info->AddRefTypeInfo(dispatchInfo.get(), &ref))) info->AddImplType(0, ref);
        hr = info->LayOut();
        if (FAILED(hr)) return hr;
    }
    hr = lib->SaveAllChanges();
    // The creating interface is released before the file is deleted or moved.
    lib.reset();
    if (FAILED(hr)) {
        DeleteFileW(temp.c_str());
        return hr;
    }
    // If the move fails, the file is registered under its temporary name instead.
    std::wstring file = MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) ? path : temp;
    seComPtrT<ITypeLib> loaded;
    // REGKIND_REGISTER makes loading also write the library's registry entries; the result of that
    // call is the function's result.
    return LoadTypeLibEx(file.c_str(), REGKIND_REGISTER, loaded.put());
}

}  // namespace

// The keys are written in the table's order and each goes to its key's default value. The first
// failure stops the rest, including the type library.
HRESULT registerApplicationClass(const std::wstring& typeLibraryPath) {
    std::wstring clsid = guidText(solidedge::CLSID_Application);
    std::wstring progId = solidedge::progIdApplication;
    struct entryS {
        std::wstring key;
        const wchar_t* name;
        std::wstring value;
    } entries[] = {
        {progId, nullptr, L"Solid Edge stand-in application"},
        {progId + L"\\CLSID", nullptr, clsid},
        {L"CLSID\\" + clsid, nullptr, L"Solid Edge stand-in application"},
        {L"CLSID\\" + clsid + L"\\ProgID", nullptr, progId},
    };
    for (const auto& e : entries) {
        LSTATUS s = setString(HKEY_CLASSES_ROOT, e.key, e.name, e.value);
        if (s != ERROR_SUCCESS) return HRESULT_FROM_WIN32(s);
    }
    return writeTypeLibrary(typeLibraryPath);
}

std::vector<seAddInRegistrationS> readAddInRegistrations(std::vector<std::wstring>& notes) {
    std::vector<seAddInRegistrationS> found;
    seComPtrT<ICatInformation> cats;
    // Without the manager, a note is added and the list comes back empty.
    HRESULT hr = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatInformation,
                                  reinterpret_cast<void**>(cats.put()));
    if (FAILED(hr) || !cats) {
        notes.push_back(L"the component categories manager is not available: " + hresultText(hr));
        return found;
    }
    seComPtrT<IEnumCLSID> classes;
    CATID wanted = solidedge::CATID_AddIn;
    // ULONG(-1) with a null list skips any test of required categories.
    hr = cats->EnumClassesOfCategories(1, &wanted, ULONG(-1), nullptr, classes.put());
    if (FAILED(hr) || !classes) {
        notes.push_back(L"the add-in category cannot be read: " + hresultText(hr));
        return found;
    }
    CLSID clsid;
    ULONG got = 0;
    // Ends on S_FALSE or on an error; checking got guards against a success that returns no class.
    while (classes->Next(1, &clsid, &got) == S_OK && got == 1) {
        seAddInRegistrationS reg;
        reg.classId = clsid;
        reg.classIdText = guidText(clsid);
        HKEY key = nullptr;
        std::wstring path = L"CLSID\\" + reg.classIdText;
        // A class whose key cannot be opened is noted and left out of the result.
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            notes.push_back(L"add-in " + reg.classIdText + L": its class key cannot be opened");
            continue;
        }
        // The description and AutoConnect are optional; a failed read leaves them empty or 0.
        readString(key, solidedge::addInDescriptionValue, reg.description);
        DWORD autoConnect = 0;
        readDword(key, solidedge::addInAutoConnectValue, autoConnect);
        HKEY progIdKey = nullptr;
        if (RegOpenKeyExW(key, L"ProgID", 0, KEY_READ, &progIdKey) == ERROR_SUCCESS) {
            readString(progIdKey, nullptr, reg.progId);
            RegCloseKey(progIdKey);
        }
        HKEY envKey = nullptr;
        std::vector<std::wstring> categories;
        if (RegOpenKeyExW(key, solidedge::addInEnvironmentCategoriesKey, 0, KEY_READ, &envKey) == ERROR_SUCCESS) {
            wchar_t name[256];
            // n is reset on every pass because RegEnumKeyExW overwrites it with the name's length.
            // A name longer than 255 characters fails and ends the enumeration. The loop stops at
            // 1024 subkeys.
            for (DWORD i = 0; i < 1024; ++i) {
                DWORD n = 256;
                if (RegEnumKeyExW(envKey, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
                categories.push_back(name);
            }
            RegCloseKey(envKey);
        }
        RegCloseKey(key);
        // Known environments in the table's order, then anything else.
        for (const auto& env : solidedge::environments)
            for (const auto& c : categories)
                if (equalsNoCase(c, env.categoryId)) reg.environmentCategories.push_back(env.categoryId);
        for (const auto& c : categories)
            if (!solidedge::findEnvironment(c.c_str())) reg.environmentCategories.push_back(c);

        // The per-user settings, each key created when missing: an
        // "AutoConnect" in the release's own key wins, then one in the
        // older layout's key.
        bool userSet = false;
        // Both keys are opened or created even after a value has been found, which is why
        // KEY_WRITE is asked for.
        for (const wchar_t* userKey : {solidedge::userReleaseAddInsKey, solidedge::userAddInsKey}) {
            std::wstring userPath = std::wstring(userKey) + L"\\" + reg.classIdText;
            HKEY user = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, userPath.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                &user, nullptr) == ERROR_SUCCESS) {
                DWORD userAuto = 0;
                // userSet keeps the older layout's value from overriding the release key's.
                if (!userSet && readDword(user, solidedge::addInAutoConnectValue, userAuto)) {
                    autoConnect = userAuto;
                    userSet = true;
                }
                RegCloseKey(user);
            } else {
                notes.push_back(L"add-in " + reg.classIdText + L": the per-user key " + userPath + L" cannot be created");
            }
        }
        // Any nonzero DWORD counts as true.
        reg.autoConnect = autoConnect != 0;
        found.push_back(std::move(reg));
    }
    // Sorts by plain comparison of the class id text, so the order follows guidText's output.
    std::sort(found.begin(), found.end(),
              [](const seAddInRegistrationS& a, const seAddInRegistrationS& b) { return a.classIdText < b.classIdText; });
    return found;
}

}  // namespace sestandin
