// The runner of Unix programs that the tests share (xdotool, ln, rm): it waits for the
// program and reports its status, and it takes no handle from the process it runs in. Wine's
// answer for a Unix program names no process and no thread, but its thread handle is a
// stale stack value, often a live handle of the caller; closing it once broke the COM calls
// of a test that read another process's window as a screen reader does.
#include "tests/fixtures/unix_command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool IsOpen(HANDLE h)
{
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != FALSE;
}

// Fills the stack below the caller's frame with `value`, as earlier calls leave their
// handles there.
__attribute__((noinline)) void LeaveOnTheStack(HANDLE value)
{
    volatile HANDLE area[16384];
    for (volatile HANDLE &slot : area)
        slot = value;
}

// Both answers CreateProcess gives: Windows' (and Wine's for a Windows program), whose
// handles name what was started and are closed; Wine's for a Unix program, whose handles
// are stale values and stay as they were.
TEST(CloseStartedProcessHandles, ClosesTheStartedProgramsHandlesAndUnderWineForAUnixProgramNone)
{
    wchar_t line[] = L"cmd.exe /c exit 0";
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION windows = {};
    ASSERT_TRUE(CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                               nullptr, &si, &windows));
    WaitForSingleObject(windows.hProcess, 10000);
    CloseStartedProcessHandles(windows);
    EXPECT_FALSE(IsOpen(windows.hProcess)) << "the started process's handle was left open";
    EXPECT_FALSE(IsOpen(windows.hThread)) << "the started thread's handle was left open";

    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    ASSERT_TRUE(IsOpen(event) && IsOpen(thread));
    // What Wine filled in, measured: no process handle, stale stack values for the rest.
    const struct {
        const char *name;
        PROCESS_INFORMATION answer;
    } unix[] = {
        {"an event of the caller as the thread", {nullptr, event, 0x00fbf3e8, 0x00fbf370}},
        {"a thread of the caller, with a stale id", {nullptr, thread, 0, 0x00fbf370}},
        {"a thread of the caller as the process", {thread, nullptr, 0x00fbf3e8, 0}},
    };
    for (const auto &c : unix) {
        CloseStartedProcessHandles(c.answer);
        EXPECT_TRUE(IsOpen(event) && IsOpen(thread)) << c.name;
    }
    CloseHandle(thread);
    CloseHandle(event);
}

TEST(RunUnixProgram, WaitsForTheProgramReportsItsStatusAndLeavesTheCallersHandlesOpen)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(IsOpen(event));
    for (int run = 0; run < 4; ++run) {
        LeaveOnTheStack(event);
        EXPECT_TRUE(RunUnixProgram(L"true", L"", 10000));
        ASSERT_TRUE(IsOpen(event)) << "run " << run << " closed a handle of this process";
    }
    const DWORD start = GetTickCount();
    EXPECT_TRUE(RunUnixProgram(L"sleep", L"1", 10000));
    EXPECT_GE(GetTickCount() - start, 900u) << "returned before the program ended";
    const ::testing::AssertionResult failed = RunUnixProgram(L"false", L"", 10000);
    EXPECT_FALSE(failed);
    EXPECT_NE(std::string(failed.message()).find("exited with status 1"), std::string::npos)
        << failed.message();
    CloseHandle(event);
}

}  // namespace
