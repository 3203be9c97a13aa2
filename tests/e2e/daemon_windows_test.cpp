// The daemon's windows end to end: the time-scaled OrvaneVigil.exe with an interval of one
// hour and a rest of one minute shows the prompt at the work area's bottom-right corner, a
// real click on "立即休息" brings the full-screen rest window over the grey desktop, Escape
// ends the rest, and switching the reminder off ends the daemon. Set ORVANE_DEMO_PAUSE_MS
// to hold each window on screen for a screenshot.
#include "settings/settings_store.h"
#include "tests/fixtures/accessible_client.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/settings_file.h"
#include "tests/fixtures/viridel_program.h"
#include "tests/fixtures/wait_until.h"
#include "tests/fixtures/x_input.h"
#include "tests/vigil/snapshot_test_screen.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>

namespace {

using WindowFits = std::function<bool(const RECT &)>;

struct DialogSearch {
    DWORD processId;
    const WindowFits &fits;
    HWND found;
};

BOOL CALLBACK CheckWindow(HWND hWnd, LPARAM lParam)
{
    auto &s = *reinterpret_cast<DialogSearch *>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(hWnd, &owner);
    wchar_t className[32] = {};
    GetClassNameW(hWnd, className, 32);
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    if (owner == s.processId && IsWindowVisible(hWnd) && !wcscmp(className, L"#32770") &&
        s.fits(rc)) {
        s.found = hWnd;
        return FALSE;
    }
    return TRUE;
}

// Polls, pumping this thread's messages, for up to `timeoutMs` for a visible dialog of the
// process whose window rectangle fits.
HWND WaitForDaemonDialog(DWORD processId, DWORD timeoutMs, const WindowFits &fits)
{
    const DWORD start = GetTickCount();
    for (;;) {
        DialogSearch search = {processId, fits, nullptr};
        EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        if (GetTickCount() - start > timeoutMs)
            return nullptr;
        PumpMessages(50);
    }
}

void PauseForScreenshot()
{
    wchar_t pause[16] = {};
    if (GetEnvironmentVariableW(L"ORVANE_DEMO_PAUSE_MS", pause, 16))
        PumpMessages(static_cast<DWORD>(_wtoi(pause)));
}

void PressKey(WORD vk)
{
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = vk;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
    PumpMessages(100);
}

const int kPromptCx = 322, kPromptCy = 202;

HWND WaitForPrompt(DWORD processId)
{
    return WaitForDaemonDialog(processId, 60000, [](const RECT &rc) {
        return rc.right - rc.left == kPromptCx && rc.bottom - rc.top == kPromptCy;
    });
}

// Clicks "立即休息", the 80 x 29 button at (232, 166) of the prompt, with the real pointer
// and waits for the rest window over the whole screen; null when none came.
HWND ClickRestNow(DWORD processId, HWND prompt)
{
    RECT rc = {};
    GetWindowRect(prompt, &rc);
    MovePointerTo(rc.left + 232 + 40, rc.top + 166 + 14);
    PumpMessages(150);
    ClickLeftButton();
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    return WaitForDaemonDialog(processId, WAIT_DEADLINE_MS, [cx, cy](const RECT &r) {
        return r.left == 0 && r.top == 0 && r.right == cx && r.bottom == cy;
    });
}

class DaemonWindows : public SettingsFileTest {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        // An hour of one-second steps passes in a few seconds; the child inherits this.
        SetEnvironmentVariableW(L"ORVANE_VIGIL_STEP_MS", L"1");
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"ORVANE_VIGIL_STEP_MS", nullptr);
        SettingsFileTest::TearDown();
    }
};

