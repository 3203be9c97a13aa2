// How the host routes mouse input, tracks hover and capture, ticks its timer and tears
// down: each test drives a real window and compares what the elements and the window
// received with an expected table.
#include "som/wnd_manager.h"
#include "tests/fixtures/call_sequence.h"
#include "tests/fixtures/logging_wnd.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/recording_host.h"

#include <gtest/gtest.h>

#include <commctrl.h>

namespace {

// The tests take client (0,0) to be at this screen point: a pointer at HOST_X + 50 is expected as
// client x 50, which is x 40 inside an element placed at 10.
const int HOST_X = 100, HOST_Y = 100, HOST_CX = 400, HOST_CY = 300;

// Elements and host write their calls to one shared log, so a table row can fix the order between
// them and not just what each received. Most tests send messages with made-up points; those about
// capture, cursor and timer use the real pointer, because the host asks for its position or the
// system has to route the input.
class HostDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host timer moves hover to what the real pointer is over: keep it off the host
        // unless a test puts it there.
        MovePointerTo(0, 0);
        ASSERT_TRUE(m_host.Create(HOST_X, HOST_Y, HOST_CX, HOST_CY));
    }
    // Also runs after tests that destroyed the window themselves, so Destroy must accept a host
    // that has no window.
    void TearDown() override { m_host.Destroy(); }

    // Creates the element visible (or with the given flags) and places it.
    void Place(CLoggingWnd &wnd, RECT r, DWORD flags = SOMWS_VISIBLE, DWORD id = 0)
    {
        // The order of creation is the stacking order: of two overlapping elements, the one placed
        // first is on top and is hit first. Create and SetWndRect log calls of their own, so tests
        // clear the log after placing.
        wnd.Create(&m_host, flags, id);
        // Tables give edges while SetWndRect takes a size: {10, 10, 110, 110} becomes position
        // 10,10 and size 100 by 100.
        m_host.SetWndRect(&wnd, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }

    LRESULT Send(UINT msg, int x, int y, WPARAM wParam = 0)
    {
        // The message is handled before this returns and nothing is pumped, so the log can be
        // compared right after it.
        return SendMessageW(m_host.Hwnd(), msg, wParam, MAKELPARAM(x, y));
    }

    HWND Hwnd() const { return m_host.Hwnd(); }

    // Elements are declared before the host so that they outlive its window.
    CCallLog m_log;
    // The log is declared first because each element and the host take a reference to it when they
    // are constructed, and it must be destroyed after them.
    CLoggingWnd m_a{m_log, "A"}, m_b{m_log, "B"}, m_c{m_log, "C"}, m_d{m_log, "D"}, m_e{m_log, "E"},
        m_f{m_log, "F"}, m_g{m_log, "G"};
    CRecordingHost m_host{m_log};
};

TEST_F(HostDispatch, CreateJoinsTheHostThenSetsUpAtTheOrigin)
{
    m_a.Create(&m_host, SOMWS_VISIBLE | SOMWS_AUTOSIZE, 0x12345);
    // OnMove and OnSize are called even though the new element sits at 0,0 with no size, so an
    // element can do its first layout there.
    EXPECT_SEQUENCE(m_log, (CallSequence{{"A.OnCreate"}, {"A.OnMove(0,0)"}, {"A.OnSize(0,0)"}}),
                    "Create");
    EXPECT_EQ(m_a.Manager(), &m_host);
    // The id needs more than 16 bits, so this would fail if it were cut to a WORD on the way.
    EXPECT_EQ(m_a.Id(), 0x12345u);
    EXPECT_EQ(m_a.Flags(), DWORD(SOMWS_VISIBLE | SOMWS_AUTOSIZE));
    EXPECT_TRUE(IsRectEmpty(&m_a.Rect()));

    // The element joined the list before OnCreate ran: it is hit once it has a size.
    m_host.SetWndSize(&m_a, 10, 10);
    // Drops the calls made by SetWndSize, so that just the press is compared.
    m_log.Clear();
    Send(WM_LBUTTONDOWN, 5, 5);
    EXPECT_SEQUENCE(m_log, (CallSequence{{"A.OnMouseEnter(5,5)"}, {"A.OnLButtonDown(5,5)"}}),
                    "press after Create");
}

