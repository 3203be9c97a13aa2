// The rest over two monitors, in the worker's own way (capture, then the rest window run
// modally on this thread), on a display of two monitors (the primary left or right, where
// the other then lies at negative x): every monitor greyed with the exact greys, the panel
// on the primary, the keyboard with it, a click on the other monitor's grey ending nothing,
// every way out taking every cover along, monitors coming and going during the rest and the
// prompt at the primary's work-area corner. The full-screen test over two monitors has a test
// program of its own (two_monitor_full_screen_check_test.cpp).
#include "vigil/full_screen_dialog.h"

#include "tests/fixtures/wait_until.h"
#include "tests/vigil/dialog_test_script.h"
#include "tests/vigil/two_monitor_screen.h"
#include "vigil/desktop_snapshot.h"
#include "vigil/grey_snapshot.h"
#include "vigil/monitor_list.h"
#include "vigil/pre_full_screen_dialog.h"

#include <gtest/gtest.h>

#include <wtsapi32.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string Describe(const RECT &rc)
{
    return "(" + std::to_string(rc.left) + ", " + std::to_string(rc.top) + ")-(" +
           std::to_string(rc.right) + ", " + std::to_string(rc.bottom) + ")";
}

RECT WindowRect(HWND hWnd)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    return rc;
}

POINT Centre(const RECT &rc)
{
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// A real click anywhere on the virtual screen, negative coordinates included.
void ClickAt(POINT pt)
{
    SetCursorPos(pt.x, pt.y);
    SendLeftButton(true);
    SendLeftButton(false);
}

class TwoMonitorRest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(TestMonitors().size(), 2u) << "this test needs the two-monitor display";
        HBITMAP slot = nullptr;
        CFourColourDesktop desktop;
        CGreySnapshot *snapshot = nullptr;
        ASSERT_EQ(CaptureGreyDesktop(slot, &snapshot), 0);
        s_snapshot.reset(snapshot);
    }
    static void TearDownTestSuite() { s_snapshot.reset(); }
    void TearDown() override { SetMonitorListSource(nullptr); }

    static std::unique_ptr<CGreySnapshot> s_snapshot;
};

std::unique_ptr<CGreySnapshot> TwoMonitorRest::s_snapshot;

TEST_F(TwoMonitorRest, OneGreyPicturePerMonitorThePrimaryFirst)
{
    const RECT a = PrimaryMonitor().rc, b = OtherMonitor().rc;
    ASSERT_EQ(s_snapshot->Count(), 2u);
    EXPECT_TRUE(EqualRect(&s_snapshot->Area(0), &a)) << Describe(s_snapshot->Area(0));
    EXPECT_TRUE(EqualRect(&s_snapshot->Area(1), &b)) << Describe(s_snapshot->Area(1));
    for (size_t i = 0; i < 2; ++i) {
        const RECT &rc = s_snapshot->Area(i);
        BITMAP info = {};
        ASSERT_TRUE(GetObjectW(s_snapshot->Picture(i), sizeof(info), &info));
        EXPECT_EQ(info.bmWidth, rc.right - rc.left);
        EXPECT_EQ(info.bmHeight, rc.bottom - rc.top);
        EXPECT_EQ(info.bmBitsPixel, 8) << "one byte a pixel";
    }
}

