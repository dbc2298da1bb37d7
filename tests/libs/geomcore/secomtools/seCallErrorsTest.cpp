// The error of a failed call: the callee's texts become the error's
// description and source, and every text the callee handed over is freed,
// whichever of them it filled.

#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>

#include <string>

#include "allocationCounter.h"
#include "seCall.h"

namespace {


// An object whose every call fails with DISP_E_EXCEPTION and the texts set.
class failingObjectC : public IDispatch {
public:
    // Each non-null text is copied into a new BSTR on every Invoke; null leaves that EXCEPINFO
    // field null.
    const wchar_t* description = nullptr;
    const wchar_t* source = nullptr;
    const wchar_t* helpFile = nullptr;
    HRESULT code = E_FAIL;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The reference count is not tracked and the object is never deleted, because it lives on the
    // stack.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO* info,
                                     UINT*) override {
        // Without an EXCEPINFO to fill, the code is returned directly.
        if (!info) return code;
        *info = EXCEPINFO{};
        info->scode = code;
        if (description) info->bstrDescription = SysAllocString(description);
        if (source) info->bstrSource = SysAllocString(source);
        if (helpFile) info->bstrHelpFile = SysAllocString(helpFile);
        return DISP_E_EXCEPTION;
    }
};

// A null or empty _bstr_t maps to L"", avoiding building a std::wstring from a null pointer.
std::wstring text(const _bstr_t& b) { return b.length() ? std::wstring(static_cast<const wchar_t*>(b)) : L""; }

}  // namespace

TEST(CallErrors, TheCalleesTextsBecomeTheErrorAndAreAllFreed) {
    // OLE Automation can keep freed BSTRs in a cache, and the live-block count is only compared
    // with that cache switched off.
    if (!testhelpers::textCacheOff()) GTEST_SKIP() << "no switch for the text cache";
    struct caseS {
        const wchar_t* description;
        const wchar_t* source;
        const wchar_t* helpFile;
    };
    const caseS cases[] = {
        {L"no document", L"Part", L"part.chm"},
        {L"no document", nullptr, nullptr},
        {nullptr, L"Part", nullptr},
        {nullptr, nullptr, L"part.chm"},  // a help file alone
        {nullptr, nullptr, nullptr},
    };
    // Static: a spy that cannot be revoked while a block it saw is alive is
    // still called later.
    static testhelpers::allocationCounterC blocks;
    // The spy counts blocks from the COM task allocator, which SysAllocString uses.
    ASSERT_EQ(CoRegisterMallocSpy(&blocks), S_OK);
    for (const caseS& c : cases) {
        SCOPED_TRACE(std::string("description ") + (c.description ? "set" : "empty") + ", source " +
                     (c.source ? "set" : "empty") + ", help file " + (c.helpFile ? "set" : "empty"));
        failingObjectC object;
        object.description = c.description;
        object.source = c.source;
        object.helpFile = c.helpFile;
        object.code = E_ACCESSDENIED;
        // Clears any error info left on the thread by an earlier case.
        SetErrorInfo(0, nullptr);

        // An equal count afterwards means every text was freed, the help file included, even
        // though the error exposes only the description and source.
        const int before = blocks.live;
        bool raised = false;
        try {
            // The dispid and argument are arbitrary, since the object fails every call.
            seCom::call(&object, 7, {seCom::i4(1)});
        } catch (const _com_error& e) {
            raised = true;
            EXPECT_EQ(e.Error(), E_ACCESSDENIED);
            EXPECT_EQ(text(e.Description()), c.description ? c.description : L"");
            EXPECT_EQ(text(e.Source()), c.source ? c.source : L"");
        }
        EXPECT_TRUE(raised);
        EXPECT_EQ(blocks.live, before) << "a text of the callee is left alive";
    }
    EXPECT_EQ(CoRevokeMallocSpy(), S_OK);
}
