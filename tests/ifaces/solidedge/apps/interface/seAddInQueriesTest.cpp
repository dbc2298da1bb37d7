// The add-in's COM objects under the class library's query rule (the
// reference taken inside _InternalQueryInterface), and the out-arguments
// of its sinks, written on every return.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include "addInFixture.h"
#include "queryCountHelpers.h"
#include "seAddIn.h"
#include "seCommands.h"
#include "seEdgeBarController.h"

namespace fw = SolidEdgeFramework;
using namespace addintest;
using querytest::checkQueries;

namespace {

// Creates one sink through its own create function. It checks that IUnknown and the event
// interface are answered and that IID_IDispatch is refused with a null out-pointer.
template <class Sink>
void checkSinkQueries(const IID& eventInterface, const char* what) {
    ATL::CComObject<Sink>* sink = nullptr;
    ASSERT_EQ(Sink::create(&sink), S_OK) << what;
    checkQueries(sink, {{"IUnknown", IID_IUnknown}, {"event interface", eventInterface}}, IID_IDispatch, what);
    // A count of 0 proves create handed out exactly one reference and the queries left no extra
    // one.
    EXPECT_EQ(sink->Release(), 0u) << what;
}

// "object" is the fixture's add-in, checked before connect() because its queries do not need the
// engine.
TEST_F(AddInObject, EveryQueryFunctionHandsOutOneReferenceAndNullsARefusal) {
    checkQueries(object,
                 {{"IUnknown", IID_IUnknown},
                  {"ISolidEdgeAddIn", fw::IID_ISolidEdgeAddIn},
                  {"ISupportErrorInfo", IID_ISupportErrorInfo}},
                 IID_IDispatch, "add-in object");

    // The sink owner opens the catalog's menu: the engine runs.
    ASSERT_EQ(connect(), S_OK);
    // CComObject::CreateInstance returns an object with a count of 0. The AddRef takes the single
    // reference that the Release below must bring back to 0.
    ATL::CComObject<CCommands>* commands = nullptr;
    ASSERT_EQ(ATL::CComObject<CCommands>::CreateInstance(&commands), S_OK);
    commands->AddRef();
    checkQueries(commands, {{"IUnknown", IID_IUnknown}}, IID_IDispatch, "sink owner");
    EXPECT_EQ(commands->Release(), 0u);

    ATL::CComObject<CEdgeBarController>* controller = nullptr;
    ASSERT_EQ(ATL::CComObject<CEdgeBarController>::CreateInstance(&controller), S_OK);
    controller->AddRef();
    // The controller answers ISEAddInEdgeBarEventsEx but must refuse ISEAddInEvents.
    checkQueries(controller,
                 {{"IUnknown", IID_IUnknown}, {"ISEAddInEdgeBarEventsEx", fw::IID_ISEAddInEdgeBarEventsEx}},
                 fw::IID_ISEAddInEvents, "edge-bar controller");
    EXPECT_EQ(controller->Release(), 0u);

    checkSinkQueries<CCommands::XApplicationEvents>(fw::IID_ISEApplicationEvents, "application events");
    checkSinkQueries<CCommands::XFileUIEvents>(fw::IID_ISEFileUIEvents, "file-UI events");
    checkSinkQueries<CCommands::XShortCutMenuEvents>(fw::IID_ISEShortCutMenuEvents, "shortcut-menu events");
    checkSinkQueries<CCommands::XAddInEvents>(fw::IID_ISEAddInEvents, "add-in events");
    checkSinkQueries<CCommands::XModelRecomputeEvents>(fw::IID_ISEModelRecomputeEvents, "model-recompute events");
}

// Where a sink has nothing to answer, the caller still gets null texts and
// arrays, never what it passed in.
TEST_F(AddInObject, SinksWriteTheirOutArgumentsWhateverTheyAnswer) {
    // A stack string planted as a stale BSTR. It is never a real allocation, so the sink has to
    // overwrite the pointer, not free it.
    wchar_t marker[] = L"stale";
    ATL::CComObject<CCommands::XAddInEvents>* addInEvents = nullptr;
    ASSERT_EQ(CCommands::XAddInEvents::create(&addInEvents), S_OK);
    long flags = 7, bitmap = 9;
    BSTR text = marker;
    // Even though it answers E_NOTIMPL, the sink nulls the text; flags and bitmap stay at 7 and 9.
    EXPECT_EQ(addInEvents->OnCommandUpdateUI(31, &flags, &text, &bitmap), E_NOTIMPL);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(flags, 7) << "the flags are the caller's";
    EXPECT_EQ(bitmap, 9);
    addInEvents->Release();

    ATL::CComObject<CCommands::XShortCutMenuEvents>* menu = nullptr;
    ASSERT_EQ(CCommands::XShortCutMenuEvents::create(&menu), S_OK);
    // A pointer that is not an array, planted in both out-arguments. The sink passes only if it
    // replaces it with null.
    auto* planted = reinterpret_cast<SAFEARRAY*>(marker);
    struct caseS {
        const char* what;
        bool withObject;
        bool withAddIn;
    };
    // An object whose type is outside the context table: the Application.
    const caseS cases[] = {
        {"no located object", false, true},
        {"an object without context entries", true, true},
        {"no add-in object", true, false},
    };
    for (const auto& c : cases) {
        // The global add-in pointer is cleared only for the third case and restored before the
        // expectations, so later cases and the fixture see it again.
        CSEAddIn* kept = currentAddIn;
        if (!c.withAddIn) currentAddIn = nullptr;
        SAFEARRAY* texts = planted;
        SAFEARRAY* ids = planted;
        // BuildMenu takes a BSTR, so the category is allocated for the call and freed right after.
        BSTR category = SysAllocString(kAssemblyCategory);
        EXPECT_EQ(menu->BuildMenu(category, 0, c.withObject ? app->dispatch() : nullptr, &texts, &ids), S_OK) << c.what;
        SysFreeString(category);
        currentAddIn = kept;
        EXPECT_EQ(texts, nullptr) << c.what;
        EXPECT_EQ(ids, nullptr) << c.what;
    }
    menu->Release();

    ATL::CComObject<CEdgeBarController>* controller = nullptr;
    ASSERT_EQ(ATL::CComObject<CEdgeBarController>::CreateInstance(&controller), S_OK);
    controller->AddRef();
    // 5 is neither VARIANT_TRUE nor VARIANT_FALSE, so a result of VARIANT_TRUE shows the
    // controller wrote it, even with both other arguments null.
    VARIANT_BOOL displayable = 5;
    EXPECT_EQ(controller->IsPageDisplayable(nullptr, nullptr, &displayable), S_OK);
    EXPECT_EQ(displayable, VARIANT_TRUE);
    controller->Release();
}

}  // namespace