TEST_F(TwoMonitorRest, GreysEveryMonitorWithThePanelOnThePrimaryAndEscapeEndsAll)
{
    CFullScreenDialog rest(s_snapshot.get(), 5);
    RECT window = {}, countdown = {};
    HWND restWnd = nullptr;
    std::vector<HWND> covers;
    std::vector<RECT> coverRects;
    HWND foreground = nullptr;
    std::vector<std::pair<COLORREF, BYTE>> shown;  // per stripe, top and bottom
    CDialogScript script;
    script.Then(500, [&] {
        restWnd = rest.m_hWnd;
        window = WindowRect(rest.m_hWnd);
        countdown = rest.CountdownText().Rect();
        covers = rest.CoverWindows();
        for (HWND c : covers)
            coverRects.push_back(WindowRect(c));
        foreground = GetForegroundWindow();
        for (int i = 0; i < 4; ++i) {
            for (int y : {5, 790})
                shown.push_back(
                    {ScreenColour(CFourColourDesktop::StripePoint(i, y)), FourColours[i].grey});
        }
    });
    script.Key(0, VK_ESCAPE);
    script.Start();
    EXPECT_EQ(rest.DoModal(nullptr), IDCANCEL);
    script.Stop();

    const RECT primary = PrimaryMonitor().rc, other = OtherMonitor().rc;
    EXPECT_TRUE(EqualRect(&window, &primary)) << Describe(window);
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_TRUE(EqualRect(&coverRects[0], &other)) << Describe(coverRects[0]);
    EXPECT_EQ(foreground, restWnd) << "the panel's window has the keyboard";
    // The panel in the middle of the primary, in the window's client coordinates.
    EXPECT_EQ(countdown.left, (primary.right - primary.left) / 2 - 161 + 130);
    EXPECT_EQ(countdown.top, (primary.bottom - primary.top) / 2 - 101 + 81);
    for (size_t i = 0; i < shown.size(); ++i) {
        const BYTE g = shown[i].second;
        EXPECT_EQ(shown[i].first, RGB(g, g, g))
            << FourColours[i / 2].name << (i % 2 ? " bottom" : " top");
    }
    EXPECT_FALSE(IsWindow(covers[0])) << "the cover outlived the rest";
}

TEST_F(TwoMonitorRest, ClickOnTheOtherMonitorKeepsTheRestAndTheKeyboard)
{
    CFullScreenDialog rest(s_snapshot.get(), 5);
    bool openAfterClick = false;
    HWND foreground = nullptr, cover = nullptr, restWnd = nullptr;
    CDialogScript script;
    script.Then(500, [&] { ClickAt(Centre(OtherMonitor().rc)); });
    script.Then(500, [&] {
        restWnd = rest.m_hWnd;
        openAfterClick = IsWindowVisible(rest.m_hWnd) != 0;
        foreground = GetForegroundWindow();
        cover = rest.CoverWindows().empty() ? nullptr : rest.CoverWindows()[0];
    });
    // The key goes wherever the keyboard is: only the rest window ends on it.
    script.Key(0, VK_ESCAPE);
    script.Then(1500, [&] { PostMessageW(rest.m_hWnd, WM_COMMAND, IDCLOSE, 0); });
    script.Start();
    EXPECT_EQ(rest.DoModal(nullptr), IDCANCEL) << "Escape after the click did not reach the rest";
    script.Stop();
    EXPECT_TRUE(openAfterClick);
    EXPECT_EQ(foreground, restWnd);
    EXPECT_NE(cover, nullptr);
    EXPECT_FALSE(IsWindow(cover));
}

