#include "tests/fixtures/settings_file.h"
#include "tests/vigil/fake_rest_environment.h"
#include "vigil/rest_scheduler.h"
#include "vigil/thread_base.h"

#include <gtest/gtest.h>

#include <new>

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