TEST_F(HostDispatch, ButtonMessagesBringHoverToTheElementHitThenGoToIt)
{
    // A and B overlap from 60 to 110. A press at 80,80 is in both and goes to A as 70,70; one at
    // 110,110 is past A's exclusive edge and goes to B as 50,50.
    Place(m_a, {10, 10, 110, 110});
    Place(m_b, {60, 60, 160, 160});  // under A where they overlap
    Place(m_c, {200, 10, 300, 110}, SOMWS_VISIBLE | SOMWS_DISABLED);
    Place(m_d, {200, 10, 300, 110});     // under the disabled C
    Place(m_e, {10, 200, 110, 280}, 0);  // hidden
    Place(m_f, {200, 200, 300, 280});    // declines presses
    // Nothing lies under this disabled element, so a press on it goes to the window, while one on
    // C falls through to D.
    Place(m_g, {320, 10, 390, 110}, SOMWS_VISIBLE | SOMWS_DISABLED);
    // F still receives the press; its refusal makes the host pass the same message on to the
    // window afterwards.
    m_f.m_bTakeInput = FALSE;

    // In order, with no move between: each message first moves hover as a move to its point
    // would (leave, enter, no OnMouseMove), then goes to the element hit or to the window.
    const struct Case {
        UINT msg;
        int x, y;
        CallSequence expected;
    } cases[] = {
        {WM_LBUTTONDOWN, 80, 80, {{"A.OnMouseEnter(70,70)"}, {"A.OnLButtonDown(70,70)"}}},
        {WM_LBUTTONDOWN, 10, 10, {{"A.OnLButtonDown(0,0)"}}},
        {WM_LBUTTONDOWN,
         110,
         110,  // right and bottom exclusive
         {{"A.OnMouseLeave"}, {"B.OnMouseEnter(50,50)"}, {"B.OnLButtonDown(50,50)"}}},
        {WM_LBUTTONUP,
         80,
         80,
         {{"B.OnMouseLeave"}, {"A.OnMouseEnter(70,70)"}, {"A.OnLButtonUp(70,70)"}}},
        {WM_LBUTTONDBLCLK,
         150,
         150,
         {{"A.OnMouseLeave"}, {"B.OnMouseEnter(90,90)"}, {"B.OnLButtonDblClk(90,90)"}}},
        {WM_LBUTTONDOWN,
         250,
         50,
         {{"B.OnMouseLeave"}, {"D.OnMouseEnter(50,40)"}, {"D.OnLButtonDown(50,40)"}}},
        {WM_LBUTTONDOWN, 50, 250, {{"D.OnMouseLeave"}, {"host.WM_LBUTTONDOWN(50,250)"}}},
        {WM_LBUTTONDOWN,
         250,
         250,
         {{"F.OnMouseEnter(50,50)"}, {"F.OnLButtonDown(50,50)"}, {"host.WM_LBUTTONDOWN(250,250)"}}},
        {WM_LBUTTONUP, 250, 250, {{"F.OnLButtonUp(50,50)"}, {"host.WM_LBUTTONUP(250,250)"}}},
        {WM_LBUTTONDOWN, 350, 50, {{"F.OnMouseLeave"}, {"host.WM_LBUTTONDOWN(350,50)"}}},
        {WM_LBUTTONDBLCLK, 390, 290, {{"host.WM_LBUTTONDBLCLK(390,290)"}}},
    };
    for (const Case &c : cases) {
        m_log.Clear();
        Send(c.msg, c.x, c.y, MK_LBUTTON);
        EXPECT_SEQUENCE(m_log, c.expected,
                        "message " + std::to_string(c.msg) + " at " + std::to_string(c.x) + "," +
                            std::to_string(c.y));
    }
}

