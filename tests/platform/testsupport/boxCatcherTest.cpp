// The message box catcher records what a box shows: its owner, caption,
// text and the type bits its buttons, icon and default button give away.
#include <windows.h>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace {

TEST(MessageBoxCatcher, RecordsOwnerCaptionTextAndTheTypeBitsTheBoxShows) {
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    // Each type joins a button set with an icon, a default button or the help flag, and the
    // catcher must give back exactly these bits.
    const UINT types[] = {
        MB_OK,
        MB_OKCANCEL | MB_ICONINFORMATION,
        MB_RETRYCANCEL | MB_ICONWARNING,
        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
        MB_YESNOCANCEL | MB_ICONERROR | MB_DEFBUTTON3,
        MB_ABORTRETRYIGNORE | MB_DEFBUTTON2 | MB_HELP,
        MB_CANCELTRYCONTINUE | MB_ICONINFORMATION,
    };
    for (UINT type : types) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << type);
        // A new catcher for each box means boxes() holds only the one box this round shows.
        testsupport::messageBoxCatcherC catcher;
        MessageBoxW(owner, L"The text", L"The caption", type);
        ASSERT_EQ(catcher.boxes().size(), 1u);
        const auto& box = catcher.boxes()[0];
        EXPECT_EQ(box.caption, "The caption");
        EXPECT_EQ(box.text, "The text");
        EXPECT_EQ(box.owner, owner);
        EXPECT_EQ(box.type, type) << std::hex << box.type;
    }
    {
        testsupport::messageBoxCatcherC catcher;
        // A box shown without an owner must be recorded with a null owner.
        MessageBoxW(nullptr, L"Alone", L"No owner", MB_OK);
        ASSERT_EQ(catcher.boxes().size(), 1u);
        EXPECT_EQ(catcher.boxes()[0].owner, nullptr);
    }
    DestroyWindow(owner);
}

}  // namespace
