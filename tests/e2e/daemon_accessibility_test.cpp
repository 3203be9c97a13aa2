// The daemon's windows for a user without a mouse: the time-scaled OrvaneVigil.exe's prompt
// read through its accessible object and its rest started by a screen reader's default
// action, the rest window read the same way with its countdown announced once a second, and
// worked with real key presses: Tab and Space reach its buttons, Enter still does nothing
// and Escape still ends the rest.
#include "settings/settings_store.h"
#include "tests/fixtures/accessible_client.h"
#include "tests/fixtures/process_windows.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/real_keyboard.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/settings_file.h"
#include "tests/fixtures/time_scaled_daemon.h"
#include "tests/fixtures/viridel_program.h"
#include "tests/fixtures/win_event_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Children of the rest window, in its list order.
const LONG kRestSettings = 1, kRestStop = 2, kRestStart = 7, kRestCountdown = 9;

bool Shows(HWND hWnd)
{
    return IsWindow(hWnd) && IsWindowVisible(hWnd);
}

void PressShiftTab()
{
    INPUT keys[4] = {};
    for (INPUT &k : keys)
        k.type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[3].ki.wVk = VK_SHIFT;
    keys[1].ki.wVk = keys[2].ki.wVk = VK_TAB;
    keys[2].ki.dwFlags = keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, keys, sizeof(INPUT));
    PumpMessagesFor(60);
}

class DaemonAccessibility : public SettingsFileTest {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        EndProcessesNamed(L"OrvaneVigil.exe");
        MovePointerTo(0, 0);
    }
    void TearDown() override
    {
        EndProcessesNamed(L"OrvaneVigil.exe");
        SettingsFileTest::TearDown();
    }

    CComApartment m_com;
    CTimeScaledDaemon m_pace;
};

TEST_F(DaemonAccessibility, ThePromptAndTheRestWindowReadAsTheirElementsAndKeepTheirKeys)
{
    ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
    ASSERT_EQ(WriteSetting(L"interval", L"1"), 0);
    ASSERT_EQ(WriteSetting(L"resttime", L"1"), 0);
    CLaunchedProgram vigil;
    ASSERT_TRUE(vigil.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
    const DWORD id = GetProcessId(vigil.Process());
    HWND prompt = WaitForProcessWindow(id, DAEMON_WINDOW_CLASS, IsDaemonPrompt, 60000);
    ASSERT_TRUE(prompt) << "no prompt";

    {
        CAccessibleClient client(prompt);
        ASSERT_TRUE(client);
        EXPECT_EQ(client.ChildCount(), 7);
        const struct {
            LONG child, role;
            const wchar_t *name;
        } rows[] = {
            {1, ROLE_SYSTEM_PUSHBUTTON, L"关闭"},
            {2, ROLE_SYSTEM_PUSHBUTTON, L"立即休息"},
            {3, ROLE_SYSTEM_STATICTEXT, L"您已经连续使用电脑 1 个小时"},
            {7, ROLE_SYSTEM_LINK, L"暂不休息"},
        };
        for (const auto &r : rows) {
            EXPECT_EQ(client.Role(r.child), r.role) << "child " << r.child;
            EXPECT_EQ(client.Name(r.child), r.name) << "child " << r.child;
        }
        // A screen reader starts the rest as "立即休息" does.
        EXPECT_EQ(client.DoDefaultAction(2), S_OK);
    }

    HWND rest = WaitForProcessWindow(id, DAEMON_WINDOW_CLASS, CoversTheScreen);
    ASSERT_TRUE(rest) << "no rest window after the default action";
    EXPECT_TRUE(WaitUntil([&] { return !Shows(prompt); }));
    CAccessibleClient client(rest);
    ASSERT_TRUE(client);
    EXPECT_EQ(client.ChildCount(), 9);
    EXPECT_EQ(client.Role(kRestSettings), ROLE_SYSTEM_LINK);
    EXPECT_EQ(client.Name(kRestSettings), L"设置");
    EXPECT_EQ(client.Name(kRestStart), L"开启眼保健操");
    EXPECT_EQ(client.State(kRestStop) & STATE_SYSTEM_INVISIBLE, STATE_SYSTEM_INVISIBLE);

    // The countdown is announced once a second, and nothing else is renamed meanwhile. The
    // gaps are those a loaded machine still keeps: an announcement on every repaint or
    // every tick of a faster timer falls far below them.
    {
        CWinEventLog events(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE);
        EXPECT_TRUE(
            WaitUntil([&] { return events.Of(rest, EVENT_OBJECT_NAMECHANGE).size() >= 3; }));
        const std::vector<WinEvent> renamed = events.Of(rest, EVENT_OBJECT_NAMECHANGE);
        for (size_t i = 0; i < renamed.size(); ++i) {
            EXPECT_EQ(renamed[i].child, kRestCountdown);
            if (i > 0) {
                const DWORD gap = renamed[i].tick - renamed[i - 1].tick;
                EXPECT_GE(gap, 500u);
                EXPECT_LE(gap, 3000u);
            }
        }
        const std::wstring shown = client.Name(kRestCountdown);
        EXPECT_EQ(shown.substr(0, 5), L"00 : ") << "the name is what the countdown shows";
    }

    // The rest window has the keyboard. Enter still does nothing, also with a button
    // focused; Tab and Space work its buttons; Escape still ends the rest. Keys are handled
    // in order, so once the focus has followed a Tab pressed after Enter, Enter has been
    // handled too.
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == rest; }));
    PressKey(VK_RETURN);
    PressKey(VK_TAB);
    EXPECT_TRUE(Becomes([&] { return client.Focus(); }, kRestSettings));
    EXPECT_TRUE(Shows(rest)) << "Enter ended the rest";
    PressKey(VK_TAB);
    EXPECT_TRUE(Becomes([&] { return client.Focus(); }, kRestStart));
    PressKey(VK_RETURN);
    PressShiftTab();
    EXPECT_TRUE(Becomes([&] { return client.Focus(); }, kRestSettings));
    EXPECT_TRUE(Shows(rest));
    EXPECT_EQ(client.State(kRestStart) & STATE_SYSTEM_INVISIBLE, 0)
        << "Enter worked the focused button";
    PressKey(VK_TAB);
    EXPECT_TRUE(Becomes([&] { return client.Focus(); }, kRestStart));
    PressKey(VK_SPACE);
    EXPECT_TRUE(Becomes([&] { return client.State(kRestStop) & STATE_SYSTEM_INVISIBLE; }, 0))
        << "the exercise view";
    EXPECT_TRUE(Becomes([&] { return client.Focus(); }, kRestStop))
        << "the focus moved to the button in its place";
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !Shows(rest); })) << "Escape did not end the rest";

    ASSERT_EQ(WriteSetting(L"run", L"false"), 0);
    EXPECT_TRUE(vigil.WaitForExit(WAIT_DEADLINE_MS));
}

}  // namespace