TEST_F(HostDispatch, ButtonMessagesToTheHolderFollowTheHoverRulesOfItsMoves)
{
    Place(m_a, {10, 10, 110, 110});
    Place(m_b, {150, 10, 250, 110});
    // The first press makes A the holder, and the release in the last row ends it, which is why
    // OnCaptureChanged follows OnLButtonUp there.
    m_a.m_bCaptureOnPress = true;

    // A holds the capture from the first press on; the messages come without moves, so only
    // the button messages themselves move hover. The holder alone can be hover: entered
    // inside its rectangle, left outside it, B never entered.
    const struct Case {
        UINT msg;
        int x, y;
        CallSequence expected;
    } cases[] = {
        {WM_LBUTTONDOWN, 50, 50, {{"A.OnMouseEnter(40,40)"}, {"A.OnLButtonDown(40,40)"}}},
        {WM_LBUTTONDBLCLK, 200, 50, {{"A.OnMouseLeave"}, {"A.OnLButtonDblClk(190,40)"}}},
        {WM_LBUTTONDBLCLK, 60, 50, {{"A.OnMouseEnter(50,40)"}, {"A.OnLButtonDblClk(50,40)"}}},
        {WM_LBUTTONUP,
         200,
         50,
         {{"A.OnMouseLeave"}, {"A.OnLButtonUp(190,40)"}, {"A.OnCaptureChanged"}}},
    };
    for (const Case &c : cases) {
        m_log.Clear();
        Send(c.msg, c.x, c.y, MK_LBUTTON);
        EXPECT_SEQUENCE(m_log, c.expected,
                        "message " + std::to_string(c.msg) + " at " + std::to_string(c.x) + "," +
                            std::to_string(c.y));
    }
    // The system capture must go together with the element's, or the window would keep taking
    // mouse input meant for others.
    EXPECT_NE(GetCapture(), Hwnd());
}

TEST_F(HostDispatch, MovesEnterAndLeaveElementsAndStillReachTheWindow)
{
    Place(m_a, {10, 10, 110, 110});
    Place(m_b, {60, 60, 160, 160});
    Place(m_c, {200, 10, 300, 110}, SOMWS_VISIBLE | SOMWS_DISABLED);
    Place(m_d, {200, 10, 300, 110});
    // The host logs moves only when asked to, so other tests can send WM_MOUSEMOVE without a host
    // row in their tables.
    m_host.m_bLogMoves = true;

    // Each step starts from the hover of the one before. The last one moves from empty space to
    // empty space, so no second OnMouseLeave may come.
    const struct Step {
        int x, y;
        CallSequence expected;
    } steps[] = {
        {20,
         20,
         {{"A.OnMouseEnter(10,10)"}, {"A.OnMouseMove(10,10)"}, {"host.WM_MOUSEMOVE(20,20)"}}},
        {30, 30, {{"A.OnMouseMove(20,20)"}, {"host.WM_MOUSEMOVE(30,30)"}}},
        {130,
         130,
         {{"A.OnMouseLeave"},
          {"B.OnMouseEnter(70,70)"},
          {"B.OnMouseMove(70,70)"},
          {"host.WM_MOUSEMOVE(130,130)"}}},
        {250,
         50,
         {{"B.OnMouseLeave"},
          {"D.OnMouseEnter(50,40)"},
          {"D.OnMouseMove(50,40)"},
          {"host.WM_MOUSEMOVE(250,50)"}}},
        {350, 50, {{"D.OnMouseLeave"}, {"host.WM_MOUSEMOVE(350,50)"}}},
        {360, 60, {{"host.WM_MOUSEMOVE(360,60)"}}},
    };
    for (const Step &s : steps) {
        m_log.Clear();
        // The move is not used up by the element that received it; the window still sees it as the
        // last call of each row.
        EXPECT_EQ(Send(WM_MOUSEMOVE, s.x, s.y), 0);
        EXPECT_SEQUENCE(m_log, s.expected,
                        "move to " + std::to_string(s.x) + "," + std::to_string(s.y));
    }
}

