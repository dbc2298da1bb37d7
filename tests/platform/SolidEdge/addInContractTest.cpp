// The add-in contract as the CAD system publishes it and as the stand-in
// speaks it: the connect and disconnect modes and the AddIn object's
// positions, answered by the stand-in where they are declared. (The ids of
// the add-in road are solidEdgeIdsTest.cpp's.)
#include <windows.h>
#include <ole2.h>

#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "seModel.h"
#include "solidedge/seIds.h"
#include "solidedge/seInterfaces.h"
#include "testSupport.h"
#include "vtableSlot.h"

namespace fw = SolidEdgeFramework;

namespace {

TEST(AddInContract, ConnectAndDisconnectModesCountFromOne) {
    const struct {
        const char* name;
        long value;
        long published;
    } modes[] = {
        {"connect at start-up", solidedge::connectAtStartup, 1},
        {"connect by the user", solidedge::connectByUser, 2},
        {"connect externally", solidedge::connectExternally, 3},
        {"disconnect at shutdown", solidedge::disconnectAtShutdown, 1},
        {"disconnect by the user", solidedge::disconnectByUser, 2},
        {"disconnect externally", solidedge::disconnectExternally, 3},
    };
    for (const auto& m : modes) EXPECT_EQ(m.value, m.published) << m.name;
}

// The AddIn object's positions (0 to 2 being IUnknown's) and the
// stand-in's AddIn answering each where it is declared.
class AddInLayout : public testing::Test {
protected:
    void SetUp() override {
        OleInitialize(nullptr);
        // The journal is a shared singleton, so clearing it here keeps calls from earlier tests
        // out of journaledPosition's search.
        sestandin::seJournalC::instance().clear();
        app = sestandin::makeObject<sestandin::seApplicationC>();
        sestandin::seAddInRegistrationS reg;
        reg.classId = CLSID_NULL;
        reg.classIdText = L"{6C1F3A20-55B7-4E0C-9D8E-2A4B6C8D0E10}";
        reg.description = L"layout";
        reg.progId = L"Layout.AddIn";
        addIn = app->addIns()->add(reg);
        // ISEAddInEx carries positions 19 to 21 on top of ISEAddIn's members, so every row below
        // calls through ex; if this assertion fails the test body does not run, and ex stays null
        // for TearDown.
        ASSERT_EQ(static_cast<IDispatch*>(addIn->dispatch())->QueryInterface(fw::IID_ISEAddInEx,
                                                                             reinterpret_cast<void**>(&ex)),
                  S_OK);
    }
    void TearDown() override {
        // ex is released before the application shuts down and before OleUninitialize, while COM
        // is still initialized in this thread.
        if (ex) ex->Release();
        app->shutdown();
        app.reset();
        OleUninitialize();
    }
    // The position the stand-in journaled for its last call of the member.
    long journaledPosition(const wchar_t* member) {
        // -1 means the member was never journaled; the loop overwrites on each match, so the last
        // matching entry wins.
        long position = -1;
        for (const auto& e : sestandin::seJournalC::instance().entries())
            if (e.member == member) position = long(e.dispId);
        return position;
    }

