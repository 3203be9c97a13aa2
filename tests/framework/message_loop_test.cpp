// The message loop and the module object that knows each thread's loop.
#include "framework/app_module.h"
#include "framework/message_loop.h"
#include "framework/window_impl.h"
#include "tests/framework/message_log.h"

#include <thread>

namespace {

// Limits the log to what the tests post and the WM_CHAR made from it; anything else the system
// queues would break the exact sequence.
bool IsWatched(UINT msg)
{
    return (msg >= WM_APP && msg <= WM_APP + 10) || msg == WM_KEYDOWN || msg == WM_CHAR;
}

class CLoopWnd : public CWindowImpl<CLoopWnd, CWindow, CWinTraits<WS_POPUP, 0>> {
public:
    DECLARE_WND_CLASS(L"FwLoopWnd")

    BEGIN_MSG_MAP(CLoopWnd)
        MESSAGE_RANGE_HANDLER(1, 0xFFFF, OnMessage)
    END_MSG_MAP()

private:
    LRESULT OnMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL &bHandled)
    {
        if (IsWatched(uMsg))
            g_log.Add("wnd", uMsg, wParam);
        // Watching must not change the outcome, so default processing still follows.
        bHandled = FALSE;
        return 0;
    }
};

class CLoggingFilter : public CMessageFilter {
public:
    CLoggingFilter(const char *name, UINT swallows) : m_name(name), m_uSwallows(swallows) {}

    BOOL PreTranslateMessage(MSG *pMsg) override
    {
        // Logged before the decision, so a swallowed message still leaves this filter's row.
        if (IsWatched(pMsg->message))
            g_log.Add(m_name, pMsg->message, pMsg->wParam);
        // TRUE takes the message out of the loop: neither the filters still to be asked nor the
        // window gets it.
        return pMsg->message == m_uSwallows;
    }

private:
    const char *m_name;
    UINT m_uSwallows;
};

TEST(MessageLoop, RunFiltersTranslatesAndDispatchesUntilQuit)
{
    CAppModule module;
    ASSERT_EQ(module.Init(ModuleInstance()), S_OK);
    CMessageLoop loop;
    // Ties the loop to the calling thread, which is how GetMessageLoop() finds it below.
    ASSERT_TRUE(module.AddMessageLoop(&loop));
    // Filters are asked in reverse order of adding. The one added first swallows WM_APP + 2, so
    // the other still logs it but the window doesn't.
    CLoggingFilter first("first filter", WM_APP + 2), last("last filter", 0);
    loop.AddMessageFilter(&first);
    loop.AddMessageFilter(&last);
    CLoopWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr));
    // Empties the queue of whatever creation posted, so the loop starts with just the messages
    // below.
    PumpMessages();

    g_log.Clear();
    wnd.PostMessage(WM_APP + 1);
    wnd.PostMessage(WM_APP + 2);
    // Scan code 0x1E with repeat count 1: the A key.
    wnd.PostMessage(WM_KEYDOWN, 'A', 0x001E0001);
    ::PostQuitMessage(7);
    // WM_QUIT comes out of the queue after the posted messages, the WM_CHAR made by
    // TranslateMessage included, so the loop handles them before it returns the quit code 7.
    EXPECT_EQ(module.GetMessageLoop()->Run(), 7);
    EXPECT_TRUE(MatchesSequence(g_log,
                                {{"last filter", WM_APP + 1},
                                 {"first filter", WM_APP + 1},
                                 {"wnd", WM_APP + 1},
                                 {"last filter", WM_APP + 2},
                                 {"first filter", WM_APP + 2},
                                 {"last filter", WM_KEYDOWN},
                                 {"first filter", WM_KEYDOWN},
                                 {"wnd", WM_KEYDOWN},
                                 {"last filter", WM_CHAR, 'a', kWParam},
                                 {"first filter", WM_CHAR, 'a', kWParam},
                                 {"wnd", WM_CHAR, 'a', kWParam}},
                                "posted messages, then quit"));

    EXPECT_TRUE(loop.RemoveMessageFilter(&first));
    // The first call already took the filter out, so there is nothing left to remove.
    EXPECT_FALSE(loop.RemoveMessageFilter(&first));
    wnd.DestroyWindow();
    EXPECT_TRUE(module.RemoveMessageLoop());
    module.Term();
}

TEST(MessageLoop, ModuleKeepsOneLoopPerThread)
{
    // The loops here are registered and looked up but not run.
    CAppModule module;
    module.Init(ModuleInstance());
    CMessageLoop mine, another, theirs;
    EXPECT_EQ(module.GetMessageLoop(), nullptr);
    EXPECT_TRUE(module.AddMessageLoop(&mine));
    EXPECT_FALSE(module.AddMessageLoop(&another));
    EXPECT_EQ(module.GetMessageLoop(), &mine);

    DWORD theirThread = 0;
    // Starts as a non-null pointer, so the null expected later must come from the other thread's
    // lookup.
    CMessageLoop *seenThere = &mine;
    BOOL addedThere = FALSE;
    // Joined at once: the locals it writes are then settled and can be read here without a lock.
    std::thread([&] {
        theirThread = ::GetCurrentThreadId();
        seenThere = module.GetMessageLoop();
        addedThere = module.AddMessageLoop(&theirs);
    }).join();
    EXPECT_EQ(seenThere, nullptr);
    EXPECT_TRUE(addedThere);
    EXPECT_EQ(module.GetMessageLoop(theirThread), &theirs);
    EXPECT_EQ(module.GetMessageLoop(), &mine);

    EXPECT_TRUE(module.RemoveMessageLoop());
    EXPECT_FALSE(module.RemoveMessageLoop());
    EXPECT_EQ(module.GetMessageLoop(), nullptr);
    // Entries are keyed by thread id, so removing this thread's loop leaves the other one, even
    // though its thread has ended. It stays until Term.
    EXPECT_EQ(module.GetMessageLoop(theirThread), &theirs);
    module.Term();
    EXPECT_EQ(module.GetMessageLoop(theirThread), nullptr);
}

}  // namespace