TEST_F(HostDispatch, HostTimerTicksEveryElementAndOtherMessagesReachTheWindow)
{
    Place(m_a, {10, 10, 110, 110});
    Place(m_b, {60, 60, 160, 160}, 0);  // hidden elements tick too
    // Ticks are logged on request, as they would otherwise mix into the logs of tests that pump
    // messages.
    m_a.m_bLogTimer = m_b.m_bLogTimer = true;

    // Result 1 marks the host's own timer as handled. Any other timer id goes on to the window and
    // gives 0, so the window can run timers of its own beside the host's.
    const struct Case {
        UINT msg;
        WPARAM wParam;
        LRESULT result;
        CallSequence expected;
    } cases[] = {
        {WM_TIMER, SOM_HOST_TIMER_ID, 1, {{"A.OnTimer"}, {"B.OnTimer"}}},
        {WM_TIMER, 7, 0, {{"host.WM_TIMER(7)"}}},
        {WM_CAPTURECHANGED, 0, 0, {{"host.WM_CAPTURECHANGED"}}},  // nobody holds the capture
    };
    for (const Case &c : cases) {
        m_log.Clear();
        // The message is sent directly. A real tick is delivered only when messages are pumped, so
        // it cannot add rows here.
        EXPECT_EQ(SendMessageW(Hwnd(), c.msg, c.wParam, 0), c.result);
        EXPECT_SEQUENCE(m_log, c.expected, "message " + std::to_string(c.msg));
    }
}

TEST_F(HostDispatch, CaptureHolderGetsEveryMoveAndButtonWhereverThePointerIs)
{
    Place(m_a, {10, 10, 110, 110});
    Place(m_b, {150, 10, 250, 110});
    m_a.m_bCaptureOnPress = true;
    // From here the log runs on to the release, so the whole drag is compared as one sequence.
    m_log.Clear();
    MovePointerTo(HOST_X + 50, HOST_Y + 50);
    PressLeftButton();
    // Without the capture the system would send moves outside the window elsewhere, and the
    // remaining steps would mean nothing.
    ASSERT_EQ(GetCapture(), Hwnd());
    // B must receive nothing. A is left once here, then keeps getting moves without being hovered
    // until the pointer returns.
    MovePointerTo(HOST_X + 200, HOST_Y + 50);  // over B
    // Client x is -40 here, which is -50 for A. The coordinate has to be read as a signed number;
    // unsigned it would be a large positive one.
    MovePointerTo(HOST_X - 40, HOST_Y + 50);   // outside the window
    MovePointerTo(HOST_X + 60, HOST_Y + 50);   // back onto A
    ReleaseLeftButton();
    EXPECT_NE(GetCapture(), Hwnd());
    EXPECT_SEQUENCE(m_log,
                    (CallSequence{
                        {"A.OnMouseEnter(40,40)"},
                        {"A.OnMouseMove(40,40)"},
                        {"A.OnLButtonDown(40,40)"},
                        {"A.OnMouseLeave"},
                        {"A.OnMouseMove(190,40)"},
                        {"A.OnMouseMove(-50,40)"},
                        {"A.OnMouseEnter(50,40)"},
                        {"A.OnMouseMove(50,40)"},
                        {"A.OnLButtonUp(50,40)"},
                        {"A.OnCaptureChanged"},
                    }),
                    "press on A, move over B, out of the window, back, release");
}

