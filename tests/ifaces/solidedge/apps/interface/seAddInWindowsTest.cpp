// The drop target that the add-in puts on the document window Solid Edge
// activates: the view (the window's first child) takes the catalog's
// private format, file drops still reach the host's own target, every
// activation replaces the handler, and the disconnection gives the view its
// own target back.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadWinDragDrop.h"
#include "addInFixture.h"
#include "offeredData.h"
#include "seAddInShared.h"
#include "testSupport.h"

using namespace addintest;

namespace {

// Enter, then drop on the target; the effect the target chose.
DWORD dropOn(IDropTarget* target, IDataObject* data) {
    POINTL point{5, 5};
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    if (FAILED(target->DragEnter(data, 0, point, &effect))) return DWORD(-1);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    if (FAILED(target->Drop(data, 0, point, &effect))) return DWORD(-1);
    return effect;
}

TEST_F(AddInObject, WindowActivationPutsTheCatalogDropTargetOnTheViewAndFileDropsStillReachTheHost) {
    // The document's window comes first, with the host's own target on its
    // view; the add-in connects afterwards.
    sestandin::seComPtrT<sestandin::seDocumentC> doc;
    ASSERT_EQ(app->documents()->add(solidedge::progIdAssemblyDocument, L"", doc), S_OK);
    ASSERT_TRUE(doc->window());
    const HWND view = doc->window()->viewWindow();
    ASSERT_TRUE(view);
    ASSERT_EQ(GetWindow(doc->window()->frame(), GW_CHILD), view);
    IDropTarget* const hostTarget = droptest::registeredTarget(view);
    ASSERT_TRUE(hostTarget);
    ASSERT_EQ(connect(), S_OK);

    std::wstring outcome;
    ASSERT_TRUE(app->fireEvent(L"AfterWindowActivate", {}, outcome));
    ASSERT_TRUE(object->dropHandler());
    IDropTarget* first = droptest::registeredTarget(view);
    EXPECT_EQ(first, object->dropHandler()->dropTarget());
    EXPECT_NE(first, hostTarget);

    // The private format is the add-in's: copied, nothing reaches the host.
    auto* exported = new droptest::offeredDataC({droptest::teskExport()}, "part 7");
    EXPECT_EQ(dropOn(first, exported), DWORD(DROPEFFECT_COPY));
    exported->Release();
    EXPECT_TRUE(app->drops().empty());

    // A file list goes on to the host's target, which takes the file.
    const std::wstring file = testsupport::scratchDir(L"addin-window-drops") + L"\\dropped bolt.par";
    auto* files = new TeskCadWin::DataObject();
    IDataObject* fileData = nullptr;
    files->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&fileData));
    files->formats.push_back(droptest::formatOf(CF_HDROP));
    files->set_hglobal(TeskCadWin::makeFileListBlock(mzComStringC(testsupport::narrow(file).c_str())));
    EXPECT_EQ(dropOn(first, fileData), DWORD(DROPEFFECT_COPY));
    ASSERT_EQ(app->drops().size(), 1u);
    EXPECT_EQ(app->drops()[0].files, std::vector<std::wstring>{file});

    // Activating again replaces the handler, on the same view; the first
    // target is kept alive here so that the new one cannot take its place.
    first->AddRef();
    ASSERT_TRUE(app->fireEvent(L"AfterWindowActivate", {}, outcome));
    ASSERT_TRUE(object->dropHandler());
    IDropTarget* second = droptest::registeredTarget(view);
    EXPECT_EQ(second, object->dropHandler()->dropTarget());
    EXPECT_NE(second, first);
    EXPECT_NE(second, hostTarget);
    first->Release();
    EXPECT_EQ(dropOn(second, fileData), DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(app->drops().size(), 2u);

    // While the events are off an activation leaves the handler alone.
    setEventsEnabled(0);
    ASSERT_TRUE(app->fireEvent(L"AfterWindowActivate", {}, outcome));
    setEventsEnabled(1);
    EXPECT_EQ(droptest::registeredTarget(view), second);

    EXPECT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
    EXPECT_FALSE(object->dropHandler());
    EXPECT_EQ(droptest::registeredTarget(view), hostTarget);
    fileData->Release();
}

}  // namespace
