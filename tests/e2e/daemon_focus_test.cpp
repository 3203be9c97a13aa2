// The daemon's windows and the keyboard of a busy user, on a desktop with a window manager:
// a typing program has the focus when the time-scaled daemon's prompt fades in. The prompt
// takes no keys (they go on reaching the typing program, and Enter starts no rest), and
// can be dragged out of the way by an empty spot. The rest window that follows takes the
// keyboard, so nothing typed during the rest reaches the program behind it, and Escape
// ends the rest; afterwards the user can type again. Keys and
// clicks go through the X server (xdotool), where the window manager decides about focus.
// The prompt's ten seconds are stretched (the test build's dialog second), so that its
// countdown cannot run out while the test still types at it, however slow the machine.
#include "settings/settings_store.h"
#include "tests/fixtures/process_windows.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/settings_file.h"
#include "tests/fixtures/time_scaled_daemon.h"
#include "tests/fixtures/viridel_program.h"
#include "tests/fixtures/wait_until.h"
#include "tests/fixtures/x_input.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One second of the daemon's countdowns: the prompt shows for ten of them.
const DWORD kDialogSecondMs = 4000;
const wchar_t kDialogSecond[] = L"4000";

std::wstring g_typed;

LRESULT CALLBACK TypingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CHAR) {
        g_typed += static_cast<wchar_t>(wParam);
        return 0;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

// A small program window that records every character it is given.
HWND CreateTypingWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = TypingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"OrvaneTestTyping";
    RegisterClassW(&wc);
    HWND hWnd = CreateWindowExW(0, wc.lpszClassName, L"Typing", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                60, 60, 400, 300, nullptr, nullptr, wc.hInstance, nullptr);
    PumpMessagesFor(500);
    return hWnd;
}

bool Shows(HWND hWnd)
{
    return IsWindow(hWnd) && IsWindowVisible(hWnd);
}

// Types through the X server into whatever has the X keyboard focus. Where the keys must
// not arrive, nothing can be awaited: what has arrived a moment later is what counts.
void TypeWithX(const wchar_t *keys)
{
    ASSERT_TRUE(RunXdotool(std::wstring(L"type --delay 30 ") + keys));
    PumpMessagesFor(300);
}

std::wstring Typed()
{
    return g_typed;
}

void ClickWithX(HWND hWnd)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    ASSERT_TRUE(RunXdotool(L"mousemove " + std::to_wstring((rc.left + rc.right) / 2) + L" " +
                           std::to_wstring((rc.top + rc.bottom) / 2) + L" sleep 0.2 click 1"));
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == hWnd; }));
}

class DaemonFocus : public SettingsFileTest {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        EndProcessesNamed(L"OrvaneVigil.exe");
    }
    void TearDown() override
    {
        EndProcessesNamed(L"OrvaneVigil.exe");
        SettingsFileTest::TearDown();
    }

    CTimeScaledDaemon m_pace{L"1", kDialogSecond};
};

// The X input the test relies on: xdotool is waited for, and a chain that fails fails the
// call instead of passing for input that was never given.
TEST(XInput, RunXdotoolWaitsForItsEndAndReportsItsExitStatus)
{
    const DWORD start = GetTickCount();
    EXPECT_TRUE(RunXdotool(L"sleep 1 getmouselocation"));
    EXPECT_GE(GetTickCount() - start, 900u) << "returned before xdotool ended";
    const ::testing::AssertionResult unknown = RunXdotool(L"nosuchcommand");
    EXPECT_FALSE(unknown);
    EXPECT_NE(std::string(unknown.message()).find("exited with status 1"), std::string::npos)
        << unknown.message();
}

TEST_F(DaemonFocus, ThePromptLeavesTheKeysToTheUserTheRestWindowTakesThem)
{
    ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
    ASSERT_EQ(WriteSetting(L"interval", L"1"), 0);
    ASSERT_EQ(WriteSetting(L"resttime", L"1"), 0);
    HWND typing = CreateTypingWindow();
    ASSERT_NE(typing, nullptr);
    ClickWithX(typing);
    TypeWithX(L"a");
    ASSERT_TRUE(Becomes(Typed, L"a")) << "the typing program has the keyboard";

    CLaunchedProgram vigil;
    ASSERT_TRUE(vigil.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
    const DWORD id = GetProcessId(vigil.Process());
    HWND prompt = WaitForProcessWindow(id, DAEMON_WINDOW_CLASS, IsDaemonPrompt, 60000);
    ASSERT_TRUE(prompt) << "no prompt";
    const DWORD promptShown = GetTickCount();

    // While it counts down, the user types on; Enter is the user's too.
    TypeWithX(L"bc");
    ASSERT_TRUE(RunXdotool(L"key Return"));
    EXPECT_TRUE(Becomes(Typed, L"abc\r"));
    EXPECT_TRUE(Shows(prompt)) << "Enter started no rest";
    EXPECT_NE(GetForegroundWindow(), prompt);

    // The user drags it out of the way by an empty spot. A manager that activates what it
    // moves gets the activation handed back to the typing program.
    RECT before = {};
    GetWindowRect(prompt, &before);
    ASSERT_TRUE(DragWithXPointer({before.left + 100, before.top + 10}, -100, -80));
    EXPECT_TRUE(WaitUntil([&] {
        RECT now = {};
        GetWindowRect(prompt, &now);
        return now.left == before.left - 100 && now.top == before.top - 80;
    })) << "the prompt did not follow the drag";
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == typing; }));
    TypeWithX(L"e");
    EXPECT_TRUE(Becomes(Typed, L"abc\re"));
    EXPECT_TRUE(Shows(prompt));
    EXPECT_LT(GetTickCount() - promptShown, 10 * kDialogSecondMs)
        << "the prompt's countdown may have run out before these checks";

    HWND rest = WaitForProcessWindow(id, DAEMON_WINDOW_CLASS, CoversTheScreen,
                                     10 * kDialogSecondMs + WAIT_DEADLINE_MS);
    ASSERT_TRUE(rest) << "no rest window after the countdown";
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == rest; }));
    // The window manager moves the X keyboard focus after Wine's activation; keys that
    // must not reach the typing program are typed once it has had time to.
    PumpMessagesFor(500);
    TypeWithX(L"xyz");
    EXPECT_EQ(g_typed, L"abc\re") << "keys typed during the rest reached the program behind it";
    EXPECT_TRUE(Shows(rest)) << "typing ended the rest";

    ASSERT_TRUE(RunXdotool(L"key Escape"));
    EXPECT_TRUE(WaitUntil([&] { return !Shows(rest); })) << "Escape did not end the rest";

    ClickWithX(typing);
    TypeWithX(L"d");
    EXPECT_TRUE(Becomes(Typed, L"abc\red")) << "the keyboard came back to the typing program";

    ASSERT_EQ(WriteSetting(L"run", L"false"), 0);
    EXPECT_TRUE(vigil.WaitForExit(WAIT_DEADLINE_MS));
    DestroyWindow(typing);
}

}  // namespace