TEST_F(HostDispatch, CursorRequestGoesToTheElementUnderThePointerOrTheHolder)
{
    Place(m_a, {10, 10, 110, 110});
    Place(m_b, {150, 10, 250, 110});
    m_a.m_bLogCursor = m_b.m_bLogCursor = true;

    // The message's own parameters are ignored: the point comes from the real pointer.
    const struct Case {
        int x, y;
        bool capturedByA;
        CallSequence expected;
    } cases[] = {
        {60, 50, false, {{"A.OnSetCursor(50,40)"}}},
        {200, 50, false, {{"B.OnSetCursor(50,40)"}}},
        {300, 200, false, {}},
        {200, 50, true, {{"A.OnSetCursor(190,40)"}}},
    };
    for (const Case &c : cases) {
        MovePointerTo(HOST_X + c.x, HOST_Y + c.y);
        // In the last row the pointer is over B while A holds the capture, so A is asked, at 200 -
        // 10 = 190.
        if (c.capturedByA)
            m_host.SetWndCapture(&m_a);
        // Cleared after the pointer move and the capture, so that just the cursor request is
        // compared.
        m_log.Clear();
        // A start value the host would not produce by chance: finding 0 afterwards shows that the
        // host wrote the result although it reports the message as unhandled.
        LRESULT result = 99;
        // Neither element sets the cursor, so the window's default handling runs.
        EXPECT_FALSE(m_host.ProcessWindowMessage(Hwnd(), WM_SETCURSOR,
                                                 reinterpret_cast<WPARAM>(Hwnd()),
                                                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), result));
        EXPECT_EQ(result, 0);
        EXPECT_SEQUENCE(m_log, c.expected,
                        "pointer at " + std::to_string(c.x) + "," + std::to_string(c.y));
    }
    // The last row took the capture without a button press, so no release will end it.
    ReleaseCapture();
}

TEST_F(HostDispatch, TimerClearsHoverWhenThePointerJumpsAwayWithoutAMove)
{
    // A child control inside the client area counts as outside the host.
    HWND child = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 300, 200, 80, 80, Hwnd(),
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(child);
    Place(m_a, {10, 10, 110, 110});
    // With moves logged, a WM_MOUSEMOVE reaching the host would add a row and fail the test, so
    // the single OnMouseLeave must come from the timer.
    m_host.m_bLogMoves = true;

    const struct Case {
        const char *name;
        POINT target;
    } cases[] = {
        {"out of the window", {HOST_X + HOST_CX + 200, HOST_Y + 50}},
        {"onto a child control", {HOST_X + 340, HOST_Y + 240}},
    };
    for (const Case &c : cases) {
        // Brings hover back onto A in each round, before the log is cleared; without it the second
        // case would have nothing to leave.
        MovePointerTo(HOST_X + 50, HOST_Y + 50);
        m_log.Clear();
        MovePointerTo(c.target.x, c.target.y);
        // Long enough for the host timer to tick, since the leave is due on a tick and not at the
        // jump.
        PumpMessages(250);
        EXPECT_SEQUENCE(m_log, (CallSequence{{"A.OnMouseLeave"}}), c.name);
    }
}

TEST_F(HostDispatch, TimerMovesHoverToWhatIsShownOrHiddenUnderAStillPointer)
{
    Place(m_a, {10, 10, 110, 110}, 0);  // on top of B where both are shown
    Place(m_b, {10, 10, 110, 110}, 0);
    // Both elements are still hidden, so the pointer rests over the empty host and no element is
    // hovered when the steps begin.
    MovePointerTo(HOST_X + 50, HOST_Y + 50);
    m_log.Clear();

    // The pointer never moves again; each change is followed by host ticks only. The log runs
    // on through the steps, so a call that comes late or twice shows up in the whole of it.
    const struct Step {
        const char *name;
        CLoggingWnd *wnd;
        BOOL show;
        CallSequence expected;
    } steps[] = {
        {"B shown", &m_b, TRUE, {{"B.OnMouseEnter(40,40)"}}},
        {"A shown over B", &m_a, TRUE, {{"B.OnMouseLeave"}, {"A.OnMouseEnter(40,40)"}}},
        {"A hidden", &m_a, FALSE, {{"A.OnMouseLeave"}, {"B.OnMouseEnter(40,40)"}}},
        {"B hidden", &m_b, FALSE, {{"B.OnMouseLeave"}}},
    };
    // Grows by each step's calls and is compared with the log from its start. After "A shown over
    // B" it holds three calls.
    CallSequence expected;
    for (const Step &s : steps) {
        s.wnd->ShowWnd(s.show);
        expected.insert(expected.end(), s.expected.begin(), s.expected.end());
        const DWORD start = GetTickCount();
        // Waits for the number of calls and not for a fixed time, so a slow machine does not fail;
        // after three seconds it gives up and the comparison reports what is absent. Unsigned
        // subtraction keeps the limit right if the tick count wraps.
        while (m_log.Rows().size() < expected.size() && GetTickCount() - start < 3000)
            PumpMessages(20);
        EXPECT_SEQUENCE(m_log, expected, std::string("after ") + s.name);
    }
}

