// Dispatch through a message map: the host-like base first, entries in order, the "handled"
// rule, command entries picked by id and code, default processing last.
#include "framework/window_impl.h"
#include "tests/framework/message_log.h"

namespace {

// Stands in for the Som host at the front of a window's map: it logs every message it sees
// and keeps the one it is told to keep, with result 77.
class CHostStandIn {
public:
    BOOL ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM, LRESULT &lResult)
    {
        g_log.Add("host", uMsg, wParam);
        // FALSE sends the message on to the entries after the CHAIN_MSG_MAP; lResult is left
        // untouched in that case.
        if (uMsg != m_uKeeps)
            return FALSE;
        lResult = 77;
        return TRUE;
    }

    UINT m_uKeeps = 0;
};

// Handlers log the message the window reports as current, so that a nested send shows
// whether it was restored afterwards.
class CDispatchWnd : public CWindowImpl<CDispatchWnd, CWindow, CWinTraits<WS_POPUP, 0>>,
                     public CHostStandIn {
public:
    // Built on the logging class, so a message the map doesn't keep ends in LoggingBaseProc and
    // shows up as a "default" row.
    DECLARE_WND_SUPERCLASS(L"FwDispatchWnd", kLoggingBaseClass)

    BEGIN_MSG_MAP(CDispatchWnd)
        CHAIN_MSG_MAP(CHostStandIn)
        MESSAGE_HANDLER(WM_APP + 1, OnKeeps)
        MESSAGE_HANDLER(WM_APP + 2, OnDeclines)
        MESSAGE_HANDLER(WM_APP + 2, OnKeeps)
        MESSAGE_HANDLER(WM_APP + 3, OnDeclines)
        MESSAGE_RANGE_HANDLER(WM_APP + 10, WM_APP + 12, OnKeeps)
        MESSAGE_HANDLER(WM_APP + 20, OnSendsNested)
        MESSAGE_HANDLER(WM_APP + 21, OnKeeps)
        COMMAND_ID_HANDLER(101, OnCommand)
        COMMAND_HANDLER(102, 0, OnCommand)
        COMMAND_RANGE_CODE_HANDLER(2, 11, 0, OnCommand)
    END_MSG_MAP()

private:
    // Works during message handling only: outside it GetCurrentMessage returns null, as the test
    // checks after each case.
    void LogCurrent(const char *who) { g_log.Add(who, GetCurrentMessage()->message); }

    LRESULT OnKeeps(UINT, WPARAM, LPARAM, BOOL &)
    {
        LogCurrent("OnKeeps");
        // bHandled is left as the map set it, which counts as handled, so 11 becomes the result of
        // the send.
        return 11;
    }
    LRESULT OnDeclines(UINT, WPARAM, LPARAM, BOOL &bHandled)
    {
        LogCurrent("OnDeclines");
        bHandled = FALSE;
        // A declined result must be dropped. 99 matches no expected result, so it would show if it
        // leaked: WM_APP + 2 has to give 11 and WM_APP + 3 has to give 0.
        return 99;
    }
    // Default processing afterwards must still get this message, not the nested one.
    LRESULT OnSendsNested(UINT, WPARAM, LPARAM, BOOL &)
    {
        LogCurrent("OnSendsNested");
        // A send to a window of the same thread calls its procedure directly, so the whole nested
        // dispatch, host included, is over before the next line.
        SendMessage(WM_APP + 21);
        LogCurrent("OnSendsNested");
        // Without arguments it takes the current message. Had the nested send not been restored,
        // the "default" row would show WM_APP + 21 instead of WM_APP + 20.
        return DefWindowProc();
    }
    LRESULT OnCommand(WORD wNotifyCode, WORD wID, HWND, BOOL &)
    {
        // The handler gets code and id apart, code first; they are packed again as the sender had
        // them, id in the low word. Id 101 with code 5 gives 0x50065.
        g_log.Add("OnCommand", WM_COMMAND, MAKEWPARAM(wID, wNotifyCode));
        return 1;
    }
};

struct DispatchCase {
    const char *name;
    UINT msg;
    WPARAM wParam;
    UINT hostKeeps;
    LRESULT result;
    // The complete log in order; a row missing from it or an extra call in the log fails the case.
    std::vector<ExpectedCall> calls;
};

