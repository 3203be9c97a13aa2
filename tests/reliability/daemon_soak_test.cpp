// The soak: the time-scaled daemon runs hundreds of prompt-and-rest cycles unattended, each
// prompt and each rest running out by itself. Afterwards the daemon still runs, and its
// private memory has not grown: each rest's snapshot is two bitmaps of the screen's size (the
// colour copy and the grey one, 4 MB each on this display), so one left behind from any
// cycle would show as far more than the growth allowed. On a display of two monitors every
// rest also covers the other monitor, and each cover goes with its rest.
#include "settings/settings_store.h"
#include "tests/fixtures/process_windows.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/settings_file.h"
#include "tests/fixtures/time_scaled_daemon.h"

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

DaemonWindows WindowsShown(DWORD processId)
{
    DaemonWindows found;
    for (HWND hWnd : ProcessWindows(processId)) {
        RECT rc = {};
        GetWindowRect(hWnd, &rc);
        wchar_t className[32] = {};
        GetClassNameW(hWnd, className, 32);
        if (!wcscmp(className, L"OrvaneVigilRestCover"))
            ++found.covers;
        else if (IsDaemonPrompt(rc))
            found.prompt = true;
        else if (CoversTheScreen(rc))
            found.rest = true;
    }
    return found;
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
    // An hour of steps passes in a blink, and each second of the two windows' countdowns in
    // a timer's shortest tick.
    CTimeScaledDaemon m_pace{L"0", L"10"};

    // One look at the daemon's windows, counting what came and went since the last look.
    void Look(DWORD processId)
    {
        const DaemonWindows now = WindowsShown(processId);
        if (now.prompt && !m_before.prompt)
            ++m_nPrompts;
        // The covers come a moment before the rest window and go a moment before it; what
        // counts is that each rest had all of them, and that none stays behind.
        if (now.rest && !m_before.rest) {
            m_bCoveredAll = false;
            ++m_nRestsBegun;
        }
        if (now.rest && now.covers == GetSystemMetrics(SM_CMONITORS) - 1)
            m_bCoveredAll = true;
        if (!now.rest && m_before.rest) {
            if (!m_bCoveredAll)
                ++m_nRestsNotCoveringAll;
            ++m_nRestsEnded;
        }
        m_nLooksWithStrayCovers = !now.rest && now.covers ? m_nLooksWithStrayCovers + 1 : 0;
        if (m_nLooksWithStrayCovers == kStrayLooks)
            ++m_nCoversLeftBehind;
        m_bAnyShown = now.prompt || now.rest || now.covers;
        m_before = now;
    }

    // Watches the daemon's windows until `cycles` more rests have come and gone, each after
    // a prompt. While the last of them is open, the next interval is made the longest, so
    // that the daemon is found counting afterwards. False on a time-out.
    bool WatchCycles(CLaunchedProgram &vigil, int cycles, DWORD timeoutMs)
    {
        const DWORD pid = GetProcessId(vigil.Process());
        const DWORD start = GetTickCount();
        const int begun = m_nRestsBegun, ended = m_nRestsEnded;
        bool madeLongest = false;
        while (GetTickCount() - start < timeoutMs && vigil.IsRunning()) {
            Look(pid);
            if (!madeLongest && m_nRestsBegun - begun == cycles) {
                WriteSetting(L"interval", L"23");
                madeLongest = true;
            }
            if (m_nRestsEnded - ended == cycles)
                return true;
            Sleep(5);
        }
        return false;
    }

    // The daemon's private memory while it counts. Even 23 hours of steps pass in well under
    // a second here, so a window of ours fills the screen meanwhile, as a film would: the
    // daemon lets an interval run out without a prompt then. Measured once none of its
    // windows has been seen for half a second, so that nothing of a rest is left to free;
    // the looks go on all the while, so that no prompt goes uncounted. 0 on a time-out.
    double CountingMemory(CLaunchedProgram &vigil)
    {
        CFullScreenFilm film;
        const DWORD pid = GetProcessId(vigil.Process());
        const DWORD start = GetTickCount();
        DWORD quietSince = GetTickCount();
        while (GetTickCount() - start < kFirstCycleMs && vigil.IsRunning()) {
            film.Pump();
            Look(pid);
            if (m_bAnyShown)
                quietSince = GetTickCount();
            else if (GetTickCount() - quietSince >= 500)
                return PrivateBytes(vigil.Process());
            Sleep(5);
        }
        return 0;
    }

    // A topmost window of this process over the whole primary monitor.
    class CFullScreenFilm {
    public:
        CFullScreenFilm()
        {
            m_hWnd =
                CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"film", WS_POPUP, 0,
                                0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                nullptr, nullptr, nullptr, nullptr);
            ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
            UpdateWindow(m_hWnd);
        }
        ~CFullScreenFilm()
        {
            DestroyWindow(m_hWnd);
            Pump();
        }
        void Pump()
        {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
        }

    private:
        HWND m_hWnd;
    };

    int m_nPrompts = 0;
    int m_nRestsBegun = 0, m_nRestsEnded = 0;
    int m_nRestsNotCoveringAll = 0;     // rests that never covered every monitor
    int m_nCoversLeftBehind = 0;        // covers seen without a rest for a while
    static const int kStrayLooks = 40;  // looks 5 ms apart: far longer than a rest's start or end

private:
    DaemonWindows m_before;
    bool m_bCoveredAll = true;
    bool m_bAnyShown = false;
    int m_nLooksWithStrayCovers = 0;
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
    const double before = CountingMemory(vigil);
    ASSERT_GT(before, 0) << "the daemon's windows did not go";
    ASSERT_EQ(WriteSetting(L"interval", L"1"), 0);  // read after the next rest

    const DWORD start = GetTickCount();
    const bool completed = WatchCycles(vigil, kCycles + 1, kSoakMs);
    const DWORD seconds = (GetTickCount() - start) / 1000;
    const double after = CountingMemory(vigil);
    ASSERT_TRUE(vigil.IsRunning()) << "the daemon ended during the soak";
    ASSERT_GT(after, 0) << "the daemon's windows did not go";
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
