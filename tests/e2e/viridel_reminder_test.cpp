// The rest-reminder switch end to end: real clicks on the real OrvaneViridel.exe start and
// stop the real daemon beside it, seen in the process list, the settings file and the
// per-user log-on entry. A daemon file that fails its check ends the program with the
// damaged-file message and the download page, and leaves the reminder off, so the next start
// shows the window.
#include "settings/settings_store.h"
#include "tests/fixtures/browser_recorder.h"
#include "tests/fixtures/main_window_reference.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/viridel_program.h"
#include "viridel/build_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const POINT kReminderSwitch = {400 + 39, 45 + 11};
const POINT kColourSwitch = {136 + 39, 45 + 11};
const wchar_t kDaemon[] = L"OrvaneVigil.exe";

std::wstring Lower(std::wstring text)
{
    CharLowerW(&text[0]);
    return text;
}

// The one daemon of the session, or 0 when none or several run.
DWORD OnlyDaemon()
{
    const std::vector<DWORD> daemons = ProcessesNamed(kDaemon);
    return daemons.size() == 1 ? daemons[0] : 0;
}

// A daemon started without the marker ends at once; one that still runs a moment after it
// got past its start (its single-instance mutex is there) was given the marker and counts
// steps, and is the only one.
::testing::AssertionResult DaemonStaysUp(DWORD processId)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process)
        return ::testing::AssertionFailure() << "no process " << processId;
    ::testing::AssertionResult up = StartsAndStaysUp(process, VIGIL_SINGLE_MUTEX);
    CloseHandle(process);
    if (!up)
        return up;
    const std::vector<DWORD> daemons = ProcessesNamed(kDaemon);
    if (daemons.size() != 1 || daemons[0] != processId)
        return ::testing::AssertionFailure() << daemons.size() << " daemons run";
    return ::testing::AssertionSuccess();
}

// Waits for exactly one daemon other than `except` and returns it, or 0.
DWORD NewOnlyDaemon(DWORD except = 0)
{
    DWORD found = 0;
    WaitUntil([&] {
        found = OnlyDaemon();
        return found != 0 && found != except;
    });
    return found != except ? found : 0;
}

std::wstring AutorunFor(const std::wstring &folder)
{
    return L"\"" + folder + L"\\OrvaneVigil.exe\" -orvaneviridel";
}

using ViridelReminder = MainWindowTest;

TEST_F(ViridelReminder, SwitchingOnStartsTheDaemonAndSwitchingOffLetsItEnd)
{
    CLaunchedProgram program;
    HWND window = StartProgram(program);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ProcessesNamed(kDaemon).empty());

    ClickClient(window, kReminderSwitch.x, kReminderSwitch.y);
    EXPECT_TRUE(Becomes([] { return Setting(L"run"); }, L"true"));
    EXPECT_TRUE(Becomes([] { return Setting(L"interval"); }, L"2"));
    EXPECT_TRUE(Becomes([] { return Setting(L"resttime"); }, L"5"));
    const DWORD daemon = NewOnlyDaemon();
    ASSERT_NE(daemon, 0u) << "exactly one daemon";
    EXPECT_EQ(Lower(ProcessImagePath(daemon)), Lower(ProductBinDir() + L"\\OrvaneVigil.exe"));
    EXPECT_TRUE(DaemonStaysUp(daemon)) << "started with the marker";
    EXPECT_TRUE(Becomes(AutorunValue, AutorunFor(ProductBinDir())));
    EXPECT_TRUE(Eventually([&] { return Shows(window, {false, true, 2, 5}); }));

    ClickClient(window, kReminderSwitch.x, kReminderSwitch.y);
    EXPECT_TRUE(Becomes([] { return Setting(L"run"); }, L"false"));
    EXPECT_TRUE(Becomes(AutorunValue, L"(none)"));
    EXPECT_TRUE(WaitUntil([] { return ProcessesNamed(kDaemon).empty(); }))
        << "the daemon ends by itself";
    EXPECT_TRUE(Eventually([&] { return Shows(window, {false, false, 2, 5}); }));
}

