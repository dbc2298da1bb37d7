// The loader's file user-interface sink called as Solid Edge calls it: each
// event at its vtable position writes every out argument, also where the
// loader gives no answer.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include "seLoaderCommands.h"
#include "sinkCallHelpers.h"

namespace {

TEST(LoaderSinks, EachFileEventAtItsPositionWritesEveryOutArgument) {
    ATL::CComObject<CCommands::XFileUIEvents>* sink = nullptr;
    ASSERT_EQ(CCommands::XFileUIEvents::create(&sink), S_OK);
    IUnknown* events = nullptr;
    ASSERT_EQ(sink->QueryInterface(SolidEdgeFramework::IID_ISEFileUIEvents, reinterpret_cast<void**>(&events)), S_OK);
    for (const auto& e : sinkcall::fileEvents) {
        sinkcall::outArgsC out;
        // The place-part event lets Solid Edge go on; the others are not handled.
        EXPECT_EQ(sinkcall::callFileEvent(events, e, out), e.position == 7 ? S_OK : E_NOTIMPL) << e.name;
        std::wstring nothing = e.texts == 3 ? L"null, null, null" : L"null, null";
        if (e.numbers) nothing += L", 0, 0, 0";
        EXPECT_EQ(out.describe(e.texts, e.numbers), nothing) << e.name;
    }
    events->Release();
    releaseSink(sink);
}

}  // namespace