TEST_F(TwoMonitorRest, EveryOtherWayOutEndsItOnEveryMonitor)
{
    enum Event { ACTIVATE_OTHER, SESSION_LOCK, TIME_UP, CLOSE_COMMAND };
    const struct {
        const char *name;
        Event event;
        INT_PTR result;
    } cases[] = {
        {"another program takes the activation", ACTIVATE_OTHER, 0},
        {"the screen is locked", SESSION_LOCK, 0},
        {"the time is up", TIME_UP, 0},
        {"a close request", CLOSE_COMMAND, IDCLOSE},
    };
    for (const auto &c : cases) {
        CFullScreenDialog rest(s_snapshot.get(), 1);
        HWND other = nullptr;
        std::vector<HWND> covers;
        CDialogScript script;
        script.Then(500, [&] {
            covers = rest.CoverWindows();
            switch (c.event) {
            case ACTIVATE_OTHER:
                other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 10, 10, 100,
                                        100, nullptr, nullptr, nullptr, nullptr);
                SetForegroundWindow(other);
                break;
            case SESSION_LOCK:
                PostMessageW(rest.m_hWnd, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, ThisSessionId());
                break;
            case TIME_UP:
                KillTimer(rest.m_hWnd, CFullScreenDialog::ID_COUNTDOWN_TIMER);
                for (int i = 0; i < 60; ++i)
                    PostMessageW(rest.m_hWnd, WM_TIMER, CFullScreenDialog::ID_COUNTDOWN_TIMER, 0);
                break;
            case CLOSE_COMMAND:
                PostMessageW(rest.m_hWnd, WM_COMMAND, IDCLOSE, 0);
                break;
            }
        });
        script.Then(3000, [&] { PostMessageW(rest.m_hWnd, WM_COMMAND, IDABORT, 0); });
        script.Start();
        EXPECT_EQ(rest.DoModal(nullptr), c.result) << c.name;
        script.Stop();
        ASSERT_EQ(covers.size(), 1u) << c.name;
        EXPECT_FALSE(IsWindow(covers[0])) << c.name << ": the cover outlived the rest";
        if (other)
            DestroyWindow(other);
    }
}

// A monitor list of the test's own, changed while the rest lasts; the rest window asks for
// it on its own (a running program is not always told) and on the display change message.
std::vector<CMonitorArea> g_fakeMonitors;
std::vector<CMonitorArea> FakeMonitors()
{
    return g_fakeMonitors;
}

TEST_F(TwoMonitorRest, FollowsMonitorsAddedRemovedAndAPrimaryChange)
{
    const TestMonitor p = PrimaryMonitor(), o = OtherMonitor();
    // A third monitor below the primary, beyond what the copy holds.
    const RECT third = {p.rc.left, p.rc.bottom, p.rc.right, p.rc.bottom + 600};
    g_fakeMonitors = {{p.rc, p.work, true, {}}, {o.rc, o.work, false, {}}};
    SetMonitorListSource(FakeMonitors);

    CFullScreenDialog rest(s_snapshot.get(), 5);
    auto coverRects = [&] {
        std::vector<RECT> rects;
        for (HWND c : rest.CoverWindows())
            rects.push_back(WindowRect(c));
        return rects;
    };
    auto covered = [&](const RECT &rc) {
        for (const RECT &r : coverRects()) {
            if (EqualRect(&r, &rc))
                return true;
        }
        return false;
    };
    bool thirdCovered = false, thirdGone = false, followedPrimary = false, byMessage = false;
    std::vector<HWND> removed;
    RECT windowAfterSwap = {}, countdownAfterSwap = {};
    CDialogScript script;
    script.Then(300, [&] { g_fakeMonitors.push_back({third, third, false, {}}); });
    script.Until(2000, [&] { return covered(third); });
    script.Then(0, [&] {
        thirdCovered = covered(third);
        removed = rest.CoverWindows();
        g_fakeMonitors.pop_back();
    });
    script.Until(2000, [&] { return rest.CoverWindows().size() == 1; });
    script.Then(0, [&] {
        thirdGone = !covered(third) && rest.CoverWindows().size() == 1;
        // The other monitor becomes the primary.
        g_fakeMonitors = {{o.rc, o.work, true, {}}, {p.rc, p.work, false, {}}};
    });
    script.Until(2000, [&] {
        const RECT now = WindowRect(rest.m_hWnd);
        return EqualRect(&o.rc, &now) != 0;
    });
    script.Then(0, [&] {
        windowAfterSwap = WindowRect(rest.m_hWnd);
        countdownAfterSwap = rest.CountdownText().Rect();
        followedPrimary = covered(p.rc);
        // The display change message is answered at once, without waiting for the timer.
        KillTimer(rest.m_hWnd, CFullScreenDialog::ID_MONITOR_TIMER);
        g_fakeMonitors.push_back({third, third, false, {}});
        SendMessageW(rest.m_hWnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800));
        byMessage = covered(third);
    });
    script.Key(100, VK_ESCAPE);
    script.Start();
    EXPECT_EQ(rest.DoModal(nullptr), IDCANCEL);
    script.Stop();

    EXPECT_TRUE(thirdCovered) << "a monitor added was not covered within 2 s";
    EXPECT_TRUE(thirdGone) << "a monitor removed kept its cover";
    EXPECT_TRUE(EqualRect(&windowAfterSwap, &o.rc)) << Describe(windowAfterSwap);
    EXPECT_EQ(countdownAfterSwap.left, (o.rc.right - o.rc.left) / 2 - 161 + 130);
    EXPECT_TRUE(followedPrimary) << "the old primary was left uncovered";
    EXPECT_TRUE(byMessage);
    for (HWND c : removed)
        EXPECT_FALSE(IsWindow(c));
}

