// The catalog's view started through the application object: the engine's
// own window, or an edge-bar page of the CAD stand-in in which the
// add-in's dialog hosts the view control stand-in; the edge bar's events
// while the page exists; the dialog's end with the connection.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "atlhost.h"
#include "connectedAddInFixture.h"
#include "myAppProxy.h"
#include "seAddIn.h"
#include "seEdgeBarController.h"
#include "seToolsFixture.h"
#include "serviceTestHelpers.h"
#include "testSupport.h"

namespace {

namespace did = solidedge::dispid;
using sestandin::seJournalC;

using proxiestest::intOf;

// The view control stand-in, registered for the user once per process.
bool registerViewControl() {
    static const bool registered = [] {
        HMODULE library = LoadLibraryW(L"CatalogViewControl.dll");
        if (!library) return false;
        auto reg = reinterpret_cast<HRESULT(WINAPI*)()>(
            reinterpret_cast<void (*)()>(GetProcAddress(library, "DllRegisterServer")));
        return reg && SUCCEEDED(reg());
    }();
    return registered;
}

void pumpMessages() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

SIZE clientSize(HWND window) {
    RECT r = {};
    GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

class EdgeBar : public proxiestest::connectedAddInFixtureC {
protected:
    void SetUp() override {
        connectedAddInFixtureC::SetUp();
        option(nullptr);
        ASSERT_TRUE(registerViewControl());
        {
            const CLSID view = {0xC77B4DAF, 0x3992, 0x47FF, {0xA2, 0x5E, 0xEB, 0xA0, 0x55, 0x7E, 0x11, 0xFF}};
            IUnknown* made = nullptr;
            HRESULT hr = CoCreateInstance(view, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&made));
            ASSERT_HRESULT_SUCCEEDED(hr) << "the view control is not registered";
            made->Release();
        }
    }
    // The test's own messages are pumped while its windows and its
    // apartment are there: the base ends the apartment, after which no
    // message may be dispatched (a call waiting for the apartment would
    // crash inside COM).
    void TearDown() override {
        pumpMessages();
        connectedAddInFixtureC::TearDown();
    }
    // UI/UseActiveXFlushlyn: null for none.
    void option(const char* value) {
        servicetest::writeConfiguration(
            L"velarix", value ? std::string("[UI]\nUseActiveXFlushlyn=") + value + "\n" : std::string("[UI]\n"));
    }
    int startFlushlyn() {
        int answer = intOf(mzIDispatchC(static_cast<proxyObjectC*>(appObject.get())).invoke(mzComStringC("StartFlushlyn")));
        pumpMessages();
        return answer;
    }
    CEdgeBarController* controller() { return object->edgeBarController(); }
    HWND dialog() { return controller() ? controller()->dialogWindow() : nullptr; }
    HWND view() { return GetDlgItem(dialog(), CAtlFlushlynDialog3::kViewControlId); }
    // A property the view control stand-in records.
    long control(const wchar_t* name) {
        IUnknown* unknown = nullptr;
        if (FAILED(ATL::AtlAxGetControl(view(), &unknown)) || !unknown) {
            ADD_FAILURE() << "no control in the host window";
            return -1;
        }
        seCom::dispatchPtrT control(seCom::queryDispatch(unknown, IID_IDispatch));
        unknown->Release();
        DISPID id = 0;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        if (!control || FAILED(control->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return -1;
        _variant_t value = seCom::get(control, id);
        if (V_VT(&value) == VT_BOOL) return V_BOOL(&value) ? 1 : 0;
        return seCom::toLong(value);
    }
    bool interactive() { return seCom::toBool(seCom::get(application(), did::application::Interactive)); }
    std::vector<std::wstring> edgeBarCalls() {
        std::vector<std::wstring> out;
        for (const auto& line : calls({L"AddIn"}))
            if (line.rfind(L"AddPageEx", 0) == 0 || line.rfind(L"RemovePage", 0) == 0 || line.rfind(L"SetActivePage", 0) == 0)
                out.push_back(line.substr(0, line.find(L' ')));
        return out;
    }
    std::wstring pageText() { return std::to_wstring(long(LONG_PTR(addIn->activePage()))); }

};

// With the option off, not a number or without a document the engine's own
// view is started and no page made.
TEST_F(EdgeBar, TheEnginesOwnViewWithoutTheOptionOrWithoutADocument) {
    struct caseS {
        const char* option;
        bool document;
        int expected;
    };
    const caseS cases[] = {{nullptr, true, 1}, {"0", true, 1}, {"yes", true, 1}, {"1", false, 1}};
    seCom::dispatchPtrT part;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.option ? c.option : "unset") << (c.document ? " with" : " without"));
        if (c.document && !part) part = newPart();
        if (!c.document && part) {
            seCom::call(part, did::document::Close, {seCom::vbool(false)});
            part = nullptr;
        }
        option(c.option);
        servicetest::clearCalls();
        EXPECT_EQ(startFlushlyn(), c.expected);
        EXPECT_EQ(servicetest::countCalls("StartFlushlynDialog"), 1);
        EXPECT_EQ(servicetest::countCalls("CloseFlushlynDialog"), 0);
        EXPECT_TRUE(addIn->pages().empty());
        EXPECT_EQ(dialog(), nullptr);
    }
    // The engine's answer is passed on.
    option("0");
    servicetest::failCall("StartFlushlynDialog", true);
    EXPECT_EQ(startFlushlyn(), 0);
    servicetest::failCall("StartFlushlynDialog", false);
}

