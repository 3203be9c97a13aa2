// The real OrvaneVigil.exe started as a process, as the eye-care program and the log-on
// entry start it, and as the system's per-user set-up runs it at a user's first log-on.
#include "settings/settings_store.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/settings_file.h"
#include "tests/fixtures/wait_until.h"
#include "tests/fixtures/window_creation_watch.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class DaemonProcess : public SettingsFileTest {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        m_exe = ProductBinDir() + L"\\OrvaneVigil.exe";
        ASSERT_NE(GetFileAttributesW(m_exe.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    void ReminderOn()
    {
        ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
        ASSERT_EQ(WriteSetting(L"interval", L"1"), 0);
        ASSERT_EQ(WriteSetting(L"resttime", L"5"), 0);
    }
    std::wstring m_exe;
};

// A copy started like this ends by itself at once; Wine can take seconds to start a process
// on a loaded machine.
const DWORD kAtOnce = WAIT_DEADLINE_MS;
// A daemon with the marker polls the switch once a second.
const DWORD kAfterTheSwitch = 10000;

TEST_F(DaemonProcess, WithoutTheMarkerItEndsAtOnceWithZero)
{
    ReminderOn();
    for (const wchar_t *arguments : {L"", L"-other", L"-Orvane-Viridel", L"orvane viridel"}) {
        CLaunchedProgram vigil;
        ASSERT_TRUE(vigil.Start(m_exe, arguments));
        DWORD code = 99;
        EXPECT_TRUE(vigil.WaitForExit(kAtOnce, &code))
            << "arguments: " << testing::PrintToString(std::wstring(arguments));
        EXPECT_EQ(code, 0u);
    }
}

TEST_F(DaemonProcess, MarkerInTheProgramPathAloneDoesNotCount)
{
    ReminderOn();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"orvaneviridel";
    std::wstring copy = folder + L"\\OrvaneVigil.exe";
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(m_exe.c_str(), copy.c_str(), FALSE));
    {
        CLaunchedProgram vigil;
        ASSERT_TRUE(vigil.Start(copy, L""));
        DWORD code = 99;
        EXPECT_TRUE(vigil.WaitForExit(kAtOnce, &code));
        EXPECT_EQ(code, 0u);
    }
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST_F(DaemonProcess, WithTheMarkerItRunsUntilTheSwitchIsOff)
{
    for (const wchar_t *arguments :
         {L"-OrvaneViridel", L"-orvaneviridel", L"x ORVANEVIRIDEL y", L"--by=oRvAnEvIrIdEl!"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(arguments)));
        ReminderOn();
        CLaunchedProgram vigil;
        ASSERT_TRUE(vigil.Start(m_exe, arguments));
        EXPECT_TRUE(StartsAndStaysUp(vigil.Process(), VIGIL_SINGLE_MUTEX, 2500))
            << "the daemon ended while the reminder was on";
        ASSERT_EQ(WriteSetting(L"run", L"false"), 0);
        // One step is a second; the switch is polled at every step.
        DWORD code = 99;
        EXPECT_TRUE(vigil.WaitForExit(kAfterTheSwitch, &code));
        EXPECT_EQ(code, 0u);
    }
}

TEST_F(DaemonProcess, SecondCopyEndsAtOnceWhileTheFirstRuns)
{
    ReminderOn();
    CLaunchedProgram first;
    ASSERT_TRUE(first.Start(m_exe, L"-OrvaneViridel"));
    ASSERT_TRUE(StartsAndStaysUp(first.Process(), VIGIL_SINGLE_MUTEX));

    CLaunchedProgram second;
    ASSERT_TRUE(second.Start(m_exe, L"-OrvaneViridel"));
    DWORD code = 99;
    EXPECT_TRUE(second.WaitForExit(kAtOnce, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(first.IsRunning());

    WriteSetting(L"run", L"false");
    EXPECT_TRUE(first.WaitForExit(kAfterTheSwitch));
}

// The priorities of the process's threads, read through the Toolhelp thread list.
std::vector<int> ThreadPriorities(DWORD processId)
{
    std::vector<int> priorities;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {sizeof entry};
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != processId)
            continue;
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        if (thread) {
            priorities.push_back(GetThreadPriority(thread));
            CloseHandle(thread);
        }
    }
    CloseHandle(snapshot);
    return priorities;
}

TEST_F(DaemonProcess, WorkerRunsAtIdlePriority)
{
    ReminderOn();
    CLaunchedProgram vigil;
    ASSERT_TRUE(vigil.Start(m_exe, L"-OrvaneViridel"));
    ASSERT_TRUE(StartsAndStaysUp(vigil.Process(), VIGIL_SINGLE_MUTEX));
    std::vector<int> priorities;
    EXPECT_TRUE(WaitUntil([&] {
        priorities = ThreadPriorities(GetProcessId(vigil.Process()));
        return std::find(priorities.begin(), priorities.end(), THREAD_PRIORITY_IDLE) !=
               priorities.end();
    })) << testing::PrintToString(priorities);
    WriteSetting(L"run", L"false");
    EXPECT_TRUE(vigil.WaitForExit(kAfterTheSwitch));
}

