// The soak: the time-scaled daemon runs hundreds of prompt-and-rest cycles unattended, each
// prompt and each rest running out by itself. Afterwards the daemon still runs, and its
// private memory has not grown: each rest's snapshot is two bitmaps of the screen's size (the
// colour copy and the grey one, 4 MB each on this display), so one left behind from any
// cycle would show as far more than the growth allowed. On a display of two monitors every
// rest also covers the other monitor, and each cover goes with its rest.
#include "settings/settings_store.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/settings_file.h"

#include <gtest/gtest.h>

#include <psapi.h>

#include <cwchar>
#include <iostream>

namespace {

const int kCycles = 200;
const double kAllowedGrowth = 2 * 1024 * 1024;
// A cycle takes about a second here: the prompt's ten ticks and the one-minute rest's sixty
// at the platform's shortest timer tick (10 ms, however short the test build's second),
// and an hour of steps. The whole soak is bounded well below its ctest time-out
// (tests/reliability/CMakeLists.txt), so that a slow run fails here, with its figures.
const DWORD kFirstCycleMs = 30000;
const DWORD kSoakMs = 360000;

struct DaemonWindows {
    bool prompt = false, rest = false;
    int covers = 0;  // the rest's windows over the other monitors
};

struct WindowSearch {
    DWORD processId;
    DaemonWindows found;
};

BOOL CALLBACK NoteDaemonWindow(HWND hWnd, LPARAM param)
{
    auto *search = reinterpret_cast<WindowSearch *>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hWnd, &owner);
    if (owner != search->processId || !IsWindowVisible(hWnd))
        return TRUE;
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    wchar_t className[32] = {};
    GetClassNameW(hWnd, className, 32);
    if (!wcscmp(className, L"OrvaneVigilRestCover"))
        ++search->found.covers;
    else if (rc.right - rc.left == 322 && rc.bottom - rc.top == 202)
        search->found.prompt = true;
    else if (rc.left == 0 && rc.top == 0 && rc.right == GetSystemMetrics(SM_CXSCREEN) &&
             rc.bottom == GetSystemMetrics(SM_CYSCREEN))
        search->found.rest = true;
    return TRUE;
}

DaemonWindows WindowsShown(DWORD processId)
{
    WindowSearch search = {processId, {}};
    EnumWindows(NoteDaemonWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

double PrivateBytes(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(process, &counters, sizeof counters);
    return double(counters.PagefileUsage);
}

class DaemonSoak : public SettingsFileTest {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        // An hour of steps passes in a blink, and each second of the two windows' countdowns
        // in a timer's shortest tick; the child inherits this.
        SetEnvironmentVariableW(L"ORVANE_VIGIL_STEP_MS", L"0");
        SetEnvironmentVariableW(L"ORVANE_VIGIL_DIALOG_SECOND_MS", L"10");
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"ORVANE_VIGIL_STEP_MS", nullptr);
        SetEnvironmentVariableW(L"ORVANE_VIGIL_DIALOG_SECOND_MS", nullptr);
        SettingsFileTest::TearDown();
    }

    // Watches the daemon's windows until `cycles` more rests have come and gone, each after
    // a prompt. While the last of them is open, the next interval is made the longest, so
    // that the daemon is found counting afterwards. False on a time-out.
    bool WatchCycles(CLaunchedProgram &vigil, int cycles, DWORD timeoutMs)
    {
        const DWORD pid = GetProcessId(vigil.Process());
        const DWORD start = GetTickCount();
        DaemonWindows before;
        int rests = 0;
        bool coveredAll = true;
        int looksWithStrayCovers = 0;
        while (GetTickCount() - start < timeoutMs && vigil.IsRunning()) {
            const DaemonWindows now = WindowsShown(pid);
            if (now.prompt && !before.prompt)
                ++m_nPrompts;
            // The covers come a moment before the rest window and go a moment before it;
            // what counts is that each rest had all of them, and that none stays behind.
            if (now.rest && !before.rest)
                coveredAll = false;
            if (now.rest && now.covers == GetSystemMetrics(SM_CMONITORS) - 1)
                coveredAll = true;
            if (!now.rest && before.rest && !coveredAll)
                ++m_nRestsNotCoveringAll;
            looksWithStrayCovers = !now.rest && now.covers ? looksWithStrayCovers + 1 : 0;
            if (looksWithStrayCovers == kStrayLooks)
                ++m_nCoversLeftBehind;
            if (now.rest && !before.rest && ++rests == cycles)
                WriteSetting(L"interval", L"23");
            if (!now.rest && before.rest && rests == cycles)
                return true;
            before = now;
            Sleep(5);
        }
        return false;
    }

    int m_nPrompts = 0;
    int m_nRestsNotCoveringAll = 0;     // rests that never covered every monitor
    int m_nCoversLeftBehind = 0;        // covers seen without a rest for a while
    static const int kStrayLooks = 40;  // looks 5 ms apart: far longer than a rest's start or end
};

TEST_F(DaemonSoak, HundredsOfPromptsAndRestsLeaveItRunningWithItsMemory)
{
    ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
    ASSERT_EQ(WriteSetting(L"interval", L"1"), 0);
    ASSERT_EQ(WriteSetting(L"resttime", L"1"), 0);
    CLaunchedProgram vigil;
    ASSERT_TRUE(vigil.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));

    // One cycle first, so that what a first rest loads for good (pictures, fonts) is counted
    // before the measuring starts; then 23 hours of steps, a few seconds here, to measure in.
    ASSERT_TRUE(WatchCycles(vigil, 1, kFirstCycleMs)) << "the first rest did not come and go";
    Sleep(500);
    const double before = PrivateBytes(vigil.Process());
    ASSERT_EQ(WriteSetting(L"interval", L"1"), 0);  // read after the next rest

    const DWORD start = GetTickCount();
    const bool completed = WatchCycles(vigil, kCycles + 1, kSoakMs);
    const DWORD seconds = (GetTickCount() - start) / 1000;
    Sleep(500);
    ASSERT_TRUE(vigil.IsRunning()) << "the daemon ended during the soak";
    const double after = PrivateBytes(vigil.Process());
    std::cout << "[   NOTE   ] " << m_nPrompts << " prompts in " << seconds << " s; private memory "
              << before / 1048576 << " MB before, " << after / 1048576 << " MB after\n";
    EXPECT_TRUE(completed) << "fewer than " << kCycles << " cycles came within the time";
    EXPECT_GE(m_nPrompts, kCycles + 2);
    EXPECT_LE(after - before, kAllowedGrowth);
    EXPECT_EQ(m_nRestsNotCoveringAll, 0);
    EXPECT_EQ(m_nCoversLeftBehind, 0);
    EXPECT_EQ(WindowsShown(GetProcessId(vigil.Process())).covers, 0);

    ASSERT_EQ(WriteSetting(L"run", L"false"), 0);
    DWORD code = 99;
    EXPECT_TRUE(vigil.WaitForExit(5000, &code)) << "the switch did not end it";
    EXPECT_EQ(code, 0u);
}

}  // namespace
