#include "tests/fixtures/settings_file.h"
#include "tests/vigil/fake_rest_environment.h"
#include "vigil/rest_scheduler.h"
#include "vigil/thread_base.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <new>
#include <vector>

namespace {

// A thread body that returns a chosen code and reports its own destruction.
class CReturningThread : public CThreadBase {
public:
    CReturningThread(int result, bool *destroyed) : m_result(result), m_destroyed(destroyed) {}
    ~CReturningThread() override { *m_destroyed = true; }
    int Run() override
    {
        int result = m_result;
        if (result == kReleasedItself)
            delete this;  // nothing of the object is touched below
        return result;
    }

private:
    int m_result;
    bool *m_destroyed;
};

// Freed memory usually stays readable and writable, so touching an object after it deleted
// itself goes unseen. A CGuardedThread lives alone in pages of its own, and deleting it
// makes them inaccessible instead of freeing them; the first touch afterwards raises an
// access violation, which the handler below records and then lets through.
class CGuardedThread : public CReturningThread {
public:
    using CReturningThread::CReturningThread;

    static void *operator new(size_t size)
    {
        void *pages = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (!pages)
            throw std::bad_alloc();
        s_size = size;
        return pages;
    }
    static void operator delete(void *pages)
    {
        DWORD previous = 0;
        VirtualProtect(pages, s_size, PAGE_NOACCESS, &previous);
        s_dead = static_cast<BYTE *>(pages);
    }

    // Arms the guard for one object; Touched() then tells whether its pages were used after
    // its deletion. The pages are released when the guard goes.
    class CGuard {
    public:
        CGuard() { m_handler = AddVectoredExceptionHandler(1, OnException); }
        ~CGuard()
        {
            RemoveVectoredExceptionHandler(m_handler);
            if (s_dead)
                VirtualFree(s_dead, 0, MEM_RELEASE);
            s_dead = nullptr;
            s_touched = false;
        }
        bool Touched() const { return s_touched; }

    private:
        void *m_handler;
    };

private:
    static LONG CALLBACK OnException(EXCEPTION_POINTERS *info)
    {
        const EXCEPTION_RECORD *record = info->ExceptionRecord;
        if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || !s_dead)
            return EXCEPTION_CONTINUE_SEARCH;
        const BYTE *at = reinterpret_cast<const BYTE *>(record->ExceptionInformation[1]);
        if (at < s_dead || at >= s_dead + s_size)
            return EXCEPTION_CONTINUE_SEARCH;
        s_touched = true;
        DWORD previous = 0;
        VirtualProtect(s_dead, s_size, PAGE_READWRITE, &previous);
        return EXCEPTION_CONTINUE_EXECUTION;
    }

    static inline size_t s_size = 0;
    static inline BYTE *s_dead = nullptr;
    static inline volatile bool s_touched = false;
};

DWORD StartAndWait(CThreadBase *thread)
{
    HANDLE own = nullptr;
    EXPECT_EQ(thread->Start(0, 0, nullptr, &own), 0);
    EXPECT_NE(own, nullptr);
    EXPECT_EQ(WaitForSingleObject(own, 5000), WAIT_OBJECT_0);
    DWORD code = 12345;
    GetExitCodeThread(own, &code);
    CloseHandle(own);
    return code;
}

TEST(ThreadBase, OrdinaryResultBecomesTheExitCodeAndReleasesTheHandle)
{
    bool destroyed = false;
    CReturningThread thread(5, &destroyed);
    EXPECT_EQ(StartAndWait(&thread), 5u);
    EXPECT_EQ(thread.ThreadHandle(), nullptr);
    EXPECT_EQ(thread.ThreadId(), 0u);
    EXPECT_FALSE(destroyed);
}

TEST(ThreadBase, ResultNinetyNineExitsWithZeroAndLeavesTheObjectAlone)
{
    CGuardedThread::CGuard guard;
    bool destroyed = false;
    EXPECT_EQ(StartAndWait(new CGuardedThread(99, &destroyed)), 0u);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(guard.Touched()) << "the thread entry touched the object after it deleted itself";
}

TEST(ThreadBase, GuardSeesATouchAfterDeletion)
{
    // The guard of the test above, shown to catch what it is there to catch.
    CGuardedThread::CGuard guard;
    bool destroyed = false;
    CGuardedThread *thread = new CGuardedThread(0, &destroyed);
    delete thread;
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(guard.Touched());
    const BYTE firstByte = *reinterpret_cast<volatile const BYTE *>(thread);
    (void)firstByte;
    EXPECT_TRUE(guard.Touched());
}

