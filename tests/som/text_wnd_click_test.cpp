// The text element in a real host window, driven with the real pointer.
#include "som/text_wnd.h"

#include "tests/fixtures/call_sequence.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/recording_host.h"

#include <gtest/gtest.h>

namespace {

// Runs: 0 link "button:0x3ED", 1 plain, 2 link "button:1006".
const wchar_t kMarkup[] = L"{&#a=button:0x3ED}确定{&#/a} 或者 {&#a=button:1006}取消";
const int kOutside = -1;     // outside the window
const int kOffElement = -2;  // inside the window, beside the element

enum class Pointer { MoveTo, Press, Release };

struct PointerStep {
    Pointer what;
    int run;  // MoveTo: the run's centre, kOutside or kOffElement
};

class TextWndInHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_host.Create(200, 200, 240, 60);
        m_text.Create(&m_host, SOMWS_VISIBLE | SOMWS_AUTOSIZE, 7);
        m_host.SetWndPos(&m_text, 20, 15);
        m_text.SetText(kMarkup);
        PumpMessages(100);
    }

    void TearDown() override
    {
        ReleaseLeftButton();
        m_host.Destroy();
        PumpMessages(50);
    }

    void Do(const PointerStep &step)
    {
        switch (step.what) {
        case Pointer::MoveTo: {
            POINT pt = {5, 5};  // client coordinates
            if (step.run == kOutside) {
                pt = {-100, 100};
            } else if (step.run != kOffElement) {
                const RECT &r = m_text.Runs()[step.run].rect;
                pt = {m_text.Rect().left + (r.left + r.right) / 2,
                      m_text.Rect().top + (r.top + r.bottom) / 2};
            }
            ClientToScreen(m_host.Hwnd(), &pt);
            MovePointerTo(pt.x, pt.y);
            break;
        }
        case Pointer::Press:
            PressLeftButton();
            break;
        case Pointer::Release:
            ReleaseLeftButton();
            break;
        }
    }

    CCallLog m_log;
    CRecordingHost m_host{m_log};
    CSomTextWnd m_text;
};

TEST_F(TextWndInHost, ClickOnALinkReachesTheWindowAsItsCommand)
{
    const struct {
        const char *name;
        std::vector<PointerStep> steps;
        CallSequence calls;
    } cases[] = {
        {"click on the hex button link",
         {{Pointer::MoveTo, 0}, {Pointer::Press}, {Pointer::Release}},
         {{"host.WM_COMMAND(1005,0)"}}},
        {"press a link, move onto plain text, release",
         {{Pointer::MoveTo, 0}, {Pointer::Press}, {Pointer::MoveTo, 1}, {Pointer::Release}},
         {}},
        {"press a link, release over the other link",
         {{Pointer::MoveTo, 0}, {Pointer::Press}, {Pointer::MoveTo, 2}, {Pointer::Release}},
         {{"host.WM_COMMAND(1006,0)"}}},
        // Beside the element, not outside the window: the host window is never activated here,
        // and Wine routes captured pointer input only to the foreground thread.
        {"press a link, leave the element, release",
         {{Pointer::MoveTo, 0},
          {Pointer::Press},
          {Pointer::MoveTo, kOffElement},
          {Pointer::Release}},
         {}},
    };
    for (const auto &c : cases) {
        Do({Pointer::MoveTo, kOutside});
        PumpMessages(150);  // a host timer tick clears any hover left over
        m_log.Clear();
        m_host.m_lastCommandSender = 0;
        for (const PointerStep &step : c.steps)
            Do(step);
        EXPECT_SEQUENCE(m_log, c.calls, c.name);
        if (!c.calls.empty()) {
            EXPECT_EQ(m_host.m_lastCommandSender, reinterpret_cast<LPARAM>(&m_text)) << c.name;
        }
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
    }
}

// Polls, pumping messages, until `done` holds or three seconds have passed.
template <class Done> bool PumpUntil(Done done)
{
    const DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < 3000)
        PumpMessages(20);
    return done();
}

TEST_F(TextWndInHost, ALinkShownUnderAStillPointerIsHoveredAndTakesAClickAtOnce)
{
    Do({Pointer::MoveTo, 0});
    ASSERT_TRUE(PumpUntil([&] { return m_text.HoverRun() == 0; }));
    m_text.ShowWnd(FALSE);
    ASSERT_TRUE(PumpUntil([&] { return m_text.HoverRun() == -1; })) << "hidden, still hovered";

    // Shown again under the pointer, which never moves: the host's tick hovers the link.
    m_text.ShowWnd(TRUE);
    EXPECT_TRUE(PumpUntil([&] { return m_text.HoverRun() == 0; })) << "shown, not hovered";

    // Hidden and shown again with a click queued at once, before any tick: the press itself
    // brings the hover, so the release activates the link.
    m_text.ShowWnd(FALSE);
    ASSERT_TRUE(PumpUntil([&] { return m_text.HoverRun() == -1; }));
    m_log.Clear();
    m_text.ShowWnd(TRUE);
    SendLeftButton(true);
    SendLeftButton(false);
    PumpUntil([&] { return !m_log.Rows().empty(); });
    EXPECT_SEQUENCE(m_log, (CallSequence{{"host.WM_COMMAND(1005,0)"}}), "click with no move");
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TextWndInHost, PointerOverALinkShowsTheHandAndTheHoverRun)
{
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    const struct {
        int run;
        int hover;
        bool hand;
    } cases[] = {{0, 0, true}, {1, -1, false}, {2, 2, true}};
    for (const auto &c : cases) {
        Do({Pointer::MoveTo, c.run});
        PumpMessages(150);
        EXPECT_EQ(m_text.HoverRun(), c.hover) << "run " << c.run;
        EXPECT_EQ(GetCursor() == hand, c.hand) << "run " << c.run;
    }
}

}  // namespace