// An entry that cannot have a handle of its own to wait on the worker, as in a process out of
// handles: DuplicateHandle fails, through the test build's seam, since no test can use up a
// real process's handles in time. The worker must run all the same, at idle priority, and the
// process end with it when the switch goes off.
TEST_F(DaemonProcess, WithoutAHandleToWaitOnTheWorkerRunsUntilTheSwitchIsOffThroughASeam)
{
    ReminderOn();
    SetEnvironmentVariableW(L"ORVANE_VIGIL_DUPLICATE_HANDLE_FAILS", L"1");
    CLaunchedProgram vigil;
    const bool started = vigil.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel");
    SetEnvironmentVariableW(L"ORVANE_VIGIL_DUPLICATE_HANDLE_FAILS", nullptr);
    ASSERT_TRUE(started);
    EXPECT_TRUE(StartsAndStaysUp(vigil.Process(), VIGIL_SINGLE_MUTEX, 2500))
        << "the worker was taken down with the entry";
    std::vector<int> priorities;
    EXPECT_TRUE(WaitUntil([&] {
        priorities = ThreadPriorities(GetProcessId(vigil.Process()));
        return std::find(priorities.begin(), priorities.end(), THREAD_PRIORITY_IDLE) !=
               priorities.end();
    })) << testing::PrintToString(priorities);
    ASSERT_EQ(WriteSetting(L"run", L"false"), 0);
    DWORD code = 99;
    EXPECT_TRUE(vigil.WaitForExit(kAfterTheSwitch, &code));
    EXPECT_EQ(code, 0u);
}

TEST_F(DaemonProcess, SwitchOffAtStartEndsTheWorkerAndTheProcess)
{
    ASSERT_EQ(WriteSetting(L"run", L"false"), 0);
    CLaunchedProgram vigil;
    ASSERT_TRUE(vigil.Start(m_exe, L"-OrvaneViridel"));
    DWORD code = 99;
    EXPECT_TRUE(vigil.WaitForExit(kAtOnce, &code));
    EXPECT_EQ(code, 0u);
}

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The user's log-on entry of the reminder: its type and text, type 0 when there is none.
struct LogOnEntry {
    DWORD type;
    std::wstring text;
};

LogOnEntry ReadLogOnEntry()
{
    wchar_t text[512] = {};
    DWORD type = 0, bytes = sizeof text - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"OrvaneVigil", RRF_RT_ANY | RRF_NOEXPAND, &type,
                     text, &bytes) != ERROR_SUCCESS)
        return {0, L""};
    return {type, text};
}

void WriteLogOnEntry(const LogOnEntry &entry)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    if (entry.type == 0)
        RegDeleteValueW(key, L"OrvaneVigil");
    else
        RegSetValueExW(key, L"OrvaneVigil", 0, entry.type,
                       reinterpret_cast<const BYTE *>(entry.text.c_str()),
                       static_cast<DWORD>((entry.text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// Runs "OrvaneVigil.exe logon" as the per-user set-up does; true when it ended at once with 0
// and created no window on its way.
testing::AssertionResult RunsTheLogOnCommand(const std::wstring &exe)
{
    CWindowCreationWatch windows;
    CLaunchedProgram logon;
    if (!logon.Start(exe, L"logon"))
        return testing::AssertionFailure() << "not started";
    DWORD code = 99;
    if (!logon.WaitForExit(kAtOnce, &code))
        return testing::AssertionFailure() << "still running";
    PumpMessagesFor(200);  // the creation events of its run, should there be any
    if (code != 0)
        return testing::AssertionFailure() << "exit code " << code;
    if (windows.CreatedBy(logon.MainThreadId()) != 0)
        return testing::AssertionFailure() << "it created a window";
    return testing::AssertionSuccess();
}

// While a daemon runs (the command takes no single-instance lock), a plain-text entry comes
// to name this daemon; a missing one stays missing, one of another type stays as it is.
TEST_F(DaemonProcess, LogOnCommandPointsTheUsersEntryHereWithoutAWindowWhileACopyRuns)
{
    ReminderOn();
    CLaunchedProgram running;
    ASSERT_TRUE(running.Start(m_exe, L"-OrvaneViridel"));
    ASSERT_TRUE(StartsAndStaysUp(running.Process(), VIGIL_SINGLE_MUTEX));
    const std::wstring here = L"\"" + m_exe + L"\" -orvaneviridel";
    const std::wstring elsewhere = L"\"C:\\Gone\\OrvaneVigil.exe\" -orvaneviridel";
    const struct Case {
        LogOnEntry before, after;
    } cases[] = {
        {{REG_SZ, elsewhere}, {REG_SZ, here}},
        {{REG_SZ, L""}, {REG_SZ, here}},
        {{0, L""}, {0, L""}},
        {{REG_EXPAND_SZ, elsewhere}, {REG_EXPAND_SZ, elsewhere}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
        WriteLogOnEntry(c.before);
        EXPECT_TRUE(RunsTheLogOnCommand(m_exe));
        const LogOnEntry after = ReadLogOnEntry();
        EXPECT_EQ(after.type, c.after.type);
        EXPECT_EQ(after.text, c.after.text);
    }
    EXPECT_TRUE(running.IsRunning());
    WriteLogOnEntry({0, L""});
    WriteSetting(L"run", L"false");
    EXPECT_TRUE(running.WaitForExit(kAfterTheSwitch));
}

TEST_F(DaemonProcess, LogOnCommandMakesAMissingSettingsFolder)
{
    ASSERT_TRUE(RemoveDirectoryW(m_folder.c_str()));
    EXPECT_TRUE(RunsTheLogOnCommand(m_exe));
    const DWORD attributes = GetFileAttributesW(m_folder.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    CreateDirectoryW(m_folder.c_str(), nullptr);  // for the tests after this one
    EXPECT_TRUE(RunsTheLogOnCommand(m_exe)) << "with the folder there";
}

}  // namespace
