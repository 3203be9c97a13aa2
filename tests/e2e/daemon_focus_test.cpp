// The daemon's windows and the keyboard of a busy user, on a desktop with a window manager:
// a typing program has the focus when the time-scaled daemon's prompt fades in. The prompt
// takes no keys (they go on reaching the typing program, and Enter starts no rest), and
// can be dragged out of the way by an empty spot. The rest window that follows takes the
// keyboard, so nothing typed during the rest reaches the program behind it, and Escape
// ends the rest; afterwards the user can type again. Keys and
// clicks go through the X server (xdotool), where the window manager decides about focus.
#include "settings/settings_store.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/settings_file.h"
#include "tests/fixtures/viridel_program.h"
#include "tests/fixtures/x_input.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
    PumpMessages(500);
    return hWnd;
}

bool Shows(HWND hWnd) { return IsWindow(hWnd) && IsWindowVisible(hWnd); }

HWND DaemonWindowFitting(DWORD processId, int cx, int cy)
{
    for (HWND hWnd : ProcessWindows(processId, L"#32770")) {
        RECT rc = {};
        GetWindowRect(hWnd, &rc);
        if (rc.right - rc.left == cx && rc.bottom - rc.top == cy)
            return hWnd;
    }
    return nullptr;
}

// Types through the X server into whatever has the X keyboard focus.
void TypeWithX(const wchar_t *keys)
{
    ASSERT_TRUE(RunXdotool(std::wstring(L"type --delay 30 ") + keys));
    PumpMessages(300);
}

void ClickWithX(HWND hWnd)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    ASSERT_TRUE(RunXdotool(L"mousemove " + std::to_wstring((rc.left + rc.right) / 2) + L" " +
                           std::to_wstring((rc.top + rc.bottom) / 2) + L" sleep 0.2 click 1"));
    PumpMessages(500);
}

class DaemonFocus : public SettingsFileTest {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        EndProcessesNamed(L"OrvaneVigil.exe");
        SetEnvironmentVariableW(L"ORVANE_VIGIL_STEP_MS", L"1");
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"ORVANE_VIGIL_STEP_MS", nullptr);
        EndProcessesNamed(L"OrvaneVigil.exe");
        SettingsFileTest::TearDown();
    }
};

TEST_F(DaemonFocus, ThePromptLeavesTheKeysToTheUserTheRestWindowTakesThem)
{
    ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
    ASSERT_EQ(WriteSetting(L"interval", L"1"), 0);
    ASSERT_EQ(WriteSetting(L"resttime", L"1"), 0);
    HWND typing = CreateTypingWindow();
    ASSERT_NE(typing, nullptr);
    ClickWithX(typing);
    TypeWithX(L"a");
    ASSERT_EQ(g_typed, L"a") << "the typing program has the keyboard";

    CLaunchedProgram vigil;
    ASSERT_TRUE(vigil.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
    const DWORD id = GetProcessId(vigil.Process());
    HWND prompt = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (prompt = DaemonWindowFitting(id, 322, 202)) != nullptr; }, 60000))
        << "no prompt";

    // While it counts down, the user types on; Enter is the user's too.
    TypeWithX(L"bc");
    ASSERT_TRUE(RunXdotool(L"key Return"));
    PumpMessages(300);
    EXPECT_EQ(g_typed, L"abc\r");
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
    }, 3000)) << "the prompt did not follow the drag";
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == typing; }, 3000));
    PumpMessages(300);
    TypeWithX(L"e");
    EXPECT_EQ(g_typed, L"abc\re");
    EXPECT_TRUE(Shows(prompt));

    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    HWND rest = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (rest = DaemonWindowFitting(id, cx, cy)) != nullptr; }, 15000))
        << "no rest window after the countdown";
    PumpMessages(500);
    EXPECT_EQ(GetForegroundWindow(), rest);
    TypeWithX(L"xyz");
    EXPECT_EQ(g_typed, L"abc\re") << "keys typed during the rest reached the program behind it";
    EXPECT_TRUE(Shows(rest)) << "typing ended the rest";

    ASSERT_TRUE(RunXdotool(L"key Escape"));
    EXPECT_TRUE(WaitUntil([&] { return !Shows(rest); }, 3000)) << "Escape did not end the rest";

    ClickWithX(typing);
    TypeWithX(L"d");
    EXPECT_EQ(g_typed, L"abc\red") << "the keyboard came back to the typing program";

    ASSERT_EQ(WriteSetting(L"run", L"false"), 0);
    EXPECT_TRUE(vigil.WaitForExit(5000));
    DestroyWindow(typing);
}

} // namespace