TEST(MessageMap, DispatchFollowsTheHandledRule)
{
    // Has to come before Create, because the superclass is looked up by name when the window's
    // class is registered.
    RegisterLoggingBaseClass();
    CDispatchWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr));

    const UINT A = WM_APP;
    // The results tell who answered: 77 the host, 11 OnKeeps, 1 OnCommand, 0 default processing.
    // Ranges include both ends: WM_APP + 12 and id 11 are taken, WM_APP + 13 and id 12 are not. Id
    // 5 with code 1 lies inside the id range and still falls through, since the code has to match
    // too.
    const DispatchCase cases[] = {
        {"a handled entry ends the search", A + 1, 0, 0, 11, {{"host", A + 1}, {"OnKeeps", A + 1}}},
        {"the host keeping a message stops it", A + 1, 0, A + 1, 77, {{"host", A + 1}}},
        {"a cleared bHandled goes on to the next entry",
         A + 2,
         0,
         0,
         11,
         {{"host", A + 2}, {"OnDeclines", A + 2}, {"OnKeeps", A + 2}}},
        {"a cleared bHandled with no entry left reaches default processing",
         A + 3,
         0,
         0,
         0,
         {{"host", A + 3}, {"OnDeclines", A + 3}, {"default", A + 3}}},
        {"a message without an entry reaches default processing",
         A + 4,
         0,
         0,
         0,
         {{"host", A + 4}, {"default", A + 4}}},
        {"the last message of a range", A + 12, 0, 0, 11, {{"host", A + 12}, {"OnKeeps", A + 12}}},
        {"past the range", A + 13, 0, 0, 0, {{"host", A + 13}, {"default", A + 13}}},
        {"a nested send restores the current message",
         A + 20,
         0,
         0,
         0,
         {{"host", A + 20},
          {"OnSendsNested", A + 20},
          {"host", A + 21},
          {"OnKeeps", A + 21},
          {"OnSendsNested", A + 20},
          {"default", A + 20}}},
        {"COMMAND_ID_HANDLER takes any code",
         WM_COMMAND,
         MAKEWPARAM(101, 5),
         0,
         1,
         {{"host", WM_COMMAND}, {"OnCommand", WM_COMMAND, MAKEWPARAM(101, 5), kWParam}}},
        {"COMMAND_HANDLER with its code",
         WM_COMMAND,
         MAKEWPARAM(102, 0),
         0,
         1,
         {{"host", WM_COMMAND}, {"OnCommand", WM_COMMAND, MAKEWPARAM(102, 0), kWParam}}},
        {"COMMAND_HANDLER with another code",
         WM_COMMAND,
         MAKEWPARAM(102, 5),
         0,
         0,
         {{"host", WM_COMMAND}, {"default", WM_COMMAND}}},
        {"an id without an entry",
         WM_COMMAND,
         MAKEWPARAM(103, 0),
         0,
         0,
         {{"host", WM_COMMAND}, {"default", WM_COMMAND}}},
        {"the first id of a command range",
         WM_COMMAND,
         MAKEWPARAM(2, 0),
         0,
         1,
         {{"host", WM_COMMAND}, {"OnCommand", WM_COMMAND, MAKEWPARAM(2, 0), kWParam}}},
        {"the last id of a command range",
         WM_COMMAND,
         MAKEWPARAM(11, 0),
         0,
         1,
         {{"host", WM_COMMAND}, {"OnCommand", WM_COMMAND, MAKEWPARAM(11, 0), kWParam}}},
        {"past the command range",
         WM_COMMAND,
         MAKEWPARAM(12, 0),
         0,
         0,
         {{"host", WM_COMMAND}, {"default", WM_COMMAND}}},
        {"in the command range with another code",
         WM_COMMAND,
         MAKEWPARAM(5, 1),
         0,
         0,
         {{"host", WM_COMMAND}, {"default", WM_COMMAND}}},
        {"the host keeping a command stops it",
         WM_COMMAND,
         MAKEWPARAM(101, 0),
         WM_COMMAND,
         77,
         {{"host", WM_COMMAND}}},
    };
    for (const DispatchCase &c : cases) {
        wnd.m_uKeeps = c.hostKeeps;
        // Drops the rows of window creation and of the case before.
        g_log.Clear();
        // The send returns after the dispatch is complete, so the log can be checked right away.
        LRESULT result = wnd.SendMessage(c.msg, c.wParam, 0);
        EXPECT_TRUE(MatchesSequence(g_log, c.calls, c.name));
        EXPECT_EQ(result, c.result) << c.name;
        // Once the outermost message is done, no message is current.
        EXPECT_EQ(wnd.GetCurrentMessage(), nullptr) << c.name;
    }
    // Done while wnd still exists, because the window's procedure works on that object.
    wnd.DestroyWindow();
}

}  // namespace