TEST_F(HostDispatch, RemoveWndSettlesCaptureAndHoverExactlyOnce)
{
    Place(m_a, {10, 10, 110, 110});
    // B lies exactly under A, so once A is gone the same point must hit B.
    Place(m_b, {10, 10, 110, 110});
    m_a.m_bCaptureOnPress = true;
    // The move makes A hovered and the press makes it the holder, so the removal has both states
    // to settle.
    Send(WM_MOUSEMOVE, 50, 50);
    Send(WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
    ASSERT_EQ(GetCapture(), Hwnd());
    m_log.Clear();

    EXPECT_TRUE(m_host.RemoveWnd(&m_a));
    // The capture is settled before the hover here, the reverse of the order when the whole window
    // is destroyed.
    EXPECT_SEQUENCE(m_log, (CallSequence{{"A.OnCaptureChanged"}, {"A.OnMouseLeave"}}),
                    "remove the holder");
    EXPECT_NE(GetCapture(), Hwnd());

    m_log.Clear();
    // Removing an element that is no longer in the list returns FALSE and calls nothing on it: the
    // log compared below starts with B.
    EXPECT_FALSE(m_host.RemoveWnd(&m_a));
    Send(WM_MOUSEMOVE, 50, 50);
    EXPECT_SEQUENCE(m_log, (CallSequence{{"B.OnMouseEnter(40,40)"}, {"B.OnMouseMove(40,40)"}}),
                    "removed again, then a move over where it was");
}

TEST_F(HostDispatch, DestroyTearsDownHoverCaptureThenEveryElement)
{
    // The ids are not zero, so the test below can see that the teardown resets them.
    Place(m_a, {10, 10, 110, 110}, SOMWS_VISIBLE, 7);
    // B is hidden and never hovered, yet it must get its OnDestroy.
    Place(m_b, {150, 10, 250, 110}, 0, 8);
    m_a.m_bCaptureOnPress = true;
    Send(WM_MOUSEMOVE, 50, 50);
    Send(WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
    m_log.Clear();

    m_host.Destroy();
    // Hover and capture end while the elements are still attached. Then the elements are destroyed
    // in list order, and the window's own handler sees WM_DESTROY last.
    EXPECT_SEQUENCE(m_log,
                    (CallSequence{{"A.OnMouseLeave"},
                                  {"A.OnCaptureChanged"},
                                  {"A.OnDestroy"},
                                  {"B.OnDestroy"},
                                  {"host.WM_DESTROY"}}),
                    "DestroyWindow");
    // A detached element is back to an empty state, so it can be created again without anything
    // left from the old host.
    for (CLoggingWnd *wnd : {&m_a, &m_b}) {
        EXPECT_EQ(wnd->Manager(), nullptr);
        EXPECT_EQ(wnd->Flags(), 0u);
        EXPECT_EQ(wnd->Id(), 0u);
        EXPECT_TRUE(IsRectEmpty(&wnd->Rect()));
    }
    EXPECT_TRUE(m_host.m_bUnboundAtDestroy);
    // A window still receives messages after WM_DESTROY, such as WM_NCDESTROY, and none of them
    // may bind the host to it again.
    EXPECT_EQ(m_host.HostWindow(), nullptr) << "the host bound itself to the dying window again";

    // Detached, an element only flips its bit.
    m_log.Clear();
    // With no manager there is nothing to repaint and no hover to change, so the flags go from 0
    // to SOMWS_VISIBLE and no call is logged.
    m_a.ShowWnd(TRUE);
    EXPECT_EQ(m_a.Flags(), DWORD(SOMWS_VISIBLE));
    EXPECT_SEQUENCE(m_log, CallSequence{}, "ShowWnd after destroy");
}

TEST_F(HostDispatch, HostTornDownServesTheNextWindowOfItsObject)
{
    const HWND first = Hwnd();
    m_host.Destroy();
    // The host must have let go of the first window, as it is expected to bind to the new one
    // below.
    ASSERT_EQ(m_host.HostWindow(), nullptr);
    ASSERT_TRUE(m_host.Create(HOST_X, HOST_Y, HOST_CX, HOST_CY));
    EXPECT_NE(Hwnd(), first);
    EXPECT_EQ(m_host.HostWindow(), Hwnd());
    Place(m_a, {10, 10, 110, 110});
    m_log.Clear();
    // The move shows that routing works in the second window and that no hover is left from the
    // first.
    Send(WM_MOUSEMOVE, 50, 50);
    EXPECT_SEQUENCE(m_log, (CallSequence{{"A.OnMouseEnter(40,40)"}, {"A.OnMouseMove(40,40)"}}),
                    "a move in the second window");
}

TEST_F(HostDispatch, GeometryChangesCallOnlyWhatChangedAndRepaint)
{
    Place(m_a, {10, 10, 110, 110});
    Place(m_b, {200, 10, 300, 110}, 0);
    m_a.m_bLogPaint = true;
    m_log.Clear();

    enum Op { RECT_OP, POS_OP, SIZE_OP };
    // POS_OP and SIZE_OP use a and b alone. The steps build on each other: after the move to 30,40
    // A still measures 100 by 100, and the size step keeps that position.
    const struct Step {
        CLoggingWnd *wnd;
        Op op;
        int a, b, c, d;
        CallSequence expected;
    } steps[] = {
        {&m_a, RECT_OP, 10, 10, 100, 100, {}},
        {&m_a, POS_OP, 10, 10, 0, 0, {}},
        {&m_a, POS_OP, 30, 40, 0, 0, {{"A.OnMove(30,40)"}, {"A.OnPaint(target,-1,0)"}}},
        {&m_a, SIZE_OP, 50, 60, 0, 0, {{"A.OnSize(50,60)"}, {"A.OnPaint(target,-1,0)"}}},
        {&m_a,
         RECT_OP,
         5,
         5,
         20,
         20,
         {{"A.OnMove(5,5)"}, {"A.OnSize(20,20)"}, {"A.OnPaint(target,-1,0)"}}},
        {&m_b, POS_OP, 220, 30, 0, 0, {{"B.OnMove(220,30)"}}},  // hidden: nothing painted
    };
    for (const Step &s : steps) {
        m_log.Clear();
        switch (s.op) {
        case RECT_OP:
            m_host.SetWndRect(s.wnd, s.a, s.b, s.c, s.d);
            break;
        case POS_OP:
            m_host.SetWndPos(s.wnd, s.a, s.b);
            break;
        case SIZE_OP:
            m_host.SetWndSize(s.wnd, s.a, s.b);
            break;
        }
        EXPECT_SEQUENCE(m_log, s.expected,
                        "op " + std::to_string(s.op) + " " + std::to_string(s.a) + "," +
                            std::to_string(s.b));
        RECT update;
        // No update region may be left. The change is painted before the call returns and not by a
        // later WM_PAINT.
        EXPECT_FALSE(GetUpdateRect(Hwnd(), &update, FALSE)) << "painted at once";
    }
    // The last RECT_OP on A put it at 5,5 with size 20 by 20, so its far corner is 25,25.
    const RECT expected = {5, 5, 25, 25};
    EXPECT_TRUE(EqualRect(&m_a.Rect(), &expected));
}

TEST_F(HostDispatch, ToolIdsAreTheSmallestFreeAndTextRequestsReachTheirElement)
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    // Registers the tooltip window class; the CreateWindowExW below depends on it.
    InitCommonControlsEx(&icc);
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, Hwnd(), nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(tip);
    m_host.SetToolTipWindow(tip, Hwnd());
    Place(m_a, {10, 10, 110, 110});
    Place(m_b, {150, 20, 250, 110});
    Place(m_c, {300, 30, 350, 110});

    // In B's own coordinates and passed for B alone; the other elements pass null and name no
    // part.
    const RECT part = {5, 6, 15, 16};
    // A and B take ids 1 and 2, and repeating A's pair gives 0 and adds nothing. Removing A's
    // tools frees 1, which C then takes, so A's next tool gets 3. Removing C leaves tools 2 and 3,
    // and doing it again changes nothing.
    const struct Step {
        CLoggingWnd *wnd;
        int subId;  // -1: RemoveToolTips
        UINT expectedId;
        int expectedCount;  // tools the control holds afterwards
    } steps[] = {
        {&m_a, 1, 1, 1},  {&m_b, 1, 2, 2},  {&m_a, 1, 0, 2},   // the same pair again
        {&m_a, -1, 0, 1},                                      // tool 1 goes, tool 2 stays
        {&m_c, 4, 1, 2},                                       // the smallest free id again
        {&m_a, 2, 3, 3},  {&m_c, -1, 0, 2}, {&m_c, -1, 0, 2},  // no tools left: nothing
    };
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        const Step &s = steps[i];
        if (s.subId < 0)
            m_host.RemoveToolTips(s.wnd);
        else
            EXPECT_EQ(m_host.AddToolTip(s.wnd, s.subId, s.wnd == &m_b ? &part : nullptr),
                      s.expectedId)
                << "step " << i;
        EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), s.expectedCount) << "step " << i;
    }

    // The control got tool 2 with B's part in client coordinates.
    TOOLINFOW info = {sizeof(info)};
    // The control finds a tool by its window and id together, so both must match what the host
    // registered.
    info.hwnd = Hwnd();
    info.uId = 2;
    ASSERT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
    // B's corner 150,20 plus the part {5,6,15,16} gives {155,26,165,36}.
    const RECT expectedRect = {155, 26, 165, 36};
    EXPECT_TRUE(EqualRect(&info.rect, &expectedRect));

    // After the steps, tool 2 is B's sub-id 1 and tool 3 is A's sub-id 2; the element is asked
    // with its own sub-id, not the tool id. With TTF_IDISHWND the idFrom field is a window handle,
    // so the 2 there names no tool of the host and the request goes to the window.
    const struct Request {
        UINT_PTR toolId;
        UINT code;
        UINT flags;
        BOOL handled;
        CallSequence expected;
    } requests[] = {
        {2, TTN_GETDISPINFOW, 0, TRUE, {{"B.OnGetToolTipText(1)"}}},
        {3, TTN_GETDISPINFOW, 0, TRUE, {{"A.OnGetToolTipText(2)"}}},
        {9, TTN_GETDISPINFOW, 0, TRUE, {}},  // not registered: answered with nothing
        {2, TTN_GETDISPINFOW, TTF_IDISHWND, FALSE, {{"host.WM_NOTIFY"}}},
        {2, NM_CLICK, 0, FALSE, {{"host.WM_NOTIFY"}}},
    };
    for (const Request &r : requests) {
        NMTTDISPINFOW request = {};
        request.hdr.hwndFrom = tip;
        request.hdr.idFrom = r.toolId;
        request.hdr.code = r.code;
        request.uFlags = r.flags;
        m_log.Clear();
        LRESULT result = 99;
        EXPECT_EQ(m_host.ProcessWindowMessage(Hwnd(), WM_NOTIFY, 0,
                                              reinterpret_cast<LPARAM>(&request), result),
                  r.handled);
        // The direct call above goes round the window procedure. An unhandled request is sent
        // again through the window, to show that its own handler receives it.
        if (!r.handled)
            SendMessageW(Hwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
        // A text request has its result set to 0 even when it is left to the window; another
        // notification code leaves the 99 untouched.
        EXPECT_EQ(result, r.code == TTN_GETDISPINFOW ? 0 : 99);
        EXPECT_SEQUENCE(m_log, r.expected, "request for tool " + std::to_string(r.toolId));
    }
    DestroyWindow(tip);
}

}  // namespace