TEST_F(EdgeBar, AnEdgeBarPageHostsTheViewFillingTheDialog) {
    seCom::dispatchPtrT part = newPart();
    option("1");
    servicetest::clearCalls();
    clearJournal();
    enginetest::clearLog();
    EXPECT_EQ(startFlushlyn(), 1);
    EXPECT_EQ(servicetest::countCalls("CloseFlushlynDialog"), 1);
    EXPECT_EQ(servicetest::countCalls("StartFlushlynDialog"), 0);

    // The page: the library's file as resource file, resource 1, the
    // tooltip and options 2; shown with 2.
    ASSERT_EQ(addIn->pages().size(), 1u);
    const HWND page = addIn->pages()[0];
    EXPECT_EQ(addIn->activePage(), page);
    wchar_t library[520] = {};
    GetModuleFileNameW(nullptr, library, 520);
    std::vector<std::wstring> made;
    for (const auto& line : calls({L"AddIn"}))
        if (line.rfind(L"AddPageEx", 0) == 0) made.push_back(line);
    ASSERT_EQ(made.size(), 1u);
    std::wstring quoted;
    for (const wchar_t* p = library; *p; ++p) quoted += *p == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, *p);
    EXPECT_NE(made[0].find(L"\"" + quoted + L"\", 1, \"Flushlyn\", 2)"), std::wstring::npos)
        << testsupport::narrow(made[0]);
    EXPECT_EQ(edgeBarCalls().front(), L"AddPageEx");
    EXPECT_EQ(edgeBarCalls().back(), L"SetActivePage");
    EXPECT_TRUE(interactive());

    // The dialog in the page, the view control in the dialog at its client
    // size, with the extent of its initial state.
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(GetParent(dialog()), page);
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(control(L"StateLoaded"), 1);
    EXPECT_EQ(control(L"ExtentWidth"), 12700);
    EXPECT_EQ(control(L"ExtentHeight"), 8652);
    EXPECT_EQ(HWND(LONG_PTR(control(L"ParentWindow"))), view());
    const SIZE area = clientSize(dialog());
    EXPECT_GT(area.cx, 0);
    EXPECT_EQ(control(L"WindowWidth"), area.cx);
    EXPECT_EQ(control(L"WindowHeight"), area.cy);
    EXPECT_EQ(clientSize(view()).cx, area.cx);

    servicetest::traceEverything();
    const std::vector<std::string> records = servicetest::recordLines();
    bool traced = false;
    for (const auto& l : records) traced = traced || l.find("Enter Call StartFlushlyn()") != std::string::npos;
    EXPECT_TRUE(traced) << testing::PrintToString(records);

    // A second request shows the page again and answers 0.
    const HWND first = dialog();
    clearJournal();
    EXPECT_EQ(startFlushlyn(), 0);
    EXPECT_EQ(edgeBarCalls(), (std::vector<std::wstring>{L"SetActivePage"}));
    EXPECT_EQ(addIn->pages().size(), 1u);
    EXPECT_EQ(dialog(), first);
    EXPECT_EQ(control(L"Activations"), 1);
}

TEST_F(EdgeBar, ARefusedPageLeavesTheApplicationInteractiveAndNoDialog) {
    seCom::dispatchPtrT part = newPart();
    option("1");
    sestandin::seFailureS refused;
    refused.objectClass = L"AddIn";
    refused.member = L"AddPageEx";
    refused.mode = sestandin::seFailureS::modeE::nullObject;
    seJournalC::instance().addFailure(refused);
    clearJournal();
    EXPECT_EQ(startFlushlyn(), 1);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(controller()->page(), 0);
    std::vector<std::wstring> puts;
    for (const auto& line : calls({L"Application"}))
        if (line.rfind(L"Interactive", 0) == 0) puts.push_back(line);
    EXPECT_EQ(puts, (std::vector<std::wstring>{L"Interactive put(false)", L"Interactive put(true)"}));
    EXPECT_TRUE(interactive());
}

