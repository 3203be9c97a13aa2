// The real OrvaneVigil.exe started as a process, as the eye-care program and the log-on
// entry start it.
#include "settings/settings_store.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/settings_file.h"
#include "tests/fixtures/wait_until.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <algorithm>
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

}  // namespace
