#include "tests/fixtures/settings_file.h"
#include "tests/vigil/fake_rest_environment.h"
#include "vigil/thread_base.h"
#include "vigil/viridel.h"

#include <gtest/gtest.h>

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
    bool destroyed = false;
    EXPECT_EQ(StartAndWait(new CReturningThread(99, &destroyed)), 0u);
    EXPECT_TRUE(destroyed);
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

} // namespace