TEST_F(EdgeBar, PagesWantedForOtherDocumentsTakeTheOneDialog) {
    seCom::dispatchPtrT part = newPart();
    bool displayable = false;

    // Before the first request: no page, and the answer is still yes.
    seCom::dispatchPtrT early = newPart();
    EXPECT_EQ(addIn->fireEdgeBarAddPage(early).text(), L"1 sink: S_OK");
    EXPECT_TRUE(addIn->fireEdgeBarIsPageDisplayable(early, displayable).ok());
    EXPECT_TRUE(displayable);
    EXPECT_TRUE(addIn->pages().empty());

    option("1");
    ASSERT_EQ(startFlushlyn(), 1);
    const HWND theDialog = dialog();
    ASSERT_NE(theDialog, nullptr);

    // A page for another document: the dialog moves there and is laid out
    // again.
    seCom::dispatchPtrT assembly(add(L"SolidEdge.AssemblyDocument").get());
    SetWindowPos(view(), nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER);
    clearJournal();
    EXPECT_EQ(addIn->fireEdgeBarAddPage(assembly).text(), L"1 sink: S_OK");
    EXPECT_EQ(edgeBarCalls(), (std::vector<std::wstring>{L"RemovePage", L"AddPageEx", L"SetActivePage", L"SetActivePage"}));
    ASSERT_EQ(addIn->pages().size(), 2u);
    EXPECT_EQ(dialog(), theDialog);
    EXPECT_EQ(GetParent(theDialog), addIn->pages()[1]);
    pumpMessages();
    EXPECT_EQ(control(L"WindowWidth"), clientSize(theDialog).cx);
    EXPECT_TRUE(interactive());

    // Whether it can be shown: yes, and laid out again.
    SetWindowPos(view(), nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(addIn->fireEdgeBarIsPageDisplayable(assembly, displayable).ok());
    EXPECT_TRUE(displayable);
    pumpMessages();
    EXPECT_EQ(control(L"WindowHeight"), clientSize(theDialog).cy);

    // The page going: the application's documents are read; page and
    // dialog stay.
    clearJournal();
    EXPECT_EQ(addIn->fireEdgeBarRemovePage(assembly).text(), L"1 sink: S_OK");
    std::vector<std::wstring> read;
    for (const auto& line : calls({L"Application", L"Documents"}))
        if (line.rfind(L"Documents get", 0) == 0 || line.rfind(L"Count get", 0) == 0) read.push_back(line);
    EXPECT_EQ(read, (std::vector<std::wstring>{L"Documents get()", L"Count get()"}));
    EXPECT_EQ(addIn->pages().size(), 2u);
    EXPECT_EQ(dialog(), theDialog);

    // An object that is no document is refused by every event but the
    // question, which is answered yes.
    seCom::dispatchPtrT notADocument(app->addIns()->dispatch());
    EXPECT_EQ(addIn->fireEdgeBarAddPage(notADocument).text(), L"1 sink: E_FAIL");
    EXPECT_EQ(addIn->fireEdgeBarRemovePage(notADocument).text(), L"1 sink: E_FAIL");
    EXPECT_TRUE(addIn->fireEdgeBarIsPageDisplayable(notADocument, displayable).ok());
    EXPECT_TRUE(displayable);

    // The disconnection destroys the dialog window.
    object->raw_OnDisconnection(solidedge::disconnectAtShutdown);
    object->Release();
    object = nullptr;
    EXPECT_FALSE(IsWindow(theDialog));
    EXPECT_EQ(addIn->sinkCount(SolidEdgeFramework::IID_ISEAddInEdgeBarEventsEx), 0u);
}

// Closing Solid Edge with the page open: the dialog's window, with the
// hosted view, ends while the whole dialog still answers its messages (a
// call on the dialog during its destruction reaches a pure virtual function,
// which fails the case). A dialog whose window went before is replaced in
// the next page, and the disconnection ends the new one the same way.
TEST_F(EdgeBar, ADisconnectionWithThePageOpenEndsTheWindowBeforeTheDialog) {
    auto viewObjectsLeft = reinterpret_cast<HRESULT(WINAPI*)()>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"CatalogViewControl.dll"), "DllCanUnloadNow")));
    ASSERT_NE(viewObjectsLeft, nullptr);
    seCom::dispatchPtrT part = newPart();
    option("1");
    ASSERT_EQ(startFlushlyn(), 1);
    ASSERT_NE(view(), nullptr);
    const HWND gone = dialog();
    DestroyWindow(gone);
    EXPECT_EQ(dialog(), nullptr);

    seCom::dispatchPtrT assembly(add(L"SolidEdge.AssemblyDocument").get());
    EXPECT_EQ(addIn->fireEdgeBarAddPage(assembly).text(), L"1 sink: S_OK");
    const HWND theDialog = dialog();
    const HWND theView = view();
    ASSERT_NE(theDialog, nullptr);
    ASSERT_NE(theView, nullptr);
    EXPECT_EQ(GetParent(theDialog), addIn->activePage());
    EXPECT_EQ(control(L"StateLoaded"), 1);
    EXPECT_EQ(viewObjectsLeft(), S_FALSE);

    EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
    object->Release();
    object = nullptr;
    EXPECT_FALSE(IsWindow(theDialog));
    EXPECT_FALSE(IsWindow(theView));
    EXPECT_EQ(viewObjectsLeft(), S_OK) << "the hosted view was not released";
}

}  // namespace
