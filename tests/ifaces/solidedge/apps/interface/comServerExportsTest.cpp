// Both add-in libraries load and answer their COM server entry points; each
// serves its own add-in class and no other.
#include <windows.h>
#include <ole2.h>

#include <string>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace {

std::wstring binPath(const wchar_t* file) {
    std::wstring dir = L"Z:" + testsupport::widen(VELARIX_BIN_UNIX_DIR);
    for (auto& c : dir)
        if (c == L'/') c = L'\\';
    return dir + L"\\" + file;
}

class ComServerLibrary : public testing::TestWithParam<const wchar_t*> {};

}  // namespace

TEST_P(ComServerLibrary, LoadsAndAnswersItsEntryPoints) {
    HMODULE module = LoadLibraryExW(binPath(GetParam()).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr) << "error " << GetLastError();

    for (const char* name : {"DllCanUnloadNow", "DllGetClassObject", "DllInstall", "DllRegisterServer",
                             "DllUnregisterServer"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;

    auto getClassObject = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    ASSERT_NE(getClassObject, nullptr);
    void* factory = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject(CLSID_NULL, IID_IClassFactory, &factory), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);

    // Each library serves its add-in class.
    const CLSID addInClass = std::wstring(GetParam()) == L"velarixboot.dll"
                                 ? CLSID{0x06549BB2, 0xAC05, 0x47C1, {0xBD, 0xF2, 0x88, 0xD8, 0x24, 0x47, 0x3B, 0x40}}
                                 : CLSID{0xB6EB5901, 0xE978, 0x11D0, {0xB9, 0xE9, 0x08, 0x01, 0x36, 0x23, 0x06, 0x02}};
    IClassFactory* classFactory = nullptr;
    EXPECT_EQ(getClassObject(addInClass, IID_IClassFactory, reinterpret_cast<void**>(&classFactory)), S_OK);
    if (classFactory) classFactory->Release();
    FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Both, ComServerLibrary, testing::Values(L"velarix.dll", L"velarixboot.dll"));