CMonitorArea Named(const RECT &rc, bool primary, const wchar_t *name)
{
    CMonitorArea m = {rc, rc, primary, {}};
    lstrcpynW(m.szDevice, name, CCHDEVICENAME);
    return m;
}

// The primary's top-left is always (0, 0), so when the other monitor becomes the primary
// both move in the screen's coordinates; the grey copy must move with the monitor it was
// taken from (known by its name), not stay at the old coordinates. The monitors keep their
// places on the desk.
TEST_F(TwoMonitorRest, GreyCopyStaysWithItsMonitorWhenThePrimaryChanges)
{
    const RECT p = PrimaryMonitor().rc, o = OtherMonitor().rc;
    const int shift = o.left < 0 ? 1280 : -1280;  // the other monitor's new place is (0, 0)
    const RECT pAfter = {p.left + shift, p.top, p.right + shift, p.bottom};
    const RECT oAfter = {0, 0, o.right - o.left, o.bottom - o.top};
    g_fakeMonitors = {Named(p, true, L"\\\\.\\DISPLAY1"), Named(o, false, L"\\\\.\\DISPLAY2")};
    SetMonitorListSource(FakeMonitors);

    CFullScreenDialog rest(s_snapshot.get(), 5);
    bool swapped = false;
    POINT shifted = {};
    CDialogScript script;
    script.Then(300, [&] {
        g_fakeMonitors = {Named(oAfter, true, L"\\\\.\\DISPLAY2"),
                          Named(pAfter, false, L"\\\\.\\DISPLAY1")};
    });
    script.Until(2000, [&] {
        const std::vector<HWND> covers = rest.CoverWindows();
        const RECT rc = covers.empty() ? RECT{} : WindowRect(covers[0]);
        return EqualRect(&rc, &pAfter) != 0;
    });
    script.Then(300, [&] {
        const RECT window = WindowRect(rest.m_hWnd);
        swapped = EqualRect(&window, &oAfter) != 0;
        shifted = rest.SnapshotShift();
    });
    script.Key(0, VK_ESCAPE);
    script.Start();
    EXPECT_EQ(rest.DoModal(nullptr), IDCANCEL);
    script.Stop();

    EXPECT_TRUE(swapped) << "the panel did not follow the primary";
    // The monitors moved by `shift` (they may now lie beyond this display's screen, where
    // no pixel can be read back); the copy moved with them.
    EXPECT_EQ(shifted.x, shift);
    EXPECT_EQ(shifted.y, 0);
}

TEST_F(TwoMonitorRest, PromptStandsAtThePrimaryWorkAreaCorner)
{
    CPreFullScreenDialog prompt(1);
    RECT rc = {};
    CDialogScript script;
    script.Then(300, [&] {
        rc = WindowRect(prompt.m_hWnd);
        PostMessageW(prompt.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    script.Start();
    EXPECT_EQ(prompt.DoModal(nullptr), 1);
    script.Stop();
    const RECT work = PrimaryMonitor().work;
    EXPECT_EQ(rc.right, work.right) << Describe(rc);
    EXPECT_EQ(rc.bottom, work.bottom) << Describe(rc);
}

}  // namespace
