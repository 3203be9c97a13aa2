// The time-scaled daemon and a call: call_program.exe runs as the call program, and the test
// writes its microphone and camera use into the system's record as the privacy indicator
// would (Wine keeps none). A call holds the prompt back past its due moment and its end
// releases it at once; a prompt that runs out during a call starts no rest and comes again
// after the call, while "立即休息" starts the rest at once; a call that never ends holds the
// prompt back one interval at most; switching the reminder off during a call ends the daemon.
// Wine's audio engine cannot list its sessions, so the record decides here, as it does on a
// system whose engine cannot answer.
#include "settings/settings_store.h"
#include "tests/fixtures/process_windows.h"
#include "tests/fixtures/real_keyboard.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/settings_file.h"
#include "tests/fixtures/time_scaled_daemon.h"
#include "tests/fixtures/wait_until.h"
#include "vigil/call_or_presentation_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring FolderOfThisProgram()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\'));
}

ULONGLONG FileTimeNow()
{
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

bool Shows(HWND hWnd)
{
    return IsWindow(hWnd) && IsWindowVisible(hWnd);
}

class DaemonCall : public SettingsFileTest {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        RegDeleteTreeW(HKEY_CURRENT_USER, CONSENT_STORE_KEY);
        m_callProgram = FolderOfThisProgram() + L"\\call_program.exe";
        ASSERT_TRUE(m_call.Start(m_callProgram, L""));
    }
    void TearDown() override
    {
        CTimeScaledDaemon::SetPace(nullptr, nullptr);
        RegDeleteTreeW(HKEY_CURRENT_USER, CONSENT_STORE_KEY);
        SettingsFileTest::TearDown();
    }

    // The call program's use of a device ("microphone" or "webcam") begins or ends now.
    void Use(const wchar_t *device, bool on)
    {
        std::wstring name = m_callProgram;
        for (wchar_t &c : name) {
            if (c == L'\\')
                c = L'#';
        }
        const std::wstring path =
            std::wstring(CONSENT_STORE_KEY) + L"\\" + device + L"\\NonPackaged\\" + name;
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const ULONGLONG now = FileTimeNow(), zero = 0;
        if (on)
            RegSetValueExW(key, L"LastUsedTimeStart", 0, REG_QWORD,
                           reinterpret_cast<const BYTE *>(&now), sizeof now);
        RegSetValueExW(key, L"LastUsedTimeStop", 0, REG_QWORD,
                       reinterpret_cast<const BYTE *>(on ? &zero : &now), sizeof now);
        RegCloseKey(key);
    }

    // The daemon with a one-hour interval and a one-minute rest, its step and its dialogs'
    // second as given.
    void StartDaemon(const wchar_t *stepMs, const wchar_t *dialogSecondMs)
    {
        ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
        ASSERT_EQ(WriteSetting(L"interval", L"1"), 0);
        ASSERT_EQ(WriteSetting(L"resttime", L"1"), 0);
        CTimeScaledDaemon::SetPace(stepMs, dialogSecondMs);
        ASSERT_TRUE(m_vigil.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
        m_pid = GetProcessId(m_vigil.Process());
    }

    HWND Prompt(DWORD ms = 60000)
    {
        return WaitForProcessWindow(m_pid, DAEMON_WINDOW_CLASS, IsDaemonPrompt, ms);
    }
    // Once it is in front: the keys a test presses then reach it, as a user's do once the
    // rest is seen (on a loaded machine the window shows a moment before it is activated).
    HWND Rest(DWORD ms = WAIT_DEADLINE_MS)
    {
        HWND rest = WaitForProcessWindow(m_pid, DAEMON_WINDOW_CLASS, CoversTheScreen, ms);
        if (rest)
            WaitUntil([&] { return GetForegroundWindow() == rest; }, ms);
        return rest;
    }
    // Neither of the daemon's windows shows up for `ms`.
    ::testing::AssertionResult NothingShownFor(DWORD ms)
    {
        const DWORD start = GetTickCount();
        bool shown = false;
        WaitUntil(
            [&] {
                shown = !ProcessWindows(m_pid, DAEMON_WINDOW_CLASS).empty();
                return shown;
            },
            ms);
        if (!shown)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "a window of the daemon came " << GetTickCount() - start << " ms into the wait";
    }
    void SwitchOffAndExpectTheEnd()
    {
        ASSERT_EQ(WriteSetting(L"run", L"false"), 0);
        DWORD code = 99;
        EXPECT_TRUE(m_vigil.WaitForExit(WAIT_DEADLINE_MS, &code)) << "the daemon still runs";
        EXPECT_EQ(code, 0u);
    }

    std::wstring m_callProgram;
    CLaunchedProgram m_call, m_vigil;
    DWORD m_pid = 0;
};

TEST_F(DaemonCall, ACallOnTheMicrophoneThenTheCameraHoldsThePromptBackUntilItEnds)
{
    // Steps of 2 ms: an interval is 3600 of them, never shorter than 7.2 s.
    const DWORD kIntervalAtLeastMs = 7200;
    Use(L"microphone", true);
    StartDaemon(L"2", L"100");
    // Half an interval past the due moment; then the camera takes over. Both stay within the
    // interval that a call may hold the prompt back.
    EXPECT_TRUE(NothingShownFor(kIntervalAtLeastMs * 3 / 2));
    Use(L"webcam", true);
    Use(L"microphone", false);
    EXPECT_TRUE(NothingShownFor(kIntervalAtLeastMs / 3)) << "with the camera on";

    Use(L"webcam", false);
    const DWORD end = GetTickCount();
    HWND prompt = Prompt(WAIT_DEADLINE_MS);
    ASSERT_NE(prompt, nullptr) << "no prompt after the call";
    // A count started again at the call's end would take a whole interval.
    EXPECT_LT(GetTickCount() - end, kIntervalAtLeastMs) << "the prompt waited for a new interval";
}

TEST_F(DaemonCall, APromptThatRunsOutDuringACallStartsNoRestAndComesAgainAfterTheCall)
{
    // The prompt's ten seconds last three.
    StartDaemon(L"1", L"300");
    HWND prompt = Prompt();
    ASSERT_NE(prompt, nullptr) << "no prompt within a minute";
    Use(L"microphone", true);
    ASSERT_TRUE(WaitUntil([&] { return !Shows(prompt); })) << "the prompt did not run out";
    // The rest would follow at once; the next look, four steps on, still sees the call.
    EXPECT_TRUE(NothingShownFor(3000)) << "during the call";

    Use(L"microphone", false);
    prompt = Prompt(WAIT_DEADLINE_MS);
    ASSERT_NE(prompt, nullptr) << "no prompt after the call";
    // Run out with no call on, it starts the rest as always.
    HWND rest = Rest(WAIT_DEADLINE_MS);
    ASSERT_NE(rest, nullptr) << "no rest after the prompt ran out";
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !Shows(rest); })) << "Escape did not end the rest";
    SwitchOffAndExpectTheEnd();
}

