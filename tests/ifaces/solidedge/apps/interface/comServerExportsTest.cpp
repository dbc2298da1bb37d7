// Both add-in libraries load and answer their COM server entry points; each
// serves its own add-in class and no other. Registered with regsvr32, each
// class is made in process as the CAD system makes it, asked for the add-in
// interface, and counts one reference per interface it hands out.
#include <windows.h>
#include <ole2.h>

#include <string>

#include <gtest/gtest.h>

#include "hostRunHelpers.h"
#include "registryTestHelpers.h"
#include "testSupport.h"

namespace {

std::wstring binPath(const wchar_t* file) {
    std::wstring dir = L"Z:" + testsupport::widen(VELARIX_BIN_UNIX_DIR);
    for (auto& c : dir)
        if (c == L'/') c = L'\\';
    return dir + L"\\" + file;
}

class ComServerLibrary : public testing::TestWithParam<const wchar_t*> {};

// The add-in interface as the CAD system asks for it.
const IID kSolidEdgeAddIn = {0xD3F30AE5, 0x2582, 0x11D2, {0xBA, 0xF9, 0x08, 0x00, 0x36, 0x23, 0x06, 0x02}};

CLSID addInClassOf(const std::wstring& library) {
    return library == L"velarixboot.dll"
               ? CLSID{0x06549BB2, 0xAC05, 0x47C1, {0xBD, 0xF2, 0x88, 0xD8, 0x24, 0x47, 0x3B, 0x40}}
               : CLSID{0xB6EB5901, 0xE978, 0x11D0, {0xB9, 0xE9, 0x08, 0x01, 0x36, 0x23, 0x06, 0x02}};
}

ULONG referencesHeld(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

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
    const CLSID addInClass = addInClassOf(GetParam());
    IClassFactory* classFactory = nullptr;
    EXPECT_EQ(getClassObject(addInClass, IID_IClassFactory, reinterpret_cast<void**>(&classFactory)), S_OK);
    if (classFactory) classFactory->Release();
    FreeLibrary(module);
}

TEST_P(ComServerLibrary, RegisteredClassMadeInProcessAnswersTheAddInInterfaceWithOneReferencePerQuery) {
    // The loader's registration switches the user's add-in settings: they
    // are put back as they were.
    registrytest::keysAwayC settings(HKEY_CURRENT_USER, registrytest::userAddInSettingKeys());
    ASSERT_EQ(hosttest::regsvr32(GetParam()), 0u);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    IUnknown* addIn = nullptr;
    ASSERT_EQ(CoCreateInstance(addInClassOf(GetParam()), nullptr, CLSCTX_INPROC_SERVER, kSolidEdgeAddIn,
                               reinterpret_cast<void**>(&addIn)),
              S_OK);
    ASSERT_NE(addIn, nullptr);
    EXPECT_EQ(referencesHeld(addIn), 1u);
    struct interfaceS {
        const char* name;
        IID iid;
    };
    const interfaceS answered[] = {
        {"IUnknown", IID_IUnknown}, {"ISolidEdgeAddIn", kSolidEdgeAddIn}, {"ISupportErrorInfo", IID_ISupportErrorInfo}};
    for (const auto& a : answered) {
        IUnknown* again = nullptr;
        ASSERT_EQ(addIn->QueryInterface(a.iid, reinterpret_cast<void**>(&again)), S_OK) << a.name;
        EXPECT_EQ(referencesHeld(addIn), 2u) << a.name;
        again->Release();
        EXPECT_EQ(referencesHeld(addIn), 1u) << a.name;
    }
    for (const IID& refused : {IID_IDispatch, IID_IClassFactory}) {
        int marker = 0;
        void* out = &marker;
        EXPECT_EQ(addIn->QueryInterface(refused, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(referencesHeld(addIn), 1u);
    }
    EXPECT_EQ(addIn->Release(), 0u);
    CoUninitialize();
    EXPECT_EQ(hosttest::regsvr32(GetParam(), true), 0u);
}

INSTANTIATE_TEST_SUITE_P(Both, ComServerLibrary, testing::Values(L"velarix.dll", L"velarixboot.dll"));