    sestandin::seComPtrT<sestandin::seApplicationC> app;
    sestandin::seAddInC* addIn = nullptr;
    fw::ISEAddInEx* ex = nullptr;
};

TEST_F(AddInLayout, EachMemberSitsAndIsAnsweredAtItsPublishedPosition) {
    using testsupport::vtableSlot;
    // text and object are out-parameters shared by several rows; the loop frees and nulls them
    // after each call, so every row starts from null.
    BSTR text = nullptr;
    VARIANT_BOOL flag = VARIANT_FALSE;
    IDispatch* object = nullptr;
    long id = 0;
    // part and command are allocated once for all rows and freed after the loop; command holds
    // newline-separated fields ending in a newline.
    BSTR part = SysAllocString(L"{26618396-09D6-11D1-BA07-080036230602}");
    BSTR command = SysAllocString(L"CommandName5\nFive\nFive help\nFive\n");
    const struct {
        const wchar_t* member;
        int slot;
        int published;
        std::function<HRESULT()> call;
    } layout[] = {
        {L"get_Object", vtableSlot(&fw::ISEAddIn::get_Object), 12, [&] { return ex->get_Object(&object); }},
        {L"put_Object", vtableSlot(&fw::ISEAddIn::put_Object), 13, [&] { return ex->put_Object(app->dispatch()); }},
        {L"get_ProgID", vtableSlot(&fw::ISEAddIn::get_ProgID), 14, [&] { return ex->get_ProgID(&text); }},
        {L"get_Visible", vtableSlot(&fw::ISEAddIn::get_Visible), 15, [&] { return ex->get_Visible(&flag); }},
        {L"put_Visible", vtableSlot(&fw::ISEAddIn::put_Visible), 16, [&] { return ex->put_Visible(VARIANT_TRUE); }},
        {L"SetAddInInfo", vtableSlot(&fw::ISEAddIn::SetAddInInfo), 17,
         [&] { return ex->SetAddInInfo(0, part, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr); }},
        {L"AddCommand", vtableSlot(&fw::ISEAddIn::AddCommand), 18, [&] { return ex->AddCommand(part, command, 5, &id); }},
        {L"AddCommandBarButton", vtableSlot(&fw::ISEAddInEx::AddCommandBarButton), 19,
         [&] { return ex->AddCommandBarButton(part, command, 5, &object); }},
        {L"SetAddInInfoEx", vtableSlot(&fw::ISEAddInEx::SetAddInInfoEx), 20,
         [&] { return ex->SetAddInInfoEx(nullptr, part, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr); }},
        {L"get_AddInEdgeBarEvents", vtableSlot(&fw::ISEAddInEx::get_AddInEdgeBarEvents), 21,
         [&] { return ex->get_AddInEdgeBarEvents(reinterpret_cast<IUnknown**>(&object)); }},
    };
    for (const auto& l : layout) {
        const std::string name = testsupport::narrow(l.member);
        EXPECT_EQ(l.slot, l.published) << name;
        l.call();
        EXPECT_EQ(journaledPosition(l.member), l.published) << name;
        // std::exchange hands the old pointer to the free or Release call and leaves null behind
        // in one step.
        if (text) SysFreeString(std::exchange(text, nullptr));
        if (object) std::exchange(object, nullptr)->Release();
    }
    // Positions 3 to 11 stay where they were.
    EXPECT_EQ(vtableSlot(&fw::ISEAddIn::get_Application), 3);
    EXPECT_EQ(vtableSlot(&fw::ISEAddIn::get_AddInEvents), 4);
    EXPECT_EQ(vtableSlot(&fw::ISEAddIn::put_GuiVersion), 11);
    // The update request takes the menu text and the bitmap after the flags.
    EXPECT_EQ(vtableSlot(&fw::ISEAddInEvents::OnCommandUpdateUI), 5);
    SysFreeString(command);
    SysFreeString(part);
}

// The command of position 18 joins the environment's group under its own
// id; the object of positions 12 and 13 is the one put there.
TEST_F(AddInLayout, AddCommandAndTheAddInObjectKeepWhatTheyWereGiven) {
    BSTR part = SysAllocString(L"{26618396-09D6-11D1-BA07-080036230602}");
    BSTR command = SysAllocString(L"CommandName5\nFive\nFive help\nFive\n");
    long id = -1;
    // Given id 5, AddCommand answers id 5 and records one group with one command, whose display
    // text is "Five" from the fields of command.
    EXPECT_EQ(ex->AddCommand(part, command, 5, &id), S_OK);
    EXPECT_EQ(id, 5);
    ASSERT_EQ(addIn->commandGroups().size(), 1u);
    ASSERT_EQ(addIn->commandGroups()[0].commands.size(), 1u);
    EXPECT_EQ(addIn->commandGroups()[0].commands[0].displayText, L"Five");
    // A null part is refused with E_INVALIDARG, and the id written back drops from 5 to 0 rather
    // than keeping the earlier value.
    EXPECT_EQ(ex->AddCommand(nullptr, command, 6, &id), E_INVALIDARG);
    EXPECT_EQ(id, 0);

    IDispatch* object = nullptr;
    // Before any put, get_Object still succeeds but answers null.
    EXPECT_EQ(ex->get_Object(&object), S_OK);
    EXPECT_EQ(object, nullptr) << "nothing put, no add-in object";
    EXPECT_EQ(ex->put_Object(app->dispatch()), S_OK);
    EXPECT_EQ(ex->get_Object(&object), S_OK);
    // After put_Object, get_Object answers the very pointer given, and the reference it returns is
    // released at once.
    EXPECT_EQ(object, app->dispatch());
    if (object) object->Release();
    SysFreeString(command);
    SysFreeString(part);
}

}  // namespace