TEST_F(DaemonWindows, PromptThenRestWindowThenTheSwitchEndsTheDaemon)
{
    ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
    ASSERT_EQ(WriteSetting(L"interval", L"1"), 0);
    ASSERT_EQ(WriteSetting(L"resttime", L"1"), 0);
    // What the user was looking at: stripes of known colours over all but the bottom row of
    // the screen (a window over all of it would count as a full-screen program, and the
    // prompt would be skipped).
    CKnownColourScreen desktop(GetSystemMetrics(SM_CYSCREEN) - 1);
    CLaunchedProgram vigil;
    const DWORD start = GetTickCount();
    ASSERT_TRUE(vigil.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
    const DWORD pid = GetProcessId(vigil.Process());

    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    HWND prompt = WaitForPrompt(pid);
    ASSERT_NE(prompt, nullptr) << "no prompt within a minute";
    // 3600 steps of at least a millisecond each come first.
    EXPECT_GE(GetTickCount() - start, 3600u);
    RECT rc = {};
    GetWindowRect(prompt, &rc);
    EXPECT_EQ(rc.right, work.right);
    EXPECT_EQ(rc.bottom, work.bottom);
    EXPECT_TRUE(GetWindowLongW(prompt, GWL_EXSTYLE) & WS_EX_TOPMOST);
    PauseForScreenshot();

    HWND rest = ClickRestNow(pid, prompt);
    ASSERT_NE(rest, nullptr) << "no rest window after the click";
    const int cy = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_TRUE(WaitUntil([&] { return !(IsWindow(prompt) && IsWindowVisible(prompt)); }))
        << "the prompt is still shown";
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == rest; }));
    // Outside the centre panel the screen is the grey copy of the stripes. Where the prompt
    // stood, the copy holds whatever the stripes' window had repainted by the time the
    // daemon took it, which on a loaded machine can still be the prompt: those points are
    // left out.
    HDC screen = GetDC(nullptr);
    EXPECT_TRUE(Eventually([&]() -> ::testing::AssertionResult {
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        for (int i = 0; i < KnownColourCount; ++i) {
            const BYTE grey = KnownColours[i].grey;
            const int x = CKnownColourScreen::StripeCentre(i);
            for (int y : {5, cy - 5}) {
                if (PtInRect(&rc, POINT{x, y}))
                    continue;
                const COLORREF seen = GetPixel(screen, x, y);
                if (seen != RGB(grey, grey, grey))
                    result = ::testing::AssertionFailure()
                             << KnownColours[i].name << " at y " << y << " is RGB("
                             << int(GetRValue(seen)) << ", " << int(GetGValue(seen)) << ", "
                             << int(GetBValue(seen)) << "), not grey " << int(grey);
            }
        }
        return result;
    }));
    ReleaseDC(nullptr, screen);
    PauseForScreenshot();

    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !(IsWindow(rest) && IsWindowVisible(rest)); }))
        << "Escape did not end the rest";

    // The next interval has begun; the switch is polled at every step.
    ASSERT_EQ(WriteSetting(L"run", L"false"), 0);
    DWORD code = 99;
    EXPECT_TRUE(vigil.WaitForExit(WAIT_DEADLINE_MS, &code));
    EXPECT_EQ(code, 0u);
}

// The exercise button gives way to its opposite in the same place ("开启眼保健操" shows the
// exercise and "关闭眼保健操" in its place, which brings the countdown back), so a user who
// clicks it twice without moving the mouse presses the second time on a button that no move
// reached. The X server's button events, with the pointer already in place; the state read
// as a screen reader reads it.
TEST_F(DaemonWindows, TheExerciseButtonTakesEveryClickOfAStillPointer)
{
    ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
    ASSERT_EQ(WriteSetting(L"interval", L"1"), 0);
    ASSERT_EQ(WriteSetting(L"resttime", L"1"), 0);
    CLaunchedProgram vigil;
    ASSERT_TRUE(vigil.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
    const DWORD pid = GetProcessId(vigil.Process());
    HWND prompt = WaitForPrompt(pid);
    ASSERT_NE(prompt, nullptr) << "no prompt within a minute";
    HWND rest = ClickRestNow(pid, prompt);
    ASSERT_NE(rest, nullptr) << "no rest window after the click";

    // Children of the rest window, in its list order.
    const LONG stop = 2, start = 7;
    CComApartment com;
    CAccessibleClient client(rest);
    ASSERT_TRUE(client);
    // The one of the pair that is shown, and whether it is hover.
    auto shows = [&](LONG child) {
        const LONG other = child == stop ? start : stop;
        const LONG state = client.State(child);
        return !(state & STATE_SYSTEM_INVISIBLE) && (state & STATE_SYSTEM_HOTTRACKED) &&
               (client.State(other) & STATE_SYSTEM_INVISIBLE);
    };
    const RECT place = client.Location(start);
    const int x = (place.left + place.right) / 2, y = (place.top + place.bottom) / 2;
    ASSERT_TRUE(RunXdotool(L"mousemove " + std::to_wstring(x) + L" " + std::to_wstring(y)));
    ASSERT_TRUE(WaitUntil([&] { return shows(start); }, 3000)) << "no hover after the move";

    for (LONG next : {stop, start, stop}) {
        SCOPED_TRACE(next == stop ? "exercise started" : "exercise stopped");
        ASSERT_TRUE(RunXdotool(L"click 1"));
        EXPECT_TRUE(WaitUntil([&] { return shows(next); }, 3000)) << "not shown with hover";
        EXPECT_EQ(client.Name(next), next == stop ? L"关闭眼保健操" : L"开启眼保健操");
    }
    EXPECT_TRUE(IsWindow(rest) && IsWindowVisible(rest)) << "the rest ended early";

    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(rest) || !IsWindowVisible(rest); }, 3000));
    ASSERT_EQ(WriteSetting(L"run", L"false"), 0);
    EXPECT_TRUE(vigil.WaitForExit(5000));
}

}  // namespace