TEST_F(ViridelReminder, SwitchingOnReplacesARunningDaemonWithOneFreshOne)
{
    // The daemon runs only with timing values in range.
    ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
    ASSERT_EQ(WriteSetting(L"interval", L"2"), 0);
    ASSERT_EQ(WriteSetting(L"resttime", L"5"), 0);
    CLaunchedProgram old;
    ASSERT_TRUE(old.Start(ProductBinDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
    ASSERT_TRUE(DaemonStaysUp(GetProcessId(old.Process())));
    ASSERT_EQ(WriteSetting(L"run", L"false"), 0);  // the window opens with the switch off

    CLaunchedProgram program;
    HWND window = StartProgram(program);
    ASSERT_NE(window, nullptr);
    ClickClient(window, kReminderSwitch.x, kReminderSwitch.y);
    const DWORD fresh = NewOnlyDaemon(GetProcessId(old.Process()));
    ASSERT_NE(fresh, 0u);
    EXPECT_TRUE(old.WaitForExit(0)) << "the old daemon was ended before the new one started";
    EXPECT_TRUE(DaemonStaysUp(fresh)) << "the fresh daemon found no old lock";
}

TEST_F(ViridelReminder, OpeningTheProgramWithTheReminderOnBringsTheDaemonBack)
{
    ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
    ASSERT_EQ(WriteSetting(L"interval", L"3"), 0);
    ASSERT_EQ(WriteSetting(L"resttime", L"5"), 0);
    {
        CLaunchedProgram program;
        HWND window = StartProgram(program);
        ASSERT_NE(window, nullptr);
        const DWORD daemon = NewOnlyDaemon();
        ASSERT_NE(daemon, 0u);
        EXPECT_TRUE(DaemonStaysUp(daemon));
        EXPECT_TRUE(Becomes(AutorunValue, AutorunFor(ProductBinDir())));
        EXPECT_TRUE(Eventually([&] { return Shows(window, {false, true, 3, 5}); }));
        CloseProgram(program, window);
    }
    // With a daemon running, a new start launches none.
    const DWORD running = OnlyDaemon();
    ASSERT_NE(running, 0u);
    CLaunchedProgram program;
    HWND window = StartProgram(program);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(OnlyDaemon(), running);
}

TEST_F(ViridelReminder, ABadDaemonFileEndsTheProgramWithTheMessageAndTheDownloadPage)
{
    CBrowserRecorder browser;
    const struct {
        const char *what;
        bool replaced;  // by another good program; otherwise one byte of it is changed
        bool atStart;   // found by the first view of a switched-on reminder; otherwise by a click
    } cases[] = {
        {"a damaged daemon, found at start", false, true},
        {"a replaced daemon, found by the switch", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CScratchFolder folder(L"orvane-bad-daemon");
        ASSERT_TRUE(folder.CopyProductFile(L"OrvaneViridel.exe"));
        const std::wstring daemon = folder.Path() + L"\\OrvaneVigil.exe";
        if (c.replaced) {
            ASSERT_TRUE(CopyFileW((TestProgramsDir() + L"\\OrvaneVigil.exe").c_str(),
                                  daemon.c_str(), FALSE));
        } else {
            ASSERT_TRUE(folder.CopyProductFile(L"OrvaneVigil.exe"));
            HANDLE file = CreateFileW(daemon.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            SetFilePointer(file, GetFileSize(file, nullptr) / 2, nullptr, FILE_BEGIN);
            BYTE b = 0;
            DWORD n = 0;
            ReadFile(file, &b, 1, &n, nullptr);
            b ^= 0x5A;
            SetFilePointer(file, -1, nullptr, FILE_CURRENT);
            WriteFile(file, &b, 1, &n, nullptr);
            CloseHandle(file);
        }
        ASSERT_EQ(WriteSetting(L"run", c.atStart ? L"true" : L"false"), 0);
        // The entry an earlier switch-on left.
        const std::wstring entry = AutorunFor(folder.Path());
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, RUN_KEY, L"OrvaneVigil", REG_SZ, entry.c_str(),
                                  DWORD((entry.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);

        CLaunchedProgram program;
        ASSERT_TRUE(program.Start(folder.Path() + L"\\OrvaneViridel.exe", L""));
        const DWORD id = GetProcessId(program.Process());
        if (!c.atStart) {
            HWND window = nullptr;
            ASSERT_TRUE(WaitUntil(
                [&] { return (window = FindProcessWindow(id, VIRIDEL_CLASS)) != nullptr; }));
            PumpMessagesFor(200);
            ClickClient(window, kReminderSwitch.x, kReminderSwitch.y);
        }
        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (box = FindProcessWindow(id, L"#32770")) != nullptr; }));
        wchar_t title[64] = {}, text[128] = {};
        GetWindowTextW(box, title, 64);
        GetDlgItemTextW(box, 0xFFFF, text, 128);
        EXPECT_STREQ(title, L"OrvaneViridel");
        EXPECT_STREQ(text, L"文件损坏，请重新下载");
        EXPECT_TRUE(ProcessesNamed(kDaemon).empty()) << "nothing launched before the answer";
        // Recorded before the message: a program ended while it waits leaves the reminder
        // off too.
        EXPECT_EQ(Setting(L"run"), L"false");
        EXPECT_EQ(AutorunValue(), L"(none)");

        // A daemon started after the answer would show in the process list while the
        // program ends and after; it is looked for all along.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        bool daemonSeen = false;
        EXPECT_TRUE(WaitUntil([&] {
            daemonSeen = daemonSeen || !ProcessesNamed(kDaemon).empty();
            return !program.IsRunning();
        }));
        DWORD code = 99;
        EXPECT_TRUE(program.WaitForExit(0, &code));
        EXPECT_EQ(code, 0u);
        EXPECT_TRUE(WaitUntil([&] {
            daemonSeen = daemonSeen || !ProcessesNamed(kDaemon).empty();
            return !browser.Pages().empty();
        }));
        EXPECT_EQ(browser.Pages().back(), ORVANE_DOWNLOAD_URL);
        EXPECT_FALSE(daemonSeen) << "a daemon was started";
        EXPECT_EQ(AutorunValue(), L"(none)");

        // The file is still damaged; the next start shows the window with the reminder off,
        // and the colour switch works.
        const COLORREF before = USER_WINDOW_COLOUR;
        SetWindowColour(before);
        CLaunchedProgram next;
        HWND window = StartProgram(next, folder.Path() + L"\\OrvaneViridel.exe");
        ASSERT_NE(window, nullptr) << "the next start shows the window";
        EXPECT_TRUE(Eventually([&] { return Shows(window, {false, false, 2, 5}); }));
        ClickClient(window, kColourSwitch.x, kColourSwitch.y);
        EXPECT_TRUE(ColourModeSwitchedOn(before));
        EXPECT_TRUE(Eventually([&] { return Shows(window, {true, false, 2, 5}); }));
        ClickClient(window, kColourSwitch.x, kColourSwitch.y);
        EXPECT_TRUE(ColourModeSwitchedOff(before));
        CloseProgram(next, window);
        EXPECT_TRUE(ProcessesNamed(kDaemon).empty());
    }
}

TEST_F(ViridelReminder, AProgramFolderWithBlanksGivesALogOnEntryThatStartsTheDaemon)
{
    CScratchFolder folder(L"Orvane Eye Care (test)");
    ASSERT_TRUE(folder.CopyProductFile(L"OrvaneViridel.exe"));
    ASSERT_TRUE(folder.CopyProductFile(L"OrvaneVigil.exe"));
    {
        CLaunchedProgram program;
        HWND window = StartProgram(program, folder.Path() + L"\\OrvaneViridel.exe");
        ASSERT_NE(window, nullptr);
        ClickClient(window, kReminderSwitch.x, kReminderSwitch.y);
        ASSERT_TRUE(Becomes(AutorunValue, AutorunFor(folder.Path())));
        const DWORD daemon = NewOnlyDaemon();
        ASSERT_NE(daemon, 0u);
        EXPECT_EQ(Lower(ProcessImagePath(daemon)), Lower(folder.Path() + L"\\OrvaneVigil.exe"));
        CloseProgram(program, window);
    }
    // The next log-on: only the entry starts the daemon.
    EndProcessesNamed(kDaemon);
    std::wstring line = AutorunValue();
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(
        CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_TRUE(DaemonStaysUp(pi.dwProcessId)) << "the entry passes the marker";
}

const wchar_t kStartupList[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// The start-up list's mark of the entry, as Task Manager or Settings leave it.
void MarkInStartupList(BYTE first)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kStartupList, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const BYTE mark[12] = {first};
    RegSetValueExW(key, L"OrvaneVigil", 0, REG_BINARY, mark, sizeof mark);
    RegCloseKey(key);
}

// The mark's first byte, or -1 when there is none.
int StartupListMark()
{
    BYTE mark[12] = {};
    DWORD bytes = sizeof mark;
    if (RegGetValueW(HKEY_CURRENT_USER, kStartupList, L"OrvaneVigil", RRF_RT_REG_BINARY, nullptr,
                     mark, &bytes) != ERROR_SUCCESS)
        return -1;
    return mark[0];
}

// Disabled in the start-up list, the reminder still starts when switched on, and the user is
// told that Windows will not start it at log-on; the choice there stays the user's. Enabled
// there, nothing is said.
TEST_F(ViridelReminder, SwitchingOnWhileTheStartUpListDisablesTheEntryStartsTheDaemonAndSaysSo)
{
    const struct {
        const char *name;
        BYTE mark;
        bool told;
    } cases[] = {
        {"disabled in the start-up list", 3, true},
        {"enabled in the start-up list", 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MarkInStartupList(c.mark);
        ASSERT_EQ(WriteSetting(L"run", L"false"), 0);
        CLaunchedProgram program;
        HWND window = StartProgram(program);
        ASSERT_NE(window, nullptr);
        const DWORD id = GetProcessId(program.Process());
        ClickClient(window, kReminderSwitch.x, kReminderSwitch.y);
        EXPECT_NE(NewOnlyDaemon(), 0u) << "the daemon starts as always";
        EXPECT_TRUE(Becomes(AutorunValue, AutorunFor(ProductBinDir())));
        // The message comes after the daemon and the entry, in the switch's own command.
        HWND box = nullptr;
        const bool shown =
            WaitUntil([&] { return (box = FindProcessWindow(id, L"#32770")) != nullptr; },
                      c.told ? WAIT_DEADLINE_MS : 1000);
        EXPECT_EQ(shown, c.told);
        if (box) {
            wchar_t title[64] = {}, text[256] = {};
            GetWindowTextW(box, title, 64);
            GetDlgItemTextW(box, 0xFFFF, text, 256);
            EXPECT_STREQ(title, L"OrvaneViridel");
            EXPECT_NE(std::wstring(text).find(L"启动项中已被禁用"), std::wstring::npos);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
        EXPECT_EQ(StartupListMark(), c.mark) << "the user's choice there stays";
        EXPECT_TRUE(Eventually([&] { return Shows(window, {false, true, 2, 5}); }));
        CloseProgram(program, window);
        EndProcessesNamed(kDaemon);
    }
}

// The uninstall command removes the start-up list's mark of this user's entry.
TEST_F(ViridelReminder, TheUninstallCommandRemovesTheStartUpListMark)
{
    MarkInStartupList(3);
    CLaunchedProgram program;
    ASSERT_TRUE(program.Start(ProductBinDir() + L"\\OrvaneViridel.exe", L"uninstall"));
    DWORD code = 0;
    ASSERT_TRUE(program.WaitForExit(WAIT_DEADLINE_MS, &code));
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(StartupListMark(), -1);
}

}  // namespace
