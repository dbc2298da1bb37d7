// The test display works: a real top-level window can be created, shown,
// painted and destroyed, and its message loop ends on its own.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

// Counts the WM_PAINT messages handled; UpdateWindow on the shown window should send at least one.
int paints = 0;

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        ++paints;
        EndPaint(hwnd, &ps);
        return 0;
    }
    // The only timer is the one set before the loop. Its first tick destroys the window,
    // WM_DESTROY posts quit code 7, and GetMessageW then returns 0, ending the loop.
    case WM_TIMER:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(7);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

TEST(TestDisplay, WindowOpensPaintsAndCloses) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"velarixTestWindow";
    ASSERT_NE(RegisterClassW(&wc), 0);

    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"velarix test", WS_OVERLAPPEDWINDOW, 10, 10, 320, 200,
                                nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    RECT rc;
    ASSERT_TRUE(GetClientRect(hwnd, &rc));
    EXPECT_GT(rc.right, 0);

    SetTimer(hwnd, 1, 50, nullptr);
    MSG msg;
    int quitCode = -1;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    // After WM_QUIT, msg.wParam holds the code passed to PostQuitMessage.
    quitCode = int(msg.wParam);
    EXPECT_EQ(quitCode, 7);
    EXPECT_GE(paints, 1);
    EXPECT_FALSE(IsWindow(hwnd));
    // Unregistering once the window is gone lets the same class name be registered again in this
    // process.
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
}
