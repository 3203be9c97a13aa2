/*
 * Finds the monitors of the test display and covers them with four known colours, so that pixels
 * read back can be compared with a table. The monitor list is built afresh on each call, and the
 * primary and other monitor are taken from its two ends. The desktop object opens one window per
 * monitor when constructed and destroys them when it goes. Its painting and its stripe points both
 * divide the same virtual screen by four, so a point computed for a stripe lands in that stripe's
 * colour.
 */
#include "tests/vigil/two_monitor_screen.h"

#include "tests/fixtures/real_mouse.h"

#include <algorithm>

const FourColour FourColours[4] = {
    {"black", RGB(0, 0, 0), 0},
    {"white", RGB(255, 255, 255), 254},
    {"red", RGB(255, 0, 0), 76},
    {"window green", RGB(204, 232, 207), 219},
};

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, RECT *, LPARAM list)
{
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(monitor, &info);
    reinterpret_cast<std::vector<TestMonitor> *>(list)->push_back(
        {info.rcMonitor, info.rcWork, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    return TRUE;
}

RECT VirtualScreen()
{
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

}  // namespace

std::vector<TestMonitor> TestMonitors()
{
    std::vector<TestMonitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    // PrimaryMonitor takes the front of this list and OtherMonitor the back, so both need the
    // primary moved first and a list that is not empty.
    std::stable_partition(monitors.begin(), monitors.end(),
                          [](const TestMonitor &m) { return m.primary; });
    return monitors;
}

TestMonitor PrimaryMonitor()
{
    return TestMonitors().front();
}

TestMonitor OtherMonitor()
{
    return TestMonitors().back();
}

POINT CFourColourDesktop::StripePoint(int index, int y)
{
    const RECT v = VirtualScreen();
    const int width = (v.right - v.left) / 4;
    // On a virtual screen from 0 to 3840 the width is 960, so stripe 2 gives x = 1920 + 480 =
    // 2400.
    return {v.left + index * width + width / 2, y};
}

LRESULT CALLBACK CFourColourDesktop::WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ERASEBKGND)
        return 1;
    if (msg != WM_PAINT)
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hWnd, &ps);
    RECT client, window;
    GetClientRect(hWnd, &client);
    GetWindowRect(hWnd, &window);
    // Each window paints the part of the four stripes that lies on its monitor.
    const RECT v = VirtualScreen();
    const int width = (v.right - v.left) / 4;
    for (int i = 0; i < 4; ++i) {
        // Subtracting the window's left turns screen into client coordinates: in a window at 1920,
        // stripe 2 starts at 0 and stripe 0 at -1920, where it is clipped away.
        const int left = v.left + i * width - window.left;
        // The last stripe runs to the screen's right edge, taking up what the division by four
        // left over.
        RECT stripe = {left, 0, i == 3 ? v.right - window.left : left + width, client.bottom};
        HBRUSH brush = CreateSolidBrush(FourColours[i].colour);
        FillRect(hdc, &stripe, brush);
        DeleteObject(brush);
    }
    EndPaint(hWnd, &ps);
    return 0;
}

CFourColourDesktop::CFourColourDesktop()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvaneFourColourDesktop";
    RegisterClassW(&wc);
    for (const TestMonitor &m : TestMonitors()) {
        HWND hWnd =
            CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, nullptr, WS_POPUP | WS_VISIBLE,
                            m.rc.left, m.rc.top, m.rc.right - m.rc.left, m.rc.bottom - m.rc.top - 1,
                            nullptr, nullptr, wc.hInstance, nullptr);
        m_windows.push_back(hWnd);
        SetForegroundWindow(hWnd);
        UpdateWindow(hWnd);
    }
    PumpMessages(300);
}

CFourColourDesktop::~CFourColourDesktop()
{
    for (HWND hWnd : m_windows)
        DestroyWindow(hWnd);
    PumpMessages(100);
}

COLORREF ScreenColour(POINT pt)
{
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, pt.x, pt.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

POINT XPoint(POINT screen)
{
    return {screen.x - GetSystemMetrics(SM_XVIRTUALSCREEN),
            screen.y - GetSystemMetrics(SM_YVIRTUALSCREEN)};
}
