// The daemon over two monitors, end to end on the desktop display: the time-scaled
// OrvaneVigil.exe shows its prompt at the primary's work-area corner, and the rest greys
// both monitors (the panel on the primary, the other monitor under a cover of its own),
// keeps the rest and the keyboard through a click on the other monitor's grey and ends
// everywhere on Escape, all with the X server's own pointer and keyboard. A program full
// screen on the other monitor postpones the prompt. Set ORVANE_DEMO_PAUSE_MS to hold the
// rest on screen for a screenshot.
#include "settings/settings_store.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/wait_until.h"
#include "tests/fixtures/settings_file.h"
#include "tests/fixtures/time_scaled_daemon.h"
#include "tests/fixtures/x_input.h"
#include "tests/vigil/two_monitor_screen.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace {

struct ShownWindow {
    HWND hWnd;
    std::wstring className;
    RECT rc;
};

BOOL CALLBACK NoteWindow(HWND hWnd, LPARAM lParam)
{
    auto &s = *reinterpret_cast<std::pair<DWORD, std::vector<ShownWindow>> *>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(hWnd, &owner);
    if (owner != s.first || !IsWindowVisible(hWnd))
        return TRUE;
    wchar_t className[64] = {};
    GetClassNameW(hWnd, className, 64);
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    s.second.push_back({hWnd, className, rc});
    return TRUE;
}

// The visible top-level windows of the process.
std::vector<ShownWindow> WindowsOf(DWORD processId)
{
    std::pair<DWORD, std::vector<ShownWindow>> search = {processId, {}};
    EnumWindows(NoteWindow, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

HWND WaitForWindow(DWORD processId, DWORD timeoutMs,
                   const std::function<bool(const ShownWindow &)> &fits)
{
    const DWORD start = GetTickCount();
    for (;;) {
        for (const ShownWindow &w : WindowsOf(processId)) {
            if (fits(w))
                return w.hWnd;
        }
        if (GetTickCount() - start > timeoutMs)
            return nullptr;
        PumpMessagesFor(50);
    }
}

bool IsPrompt(const ShownWindow &w)
{
    return w.className == L"#32770" && w.rc.right - w.rc.left == 322 &&
           w.rc.bottom - w.rc.top == 202;
}

bool XClick(POINT screen)
{
    const POINT x = XPoint(screen);
    return RunXdotool(L"mousemove " + std::to_wstring(x.x) + L" " + std::to_wstring(x.y) +
                      L" click 1");
}

class DaemonMonitors : public SettingsFileTest {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        ASSERT_EQ(TestMonitors().size(), 2u) << "this test needs the two-monitor display";
        ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
        ASSERT_EQ(WriteSetting(L"interval", L"1"), 0);
        ASSERT_EQ(WriteSetting(L"resttime", L"1"), 0);
    }

    CTimeScaledDaemon m_pace;
};

TEST_F(DaemonMonitors, RestGreysBothMonitorsKeepsTheKeyboardAndEscapeEndsItEverywhere)
{
    CFourColourDesktop desktop;
    CLaunchedProgram vigil;
    ASSERT_TRUE(vigil.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
    const DWORD pid = GetProcessId(vigil.Process());
    const TestMonitor primary = PrimaryMonitor(), other = OtherMonitor();

    HWND prompt = WaitForWindow(pid, 60000, IsPrompt);
    ASSERT_NE(prompt, nullptr) << "no prompt within a minute";
    RECT rc = {};
    GetWindowRect(prompt, &rc);
    EXPECT_EQ(rc.right, primary.work.right);
    EXPECT_EQ(rc.bottom, primary.work.bottom);
    // "立即休息": the 80 x 29 button at (232, 166) of the prompt.
    ASSERT_TRUE(XClick({rc.left + 232 + 40, rc.top + 166 + 14}));

    HWND rest = WaitForWindow(pid, 10000, [&](const ShownWindow &w) {
        return w.className == L"#32770" && EqualRect(&w.rc, &primary.rc);
    });
    ASSERT_NE(rest, nullptr) << "no rest window over the primary after the click";
    HWND cover = WaitForWindow(pid, 2000, [&](const ShownWindow &w) {
        return w.className == L"OrvaneVigilRestCover" && EqualRect(&w.rc, &other.rc);
    });
    ASSERT_NE(cover, nullptr) << "the other monitor is not covered";
    // In front (on a loaded machine a moment after it shows), and every stripe grey once the
    // windows have painted.
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == rest; }));
    WaitUntil([] {
        for (int i = 0; i < 4; ++i) {
            const BYTE g = FourColours[i].grey;
            for (int y : {5, 790}) {
                if (ScreenColour(CFourColourDesktop::StripePoint(i, y)) != RGB(g, g, g))
                    return false;
            }
        }
        return true;
    });
    for (int i = 0; i < 4; ++i) {
        const BYTE g = FourColours[i].grey;
        for (int y : {5, 790})
            EXPECT_EQ(ScreenColour(CFourColourDesktop::StripePoint(i, y)), RGB(g, g, g))
                << FourColours[i].name << " at y " << y;
    }
    wchar_t pause[16] = {};
    if (GetEnvironmentVariableW(L"ORVANE_DEMO_PAUSE_MS", pause, 16))
        PumpMessagesFor(static_cast<DWORD>(_wtoi(pause)));

    // A click on the other monitor's grey: the rest goes on, and the keys still reach it.
    ASSERT_TRUE(
        XClick({(other.rc.left + other.rc.right) / 2, (other.rc.top + other.rc.bottom) / 2}));
    PumpMessagesFor(700);
    EXPECT_TRUE(IsWindow(rest) && IsWindowVisible(rest)) << "a click on the grey ended the rest";
    EXPECT_TRUE(IsWindow(cover) && IsWindowVisible(cover));
    EXPECT_EQ(GetForegroundWindow(), rest);

    ASSERT_TRUE(RunXdotool(L"key Escape"));
    const DWORD escaped = GetTickCount();
    while ((IsWindow(rest) || IsWindow(cover)) && GetTickCount() - escaped < 3000)
        PumpMessagesFor(50);
    EXPECT_FALSE(IsWindow(rest)) << "Escape did not end the rest";
    EXPECT_FALSE(IsWindow(cover)) << "the cover outlived the rest";

    ASSERT_EQ(WriteSetting(L"run", L"false"), 0);
    EXPECT_TRUE(vigil.WaitForExit(5000));
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(DaemonMonitors, AProgramFullScreenOnTheOtherMonitorPostponesThePrompt)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"DaemonMonitorsFilm";
    RegisterClassW(&wc);
    const RECT o = OtherMonitor().rc;
    HWND film = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"film", WS_POPUP | WS_VISIBLE,
                                o.left, o.top, o.right - o.left, o.bottom - o.top, nullptr, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_NE(film, nullptr);
    PumpMessagesFor(500);

    CLaunchedProgram vigil;
    ASSERT_TRUE(vigil.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
    const DWORD pid = GetProcessId(vigil.Process());
    // Several intervals of an hour's steps at a millisecond each.
    EXPECT_EQ(WaitForWindow(pid, 15000, IsPrompt), nullptr) << "a prompt over the film";
    DestroyWindow(film);
    EXPECT_NE(WaitForWindow(pid, 60000, IsPrompt), nullptr) << "no prompt once the film ended";
    // The prompt and a rest would take their real seconds; the daemon is ended with the test.
}

}  // namespace
