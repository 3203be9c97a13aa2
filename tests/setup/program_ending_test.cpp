#include "setup/program_ending.h"

#include <gtest/gtest.h>

#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/wait_until.h"
#include "tests/setup/setup_test_folder.h"

namespace {

const wchar_t WINDOW_CLASS[] = L"OrvaneEndingTestWindow";

struct CWindowOf {
    DWORD process_id;
    bool found;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM parameter)
{
    CWindowOf *search = reinterpret_cast<CWindowOf *>(parameter);
    DWORD owner = 0;
    wchar_t name[64];
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process_id && GetClassNameW(window, name, 64) &&
        lstrcmpW(name, WINDOW_CLASS) == 0)
        search->found = true;
    return !search->found;
}

bool HasWindow(HANDLE process)
{
    CWindowOf search = {GetProcessId(process), false};
    EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Which processes are ended, and how: the window-closing program's copy named as the
// product's file, started from the program folder or from a folder beside it. Exit code 0 is
// a close at WM_CLOSE; 1 a termination; none a process left running.
TEST(ProgramEndingTest, OnlyTheFoldersProgramsAskedFirstThenEnded)
{
    struct Case {
        const char *what;
        const wchar_t *started_in;  // relative to the test folder
        bool ignores_close;
        const wchar_t *window_class;
        const wchar_t *folder_asked;  // relative to the test folder; "~" for its short name
        int ended;
        long exit_code;  // -1: still running
    } cases[] = {
        {"asked, and it closes", L"Eye Care", false, WINDOW_CLASS, L"Eye Care", 1, 0},
        {"asked, and it stays: ended", L"Eye Care", true, WINDOW_CLASS, L"Eye Care", 1, 1},
        {"not asked: ended at once", L"Eye Care", false, L"", L"Eye Care", 1, 1},
        {"the folder by its short name", L"Eye Care", false, WINDOW_CLASS, L"~", 1, 0},
        {"a copy in another folder stays", L"Eye Care\\Other", false, WINDOW_CLASS, L"Eye Care", 0,
         -1},
    };
    wchar_t test_programs[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"ORVANE_TEST_BIN_DIR", test_programs, MAX_PATH);
    ASSERT_TRUE(length > 0 && length < MAX_PATH);
    std::wstring fixture = std::wstring(test_programs) + L"\\closing_window_program.exe";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CSetupTestFolder root(L"Program Ending Test");
        root.Make(L"Eye Care");
        root.Make(L"Eye Care\\Other");
        std::wstring program = root.Path() + L"\\" + c.started_in + L"\\OrvaneViridel.exe";
        ASSERT_TRUE(CopyFileW(fixture.c_str(), program.c_str(), FALSE));
        CLaunchedProgram launched;
        ASSERT_TRUE(launched.Start(program, std::wstring(WINDOW_CLASS) +
                                                (c.ignores_close ? L" ignore" : L"")));
        ASSERT_TRUE(WaitUntil([&] { return HasWindow(launched.Process()); }));
        std::wstring folder = root.Path() + L"\\Eye Care";
        if (std::wstring(c.folder_asked) == L"~")
            folder = ShortPath(folder);
        ASSERT_FALSE(folder.empty());

        const CEndedPrograms ended =
            EndProgramsOf(folder, L"OrvaneViridel.exe", c.window_class, 500);
        EXPECT_EQ(ended.in_this_session, c.ended);
        EXPECT_EQ(ended.in_other_sessions, 0);
        DWORD code = 0;
        if (c.exit_code < 0) {
            EXPECT_TRUE(launched.IsRunning());
        } else {
            ASSERT_TRUE(launched.WaitForExit(5000, &code));
            EXPECT_EQ(static_cast<long>(code), c.exit_code);
        }
    }
}

// The process the session seam places in another session; every other one is in ours.
DWORD g_other_session_process = 0;

BOOL WINAPI SessionWithOneElsewhere(DWORD process_id, DWORD *session)
{
    *session = process_id == g_other_session_process ? 2 : 1;
    return TRUE;
}

// Wine runs every process in one session, so the seam puts one of them in another: there no
// window of ours reaches it, and it is ended at once, even with a window that would close at
// WM_CLOSE, and counted apart from this session's (which the setup starts again).
TEST(ProgramEndingTest, AnotherSessionsProgramIsEndedAtOnceAndCountedApart)
{
    struct Case {
        const char *what;
        bool elsewhere;  // the program runs in another session
        int in_this_session, in_other_sessions;
        long exit_code;
    } cases[] = {
        {"this session: asked, and it closes", false, 1, 0, 0},
        {"another session: ended without a message", true, 0, 1, 1},
    };
    wchar_t test_programs[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"ORVANE_TEST_BIN_DIR", test_programs, MAX_PATH);
    ASSERT_TRUE(length > 0 && length < MAX_PATH);
    const std::wstring fixture = std::wstring(test_programs) + L"\\closing_window_program.exe";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CSetupTestFolder root(L"Program Ending Test");
        root.Make(L"Eye Care");
        const std::wstring program = root.Path() + L"\\Eye Care\\OrvaneViridel.exe";
        ASSERT_TRUE(CopyFileW(fixture.c_str(), program.c_str(), FALSE));
        CLaunchedProgram launched;
        ASSERT_TRUE(launched.Start(program, WINDOW_CLASS));
        ASSERT_TRUE(WaitUntil([&] { return HasWindow(launched.Process()); }));
        g_other_session_process = c.elsewhere ? GetProcessId(launched.Process()) : 0;
        g_pfnSessionOfProcess = SessionWithOneElsewhere;

        const CEndedPrograms ended =
            EndProgramsOf(root.Path() + L"\\Eye Care", L"OrvaneViridel.exe", WINDOW_CLASS, 500);
        g_pfnSessionOfProcess = ProcessIdToSessionId;

        EXPECT_EQ(ended.in_this_session, c.in_this_session);
        EXPECT_EQ(ended.in_other_sessions, c.in_other_sessions);
        DWORD code = 0;
        ASSERT_TRUE(launched.WaitForExit(5000, &code));
        EXPECT_EQ(static_cast<long>(code), c.exit_code);
    }
}

}  // namespace
