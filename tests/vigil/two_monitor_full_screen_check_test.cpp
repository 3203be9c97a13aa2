// The full-screen test on the two-monitor display (the primary left or right, where the other
// then lies at negative x), one table of what a user may have on screen: a window filling
// either monitor, a window merely maximised on the other monitor, in front or not, a real
// full-screen program there (a slide show, while the user works in another window of its
// program or in another program: slide_show_program.exe), and the shell's desktop and task
// bars, which never count.
//
// Wine has no shell of its own; a stand-in registers its window with SetShellWindow
// (tests/fixtures/stand_in_shell.h).
#include "vigil/full_screen_check.h"

#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/stand_in_shell.h"
#include "tests/fixtures/wait_until.h"
#include "tests/vigil/two_monitor_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterPlainClass(const wchar_t *name)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

HWND MakeWindow(const wchar_t *className, DWORD exStyle, DWORD style, const RECT &rc,
                HWND parent = nullptr)
{
    return CreateWindowExW(exStyle, className, L"", style | WS_VISIBLE, rc.left, rc.top,
                           rc.right - rc.left, rc.bottom - rc.top, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

RECT Bounds(const RECT &a, const RECT &b)
{
    RECT both = {};
    UnionRect(&both, &a, &b);
    return both;
}

// What one row puts on the screen; all of it goes when the row ends.
struct CScene {
    RECT primary;
    RECT other;
    std::vector<HWND> windows;
    std::unique_ptr<CStandInShell> shell;
    std::unique_ptr<CLaunchedProgram> program;
    HWND front = nullptr;  // the window the row brings to the front

    // `parent` is the owner of a top-level window, the parent of a child.
    HWND Add(DWORD style, const RECT &rc, const wchar_t *className = L"TwoMonitorWindow",
             DWORD exStyle = 0, HWND parent = nullptr)
    {
        windows.push_back(MakeWindow(className, exStyle, style, rc, parent));
        return windows.back();
    }
    // An ordinary window the user works in, small, on the primary.
    HWND AddWorkWindow()
    {
        const RECT rc = {primary.left + 100, 100, primary.left + 500, 400};
        return Add(WS_OVERLAPPEDWINDOW, rc);
    }
    // A window the user maximised on the other monitor. It lies under all four test points
    // there, as on Windows; without that the rows would pass for the wrong reason.
    HWND AddMaximisedOnOther()
    {
        HWND big = Add(WS_OVERLAPPEDWINDOW, {other.left + 100, 100, other.left + 700, 500});
        ShowWindow(big, SW_MAXIMIZE);
        PumpMessagesFor(100);
        for (POINT pt :
             {POINT{other.left + 1, other.top + 1}, POINT{other.left + 1, other.bottom - 1},
              POINT{other.right - 1, other.top + 1}, POINT{other.right - 1, other.bottom - 1}})
            EXPECT_EQ(WindowFromPoint(pt), big)
                << "the maximised window at " << pt.x << ", " << pt.y;
        return big;
    }
    // A slide show over the whole other monitor, in a process of its own.
    void AddSlideShowOfAnotherProgram()
    {
        program.reset(new CLaunchedProgram);
        const std::wstring edges = std::to_wstring(other.left) + L" " + std::to_wstring(other.top) +
                                   L" " + std::to_wstring(other.right) + L" " +
                                   std::to_wstring(other.bottom);
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring exe = self;
        exe = exe.substr(0, exe.find_last_of(L'\\')) + L"\\slide_show_program.exe";
        ASSERT_TRUE(program->Start(exe, edges));
        const DWORD id = GetProcessId(program->Process());
        EXPECT_TRUE(WaitUntil([&] {
            DWORD owner = 0;
            GetWindowThreadProcessId(WindowFromPoint({other.left + 1, other.top + 1}), &owner);
            return owner == id;
        })) << "the slide show did not appear";
    }
    void AddShell(CStandInShell::Layout layout)
    {
        shell.reset(new CStandInShell(layout, Bounds(primary, other)));
    }
    ~CScene()
    {
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            DestroyWindow(*it);
        shell.reset();
        program.reset();
        PumpMessagesFor(100);
    }
};

TEST(TwoMonitorFullScreenCheck, CountsOnlyAProgramFullScreenInFrontAndNeverTheDesktop)
{
    RegisterPlainClass(L"TwoMonitorWindow");
    RegisterPlainClass(L"Shell_TrayWnd");
    RegisterPlainClass(L"Shell_SecondaryTrayWnd");
    const struct {
        const char *what;
        void (*build)(CScene &);
        bool expected;
    } cases[] = {
        {"nothing but Wine's desktop", [](CScene &) {}, false},
        {"a popup over the whole primary", [](CScene &s) { s.front = s.Add(WS_POPUP, s.primary); },
         true},
        {"a popup over the whole other monitor, in front",
         [](CScene &s) { s.front = s.Add(WS_POPUP, s.other); }, true},
        {"the same popup while the user works on the primary in another window of its program "
         "(a slide show and its presenter view)",
         [](CScene &s) {
             s.Add(WS_POPUP, s.other);
             s.front = s.AddWorkWindow();
         },
         true},
        {"the same popup of another program while the user works on the primary",
         [](CScene &s) {
             s.AddSlideShowOfAnotherProgram();
             s.front = s.AddWorkWindow();
         },
         false},
        {"the other monitor but its last row",
         [](CScene &s) {
             RECT rc = s.other;
             --rc.bottom;
             s.front = s.Add(WS_POPUP, rc);
         },
         false},
        {"the other monitor but its first two columns",
         [](CScene &s) {
             RECT rc = s.other;
             rc.left += 2;
             s.front = s.Add(WS_POPUP, rc);
         },
         false},
        {"the other monitor but its first column and row (the test points covered)",
         [](CScene &s) {
             RECT rc = s.other;
             ++rc.left;
             ++rc.top;
             s.front = s.Add(WS_POPUP, rc);
         },
         false},
        {"half of each monitor",
         [](CScene &s) {
             const RECT rc = {(s.primary.left + s.primary.right) / 2, 0,
                              (s.other.left + s.other.right) / 2, s.primary.bottom};
             s.front = s.Add(WS_POPUP, rc);
         },
         false},
        {"a window with a caption over the whole other monitor, in front",
         [](CScene &s) { s.front = s.Add(WS_POPUP | WS_CAPTION, s.other); }, false},
        {"a window with a sizing frame over the whole other monitor, in front",
         [](CScene &s) { s.front = s.Add(WS_POPUP | WS_THICKFRAME, s.other); }, false},
        {"a popup over the other monitor owned by the window in front",
         [](CScene &s) {
             s.front = s.AddWorkWindow();
             s.Add(WS_POPUP, s.other, L"TwoMonitorWindow", 0, s.front);
         },
         true},
        {"an ordinary window maximised on the other monitor, the user working on the primary in "
         "another window of its program",
         [](CScene &s) {
             s.AddMaximisedOnOther();
             s.front = s.AddWorkWindow();
         },
         false},
        {"the same window maximised, in front",
         [](CScene &s) { s.front = s.AddMaximisedOnOther(); }, false},
        {"the shell's desktop over both monitors, the user working on the primary",
         [](CScene &s) {
             s.AddShell(CStandInShell::ICONS_IN_PROGMAN);
             s.front = s.AddWorkWindow();
         },
         false},
        {"the shell's desktop over both monitors, in front (a click on it)",
         [](CScene &s) {
             s.AddShell(CStandInShell::ICONS_IN_PROGMAN);
             s.front = s.shell->Front();
         },
         false},
        {"the shell's desktop in front, a task bar on the primary only",
         [](CScene &s) {
             s.AddShell(CStandInShell::ICONS_IN_PROGMAN);
             s.Add(WS_POPUP,
                   {s.primary.left, s.primary.bottom - 40, s.primary.right, s.primary.bottom},
                   L"Shell_TrayWnd", WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
             s.front = s.shell->Front();
         },
         false},
        {"the icon view in another window of the shell's thread, in front",
         [](CScene &s) {
             s.AddShell(CStandInShell::ICONS_IN_WORKERW);
             s.front = s.shell->Front();
         },
         false},
        {"a task bar over the whole primary",
         [](CScene &s) {
             // The point lands on a child, a tool bar of the task bar's own.
             s.front =
                 s.Add(WS_POPUP, s.primary, L"Shell_TrayWnd", WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
             const RECT inside = {0, 0, s.primary.right - s.primary.left,
                                  s.primary.bottom - s.primary.top};
             HWND bar = s.Add(WS_CHILD, inside, L"TwoMonitorWindow", 0, s.front);
             EXPECT_EQ(WindowFromPoint({s.primary.left + 1, s.primary.top + 1}), bar);
         },
         false},
        {"the other monitor's task bar over all of it, in front",
         [](CScene &s) {
             s.front = s.Add(WS_POPUP, s.other, L"Shell_SecondaryTrayWnd", WS_EX_TOPMOST);
         },
         false},
    };
    for (const auto &c : cases) {
        CScene scene;
        scene.primary = PrimaryMonitor().rc;
        scene.other = OtherMonitor().rc;
        c.build(scene);
        if (scene.shell) {
            ASSERT_TRUE(scene.shell->Registered()) << c.what << ": SetShellWindow refused";
        }
        if (scene.front) {
            SetForegroundWindow(scene.front);
            PumpMessagesFor(200);
            ASSERT_EQ(GetForegroundWindow(), scene.front) << c.what;
        } else {
            PumpMessagesFor(200);
        }
        if (scene.shell) {
            // The point lands on the icon view, a child window, as on Windows.
            const RECT &p = scene.primary;
            const POINT inside = {(p.left + p.right) / 2, p.bottom - 100};
            ASSERT_EQ(WindowFromPoint(inside), scene.shell->IconView()) << c.what;
        }
        EXPECT_EQ(IsFullScreenAppInFront(), c.expected) << c.what;
    }
}

}  // namespace
