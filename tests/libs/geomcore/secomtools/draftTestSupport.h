// What the tests that make drafts share: a fresh folder per test case, the
// installation data object, and the stand-in's Application registered as
// the running one, as Solid Edge registers itself.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "seDraft.h"
#include "solidedge/seIds.h"
#include "testSupport.h"

namespace setoolstest {

// An empty folder <scratch>\<area>\<test case name>.
inline std::filesystem::path freshCaseFolder(const std::wstring& area) {
    std::filesystem::path folder = std::filesystem::path(testsupport::scratchDir(area)) /
                                   testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The installation data object creatable, in its first state.
inline HRESULT registerFreshInstallData() {
    HRESULT hr = sestandin::registerInstallDataClass();
    sestandin::installDataState() = sestandin::seInstallDataStateS();
    return hr;
}

// The program id "SolidEdge.Application" names the class, and the
// Application is in the running object table; 0 on failure. The caller
// revokes the cookie.
inline DWORD registerRunningApplication(IDispatch* application) {
    HKEY key = nullptr;
    wchar_t clsid[64];
    StringFromGUID2(solidedge::CLSID_Application, clsid, 64);
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, L"SolidEdge.Application\\CLSID", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return 0;
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid), DWORD((wcslen(clsid) + 1) * 2));
    RegCloseKey(key);
    DWORD cookie = 0;
    if (FAILED(RegisterActiveObject(application, solidedge::CLSID_Application, ACTIVEOBJECT_STRONG, &cookie))) return 0;
    return cookie;
}

}  // namespace setoolstest
