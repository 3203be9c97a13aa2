// The full-screen test against real top-most windows on the test display.
#include "vigil/full_screen_check.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Each test creates a cover through Cover, or none, and asks the check about the real screen, so a
// window left over from one case could decide the next.
class FullScreenCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = L"FullScreenCheckCover";
        RegisterClassW(&wc);
    }
    // A top-most popup over (x, y, cx, cy), shown and painted.
    HWND Cover(int x, int y, int cx, int cy)
    {
        // A popup without border or caption fills exactly the given rectangle, and top-most keeps
        // it above ordinary windows.
        HWND hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"FullScreenCheckCover", L"",
                                    WS_POPUP | WS_VISIBLE, x, y, cx, cy, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        Pump();
        return hwnd;
    }
    static void Pump()
    {
        // Twenty rounds with 10 ms pauses, some 200 ms in all, also catch messages that arrive
        // after the queue was first emptied.
        for (int i = 0; i < 20; ++i) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            Sleep(10);
        }
    }
};

TEST_F(FullScreenCheck, OnlyOneWindowOverAllFourCornerPointsCounts)
{
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // Right and bottom edges are exclusive: on a screen 1920 wide, a right edge of 1919 leaves
    // column 1919 bare. A cover starting at column 1 passes and one starting at column 2 fails,
    // which pins the left test points to column 1.
    struct Case {
        const char *what;
        RECT cover;
        bool expected;
    } cases[] = {
        {"whole screen", {0, 0, cx, cy}, true},
        {"last column uncovered", {0, 0, cx - 1, cy}, false},
        {"last row uncovered", {0, 0, cx, cy - 1}, false},
        {"first two columns uncovered", {2, 0, cx, cy}, false},
        {"only the test points' area", {1, 1, cx, cy}, true},
    };
    for (const Case &c : cases) {
        HWND cover = Cover(c.cover.left, c.cover.top, c.cover.right - c.cover.left,
                           c.cover.bottom - c.cover.top);
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(IsFullScreenAppInFront(), c.expected) << c.what;
        // Removed before the next case, or the whole-screen cover would still be there when the
        // smaller ones expect false.
        DestroyWindow(cover);
        Pump();
    }
}

TEST_F(FullScreenCheck, BareDesktopIsNotFullScreen)
{
    EXPECT_FALSE(IsFullScreenAppInFront());
}

TEST_F(FullScreenCheck, HiddenCoverDoesNotCount)
{
    HWND cover = Cover(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // The window keeps its full size and top-most style, so only its visibility can make the
    // answer false.
    ShowWindow(cover, SW_HIDE);
    Pump();
    EXPECT_FALSE(IsFullScreenAppInFront());
    DestroyWindow(cover);
}

}  // namespace
