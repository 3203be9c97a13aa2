// The time-scaled daemon on the two-monitor display, with what a user leaves on the other
// monitor, which has no task bar: a window maximised there, behind the window the user works
// in or in front, and the shell's desktop (a stand-in registered as the shell window,
// tests/fixtures/stand_in_shell.h) over both monitors, clicked. None of them is a full-screen
// program: each time the prompt comes when the interval has passed. A slide show there is
// one while its program is in front (the presenter view on the primary), and not while
// another program is (slide_show_program.exe shows it in a process of its own). The display
// is bare, so that Wine places these windows as Windows does (daemon_full_screen.cmake says
// why).
#include "tests/fixtures/process_windows.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/settings_file.h"
#include "tests/fixtures/time_scaled_daemon.h"
#include "tests/fixtures/stand_in_shell.h"
#include "tests/fixtures/wait_until.h"
#include "tests/vigil/two_monitor_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

const wchar_t WINDOW_CLASS[] = L"DaemonSecondMonitorWindow";

HWND MakeOrdinaryWindow(const RECT &rc)
{
    return CreateWindowExW(0, WINDOW_CLASS, L"a document", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// What one row leaves on the screen; all of it goes when the row ends.
struct CScene {
    std::vector<HWND> windows;
    std::unique_ptr<CStandInShell> shell;
    HWND front = nullptr;

    ~CScene()
    {
        for (HWND hWnd : windows)
            DestroyWindow(hWnd);
        shell.reset();
        PumpMessagesFor(100);
    }
    // Maximised on the other monitor, and so under all four of its test points.
    HWND AddMaximisedOnOther()
    {
        const RECT o = OtherMonitor().rc;
        HWND big = MakeOrdinaryWindow({o.left + 100, 100, o.left + 700, 500});
        windows.push_back(big);
        ShowWindow(big, SW_MAXIMIZE);
        EXPECT_TRUE(WaitUntil([&] {
            for (POINT pt : {POINT{o.left + 1, o.top + 1}, POINT{o.left + 1, o.bottom - 1},
                             POINT{o.right - 1, o.top + 1}, POINT{o.right - 1, o.bottom - 1}}) {
                if (WindowFromPoint(pt) != big)
                    return false;
            }
            return true;
        })) << "the maximised window leaves a test point of the other monitor free";
        return big;
    }
    HWND AddWorkWindow()
    {
        const RECT p = PrimaryMonitor().rc;
        windows.push_back(MakeOrdinaryWindow({p.left + 100, 100, p.left + 600, 500}));
        return windows.back();
    }
};

class DaemonSecondMonitor : public SettingsFileTest {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        ASSERT_EQ(TestMonitors().size(), 2u) << "this test needs the two-monitor display";
        WNDCLASSW wc = {};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = WINDOW_CLASS;
        RegisterClassW(&wc);
        ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
        ASSERT_EQ(WriteSetting(L"interval", L"1"), 0);
        ASSERT_EQ(WriteSetting(L"resttime", L"1"), 0);
    }

    CTimeScaledDaemon m_pace;
};

TEST_F(DaemonSecondMonitor, NoOrdinaryWindowAndNoDesktopThereHoldsThePromptBack)
{
    const struct {
        const char *what;
        void (*build)(CScene &);
    } cases[] = {
        {"a window maximised on the other monitor, the user working on the primary",
         [](CScene &s) {
             s.AddMaximisedOnOther();
             s.front = s.AddWorkWindow();
         }},
        {"the same window maximised, in front",
         [](CScene &s) { s.front = s.AddMaximisedOnOther(); }},
        {"the shell's desktop over both monitors, clicked",
         [](CScene &s) {
             const RECT p = PrimaryMonitor().rc, o = OtherMonitor().rc;
             RECT both = {};
             UnionRect(&both, &p, &o);
             s.shell.reset(new CStandInShell(CStandInShell::ICONS_IN_PROGMAN, both));
             s.front = s.shell->Front();
         }},
    };
    for (const auto &c : cases) {
        CScene scene;
        c.build(scene);
        if (scene.shell) {
            ASSERT_TRUE(scene.shell->Registered()) << c.what << ": SetShellWindow refused";
            // The empty desktop shows on both monitors.
            for (const TestMonitor &m : TestMonitors())
                EXPECT_EQ(WindowFromPoint({m.rc.left + 1, m.rc.top + 1}), scene.shell->IconView())
                    << c.what;
        }
        SetForegroundWindow(scene.front);
        ASSERT_TRUE(Becomes(GetForegroundWindow, scene.front)) << c.what;

        CLaunchedProgram vigil;
        ASSERT_TRUE(vigil.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
        // An hour's steps at a millisecond each; a skipped rest would restart the count, and
        // no prompt would come at all.
        EXPECT_NE(WaitForProcessWindow(GetProcessId(vigil.Process()), DAEMON_WINDOW_CLASS,
                                       IsDaemonPrompt, 60000),
                  nullptr)
            << c.what << ": no prompt within a minute";
        // The prompt and a rest would take their real seconds; the daemon ends with the row.
    }
}

std::wstring FolderOfThisProgram()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\'));
}

TEST_F(DaemonSecondMonitor, ASlideShowCountsWhileItsProgramIsInFrontNotWhileAnotherIs)
{
    const RECT o = OtherMonitor().rc;
    CScene scene;
    scene.front = scene.AddWorkWindow();
    // Another program's slide show: the prompt comes, after the time the daemon takes to
    // reach its due moment here.
    DWORD dueAfterMs = 0;
    {
        CLaunchedProgram slides;
        ASSERT_TRUE(slides.Start(FolderOfThisProgram() + L"\\slide_show_program.exe",
                                 std::to_wstring(o.left) + L" " + std::to_wstring(o.top) + L" " +
                                     std::to_wstring(o.right) + L" " + std::to_wstring(o.bottom)));
        const DWORD slidesId = GetProcessId(slides.Process());
        ASSERT_TRUE(WaitUntil([&] {
            DWORD owner = 0;
            GetWindowThreadProcessId(WindowFromPoint({o.right - 1, o.bottom - 1}), &owner);
            return owner == slidesId;
        })) << "the slide show did not appear";
        SetForegroundWindow(scene.front);
        ASSERT_TRUE(Becomes(GetForegroundWindow, scene.front));
        CLaunchedProgram vigil;
        const DWORD start = GetTickCount();
        ASSERT_TRUE(vigil.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
        HWND prompt = WaitForProcessWindow(GetProcessId(vigil.Process()), DAEMON_WINDOW_CLASS,
                                           IsDaemonPrompt, 60000);
        ASSERT_NE(prompt, nullptr) << "another program's slide show held the prompt back";
        dueAfterMs = GetTickCount() - start;
    }
    // The same slide show in the program the user works in: every due rest is skipped, twice
    // the time the first due moment took and more.
    HWND slide = scene.windows.emplace_back(CreateWindowExW(
        0, WINDOW_CLASS, L"slide show", WS_POPUP | WS_VISIBLE, o.left, o.top, o.right - o.left,
        o.bottom - o.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    SetForegroundWindow(scene.front);
    ASSERT_TRUE(Becomes(GetForegroundWindow, scene.front));
    ASSERT_EQ(WindowFromPoint({o.left + 1, o.top + 1}), slide);
    CLaunchedProgram vigil;
    ASSERT_TRUE(vigil.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
    const DWORD pid = GetProcessId(vigil.Process());
    HWND shown = nullptr;
    WaitUntil(
        [&] {
            const std::vector<HWND> windows = ProcessWindows(pid, DAEMON_WINDOW_CLASS);
            shown = windows.empty() ? nullptr : windows.front();
            return shown != nullptr;
        },
        2 * dueAfterMs + 2000);
    EXPECT_EQ(shown, nullptr) << "a window of the daemon came during the slide show";
}

}  // namespace
