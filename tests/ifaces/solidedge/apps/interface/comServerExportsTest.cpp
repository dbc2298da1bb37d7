// Both add-in libraries load and answer their COM server entry points; the
// loader offers no class yet.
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

    if (std::wstring(GetParam()) == L"velarixboot.dll") {
        auto registerServer = reinterpret_cast<HRESULT(WINAPI*)()>(
            reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
        ASSERT_NE(registerServer, nullptr);
        EXPECT_TRUE(FAILED(registerServer())) << "registration must not report success before there is a class";
    }
    FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Both, ComServerLibrary, testing::Values(L"velarix.dll", L"velarixboot.dll"));