TEST(ThreadBase, SecondStartWhileAThreadIsHeldIsRefused)
{
    bool destroyed = false;
    CReturningThread thread(0, &destroyed);
    HANDLE own = nullptr;
    ASSERT_EQ(thread.Start(CREATE_SUSPENDED, 0, nullptr, &own), 0);
    EXPECT_NE(thread.ThreadId(), 0u);
    EXPECT_EQ(thread.Start(0, 0, nullptr), -1);
    ResumeThread(own);
    EXPECT_EQ(WaitForSingleObject(own, 5000), WAIT_OBJECT_0);
    CloseHandle(own);
}

// Pages of this thread's stack in the working set, from its reservation's base up to `end`.
size_t ResidentStackPages(ULONG_PTR end)
{
    MEMORY_BASIC_INFORMATION stack = {};
    VirtualQuery(reinterpret_cast<void *>(end), &stack, sizeof stack);
    std::vector<PSAPI_WORKING_SET_EX_INFORMATION> pages;
    for (ULONG_PTR page = reinterpret_cast<ULONG_PTR>(stack.AllocationBase); page + 4096 <= end;
         page += 4096) {
        PSAPI_WORKING_SET_EX_INFORMATION info = {};
        info.VirtualAddress = reinterpret_cast<void *>(page);
        pages.push_back(info);
    }
    if (pages.empty() || !QueryWorkingSetEx(GetCurrentProcess(), pages.data(),
                                            static_cast<DWORD>(pages.size() * sizeof pages[0])))
        return static_cast<size_t>(-1);
    size_t resident = 0;
    for (const PSAPI_WORKING_SET_EX_INFORMATION &page : pages)
        resident += page.VirtualAttributes.Valid;
    return resident;
}

// Writes `depth` frames of 4 KB each down the stack and checks each on the way back up.
__attribute__((noinline)) bool StackHoldsWhatIsWritten(int depth)
{
    volatile BYTE frame[4096];
    for (size_t i = 0; i < sizeof frame; i += 512)
        frame[i] = static_cast<BYTE>(depth + i / 512);
    bool below = depth == 0 || StackHoldsWhatIsWritten(depth - 1);
    for (size_t i = 0; i < sizeof frame; i += 512)
        below = below && frame[i] == static_cast<BYTE>(depth + i / 512);
    return below;
}

// What the stack of a started thread holds below its body's frame, at the body's start and
// again after the body used half a megabyte of it and gave it back.
class CStackWatchingThread : public CThreadBase {
public:
    int Run() override
    {
        volatile BYTE mark[256];
        for (size_t i = 0; i < sizeof mark; ++i)
            mark[i] = static_cast<BYTE>(i);
        // Below the part kept under the releasing call, and the room of the query itself.
        const ULONG_PTR below = reinterpret_cast<ULONG_PTR>(&mark[0]) - 64 * 1024;
        residentAtStart = ResidentStackPages(below);
        grewAgain = StackHoldsWhatIsWritten(128);
        residentAfterUse = ResidentStackPages(below);
        ReleaseUnusedStack();
        residentAfterRelease = ResidentStackPages(below);
        markKept = true;
        for (size_t i = 0; i < sizeof mark; ++i)
            markKept = markKept && mark[i] == static_cast<BYTE>(i);
        return 0;
    }

    size_t residentAtStart = 0, residentAfterUse = 0, residentAfterRelease = 0;
    bool grewAgain = false, markKept = false;
};

TEST(ThreadBase, AThreadHoldsNoStackPagesBelowItsBodyAndGrowsIntoThemAgain)
{
    // Under Wine a thread starts with about 1 MB under the top of its stack written; a
    // daemon's thread would hold it while it waits for hours.
    CStackWatchingThread thread;
    EXPECT_EQ(StartAndWait(&thread), 0u);
    EXPECT_EQ(thread.residentAtStart, 0u);
    EXPECT_TRUE(thread.grewAgain);
    EXPECT_GE(thread.residentAfterUse, 64u) << "the working-set query sees no stack page";
    EXPECT_EQ(thread.residentAfterRelease, 0u);
    EXPECT_TRUE(thread.markKept) << "the release reached the caller's frame";
}

using ViridelThread = SettingsFileTest;

TEST_F(ViridelThread, WorkerEndingOnItsOwnExitsTheThreadWithZero)
{
    WriteSetting(L"run", L"true");
    WriteSetting(L"interval", L"1");
    WriteSetting(L"resttime", L"5");
    CFakeRestEnvironment env;
    env.atStep[3] = [] { WriteSetting(L"run", L"false"); };
    EXPECT_EQ(StartAndWait(new CViridel(env)), 0u);
    EXPECT_EQ(env.steps, 3);
}

}  // namespace