TEST_F(DaemonCall, RestNowDuringACallStartsTheRestAndTheSwitchEndsTheDaemonDuringACall)
{
    StartDaemon(L"1", L"1000");
    HWND prompt = Prompt();
    ASSERT_NE(prompt, nullptr) << "no prompt within a minute";
    Use(L"webcam", true);
    // "立即休息", the 80 x 29 button at (232, 166) of the prompt at 96 DPI.
    RECT rc = {};
    GetWindowRect(prompt, &rc);
    MovePointerTo(rc.left + 232 + 40, rc.top + 166 + 14);
    PumpMessagesFor(150);
    ClickLeftButton();
    HWND rest = Rest();
    ASSERT_NE(rest, nullptr) << "no rest after the click";
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !Shows(rest); })) << "Escape did not end the rest";

    // The call goes on past the next due moment (3600 steps of at least 1 ms), and not yet
    // an interval beyond it.
    EXPECT_TRUE(NothingShownFor(3600 * 3 / 2));
    SwitchOffAndExpectTheEnd();
}

TEST_F(DaemonCall, ACallThatNeverEndsGivesAPromptOneIntervalLateThatRunsOutWithoutARest)
{
    // Steps of 1 ms: the due moment at least 3.6 s after the start, the late prompt at least
    // one interval after it; the prompt's ten seconds last one.
    const DWORD kIntervalAtLeastMs = 3600;
    Use(L"microphone", true);
    const DWORD start = GetTickCount();
    StartDaemon(L"1", L"100");
    HWND prompt = Prompt();
    ASSERT_NE(prompt, nullptr) << "no prompt during a call that never ends";
    EXPECT_GE(GetTickCount() - start, 2 * kIntervalAtLeastMs) << "the call did not hold it back";
    // It never takes the keyboard: not in front at any moment it shows.
    bool inFront = false;
    WaitUntil([&] {
        inFront = inFront || GetForegroundWindow() == prompt;
        return !Shows(prompt);
    });
    EXPECT_FALSE(inFront) << "the late prompt took the activation";
    ASSERT_FALSE(Shows(prompt)) << "the prompt did not run out";
    // No rest, and the next interval begins: nothing until it has passed.
    EXPECT_TRUE(NothingShownFor(kIntervalAtLeastMs - 600));
    SwitchOffAndExpectTheEnd();
}

}  // namespace
