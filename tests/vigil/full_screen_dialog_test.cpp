// The rest window as the worker runs it: over the grey copy of a screen of known colours,
// counting down in minutes and seconds, fading the exercise pictures in from left to right,
// and ended by Escape, by losing activation, by a session change or when its time is up.
#include "vigil/full_screen_dialog.h"

#include "som/bitmap.h"
#include "som/dpi_scale.h"
#include "tests/vigil/dialog_test_script.h"
#include "tests/vigil/snapshot_test_screen.h"
#include "vigil/desktop_snapshot.h"
#include "vigil/grey_snapshot.h"
#include "vigil/image_table.h"

#include <gtest/gtest.h>

#include <wtsapi32.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the whole markup, colour included, so a comparison with the countdown checks its colour
// as well as its digits.
std::wstring Clock(const wchar_t *digits)
{
    return std::wstring(L"{&#color=0x246ce3}") + digits + L"{&#/color}";
}

// Reads the composed screen rather than the dialog's own DC, so a test sees what really shows at
// that point, whichever window drew it.
COLORREF ScreenPixel(int x, int y)
{
    HDC screen = GetDC(nullptr);
    COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return colour;
}

// Turns the snapshot's blue-first pixel into a COLORREF, so that it compares directly with what
// GetPixel returns.
COLORREF GreyAt(const CBitmapPixels &snapshot, int x, int y)
{
    const BgraPixel p = snapshot.At(x, y);
    return RGB(p.r, p.g, p.b);
}

// Element rectangles are in client coordinates and the click needs screen ones. Scripts call this
// from inside a step, since it needs the window handle and the current layout.
POINT CentreOf(const CFullScreenDialog &rest, const CSomWnd &element)
{
    const RECT &rc = element.Rect();
    return ScreenPoint(rest.m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

// Each test's rest window stands over the grey copy of the known-colour screen, taken as
// the scheduler takes it; the colour window is gone again before the rest window opens.
class FullScreenDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        HBITMAP slot = nullptr;
        // Must still stand when the desktop is captured two lines below. It goes at the end of
        // this function, before a test opens its rest window.
        CKnownColourScreen screen;
        CGreySnapshot *snapshot = nullptr;
        ASSERT_EQ(CaptureGreyDesktop(slot, &snapshot), 0);
        s_snapshot.reset(snapshot);
        // One monitor: its picture is the whole screen.
        s_pixels.reset(new CBitmapPixels(snapshot->Picture(0)));
    }
    static void TearDownTestSuite()
    {
        // The pixels were made from the snapshot's picture, so they go before the snapshot does.
        s_pixels.reset();
        s_snapshot.reset();
    }

    static int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
    static int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

    // Shared by the whole suite, so the screen is captured once. The tests only read them and hand
    // the dialog a plain pointer.
    static std::unique_ptr<CGreySnapshot> s_snapshot;
    static std::unique_ptr<CBitmapPixels> s_pixels;
};

std::unique_ptr<CGreySnapshot> FullScreenDialog::s_snapshot;
std::unique_ptr<CBitmapPixels> FullScreenDialog::s_pixels;

TEST_F(FullScreenDialog, CoversTheScreenWithTheGreySnapshotAndCountsDown)
{
    CFullScreenDialog rest(s_snapshot.get(), 1);
    // What the steps read is copied into these locals while the window is open. The checks come
    // after DoModal, when the window is gone.
    RECT window = {};
    DWORD exStyle = 0;
    POINT panel = {};
    RECT countdown = {}, settings = {};
    std::wstring firstClock, secondClock;
    std::vector<std::pair<COLORREF, COLORREF>> shownAndGrey;
    // The panel's pictures: the panel, 开启眼保健操, the bar and the header.
    const unsigned panelPictures[] = {130, 131, 147, 149};
    std::vector<unsigned> decoded;
    CDialogScript script;
    // The two readings fall at about 0.4 s and 1.4 s, either side of the first one-second tick and
    // well before the second, so a little delay does not change the clock they see.
    script.Then(400, [&] {
        for (unsigned id : panelPictures) {
            if (VigilImage(id).ForDpi(rest.Dpi()).Handle())
                decoded.push_back(id);
        }
        GetWindowRect(rest.m_hWnd, &window);
        exStyle = GetWindowLongW(rest.m_hWnd, GWL_EXSTYLE);
        panel = rest.PanelOrigin();
        countdown = rest.CountdownText().Rect();
        settings = rest.SettingsLink().Rect();
        firstClock = rest.CountdownText().Markup();
        for (int i = 0; i < KnownColourCount; ++i) {
            // Two points near the top and bottom edges, clear of the panel in the middle, show
            // that the copy reaches the full height of the screen.
            for (int y : {5, ScreenHeight() - 5}) {
                const int x = CKnownColourScreen::StripeCentre(i);
                shownAndGrey.push_back({ScreenPixel(x, y), GreyAt(*s_pixels, x, y)});
            }
        }
    });
    // The real timer ticks once a second.
    script.Then(1000, [&] { secondClock = rest.CountdownText().Markup(); });
    script.Key(0, VK_ESCAPE);
    script.Start();
    EXPECT_EQ(rest.DoModal(nullptr), IDCANCEL);
    script.Stop();

    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(window.right, ScreenWidth());
    EXPECT_EQ(window.bottom, ScreenHeight());
    // Topmost, and not a tool window, which a window manager would never give the keyboard.
    EXPECT_EQ(exStyle & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW), DWORD(WS_EX_TOPMOST));
    // The panel is 322 by 202 pixels at the normal scale, so half of it, 161 and 101, is taken
    // from the centre of the screen. The element positions below are offsets from this origin.
    EXPECT_EQ(panel.x, ScreenWidth() / 2 - 161);
    EXPECT_EQ(panel.y, ScreenHeight() / 2 - 101);
    EXPECT_EQ(countdown.left, panel.x + 130);
    EXPECT_EQ(countdown.top, panel.y + 81);
    EXPECT_EQ(settings.left, panel.x + 230);
    EXPECT_EQ(settings.top, panel.y + 150);
    EXPECT_EQ(firstClock, Clock(L"01 : 00"));
    EXPECT_EQ(secondClock, Clock(L"00 : 59"));
    // The entries come in pairs, top then bottom, for each colour: entry 5 is colour 5 / 2 = 2,
    // and 5 % 2 = 1 makes it the bottom one.
    for (size_t i = 0; i < shownAndGrey.size(); ++i) {
        EXPECT_EQ(shownAndGrey[i].first, shownAndGrey[i].second)
            << KnownColours[i / 2].name << (i % 2 ? " bottom" : " top");
        // The check above would also pass if the screen and the snapshot were wrong in the same
        // way. This one ties the snapshot to the grey expected for the colour.
        EXPECT_EQ(GetRValue(shownAndGrey[i].second), KnownColours[i / 2].grey);
    }
    // The next rest is hours away: the window's pictures go with it.
    EXPECT_EQ(decoded, (std::vector<unsigned>{130, 131, 147, 149})) << "decoded while shown";
    for (unsigned id : panelPictures)
        EXPECT_EQ(VigilImage(id).ForDpi(rest.Dpi()).Handle(), nullptr) << id << " stayed";
}

TEST_F(FullScreenDialog, EndsOnEscapeActivationLossAndSessionChange)
{
    enum Event {
        KEY_ESCAPE,
        KEY_ENTER_THEN_ESCAPE,
        ACTIVATE_OTHER,
        SESSION_LOCK,
        SESSION_REMOTE_CONNECT,
        OTHER_SESSION_LOGON,
        OTHER_SESSION_LOCK,
        COMMAND_IDCLOSE,
        COMMAND_IDCANCEL_CODE_1
    };
    const struct {
        const char *name;
        Event event;
        // 0 where the window ends by itself, the command's id where a command ends it. For an
        // event that should end nothing, IDCANCEL comes from the Escape sent at the end of the
        // script.
        INT_PTR result;
    } cases[] = {
        {"Escape", KEY_ESCAPE, IDCANCEL},
        {"Enter is taken and ignored", KEY_ENTER_THEN_ESCAPE, IDCANCEL},
        {"another window takes the activation", ACTIVATE_OTHER, 0},
        {"the screen is locked", SESSION_LOCK, 0},
        {"any other session change", SESSION_REMOTE_CONNECT, 0},
        // Another user's log-on or lock (a terminal server, fast user switching) ends nothing.
        {"another session's log-on ends nothing", OTHER_SESSION_LOGON, IDCANCEL},
        {"another session's lock ends nothing", OTHER_SESSION_LOCK, IDCANCEL},
        {"a standard dialog command", COMMAND_IDCLOSE, IDCLOSE},
        {"a command with another code ends nothing", COMMAND_IDCANCEL_CODE_1, IDCANCEL},
    };
    for (const auto &c : cases) {
        CFullScreenDialog rest(s_snapshot.get(), 5);
        HWND other = nullptr;
        bool openAfterFirstEvent = false;
        CDialogScript script;
        // The message values are captured by copy because these parameters are gone by the time
        // the step runs. The dialog is captured by reference because its handle does not exist
        // until DoModal has created the window.
        auto post = [&](UINT msg, WPARAM wParam, LPARAM lParam = 0) {
            return [&rest, msg, wParam, lParam] { PostMessageW(rest.m_hWnd, msg, wParam, lParam); };
        };
        // Any id but the test's own will do; the session need not exist.
        const LPARAM otherSession = ThisSessionId() + 1;
        switch (c.event) {
        case KEY_ESCAPE:
            script.Key(400, VK_ESCAPE);
            break;
        case KEY_ENTER_THEN_ESCAPE:
            script.Key(400, VK_RETURN);
            break;
        case ACTIVATE_OTHER:
            // Creating a visible window need not bring it to the front, so the step also asks for
            // the foreground, which takes the activation from the rest window.
            script.Then(400, [&] {
                other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 10, 10, 100,
                                        100, nullptr, nullptr, nullptr, nullptr);
                SetForegroundWindow(other);
            });
            break;
        case SESSION_LOCK:
            script.Then(400, post(WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, ThisSessionId()));
            break;
        case SESSION_REMOTE_CONNECT:
            script.Then(400, post(WM_WTSSESSION_CHANGE, WTS_REMOTE_CONNECT, ThisSessionId()));
            break;
        case OTHER_SESSION_LOGON:
            script.Then(400, post(WM_WTSSESSION_CHANGE, WTS_SESSION_LOGON, otherSession));
            break;
        case OTHER_SESSION_LOCK:
            script.Then(400, post(WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, otherSession));
            break;
        case COMMAND_IDCLOSE:
            script.Then(400, post(WM_COMMAND, IDCLOSE));
            break;
        case COMMAND_IDCANCEL_CODE_1:
            script.Then(400, post(WM_COMMAND, MAKEWPARAM(IDCANCEL, 1)));
            break;
        }
        // What should have ended nothing leaves the window open; Escape then ends it.
        script.Then(500, [&] {
            // Runs inside the dialog's loop, so it is not reached if the first event ended the
            // window, and the flag then stays false.
            openAfterFirstEvent = IsWindowVisible(rest.m_hWnd) != 0;
            // SendInput goes to whatever has the keyboard, so the rest window is brought to the
            // front before the closing Escape.
            SetForegroundWindow(rest.m_hWnd);
        });
        script.Key(100, VK_ESCAPE);
        script.Start();
        const DWORD start = GetTickCount();
        EXPECT_EQ(rest.DoModal(nullptr), c.result) << c.name;
        const DWORD elapsed = GetTickCount() - start;
        script.Stop();
        // The four events that should leave the window open. A new case of that kind must be added
        // here too, or it will be held to the short time limit.
        const bool endsAtOnce = c.event != KEY_ENTER_THEN_ESCAPE &&
                                c.event != COMMAND_IDCANCEL_CODE_1 &&
                                c.event != OTHER_SESSION_LOGON && c.event != OTHER_SESSION_LOCK;
        EXPECT_EQ(openAfterFirstEvent, !endsAtOnce) << c.name;
        // The event comes at 400 ms and the next step not before 900 ms, so an end under 800 ms
        // can only be the event's doing. A window that stays open gets its Escape at about 1000
        // ms, which leaves 500 ms of slack.
        EXPECT_LT(elapsed, endsAtOnce ? 800u : 1500u) << c.name;
        // The test owns this window. Left standing, it would lie over the rest windows of the
        // cases that follow.
        if (other)
            DestroyWindow(other);
    }
}

// Each tick shows the seconds left and then counts one off; the tick that finds none left
// ends the window. The last clock shown is therefore 00 : 01, and the window ends on the
// minutes x 60th tick after the one it ran at initialisation.
TEST_F(FullScreenDialog, TimeUpEndsItOnTheLastTick)
{
    // The limit comes from the seconds: 35791394 x 60 = 2147483640 still fits an int, whose
    // largest value is 2147483647, while 35791395 x 60 does not. Cut off at that largest value,
    // the rest shows 35791394 minutes and the 7 seconds left over. Minutes are not carried into
    // hours, so two hours read 120 : 00.
    const struct {
        int minutes;
        const wchar_t *first;
        bool runToEnd;
    } cases[] = {
        {1, L"01 : 00", true},
        {5, L"05 : 00", true},
        {120, L"120 : 00", false},
        {35791394, L"35791394 : 00", false},
        // More seconds than an int holds: the rest is as long as it can be, never negative.
        {35791395, L"35791394 : 07", false},
        {INT_MAX, L"35791394 : 07", false},
    };
    for (const auto &c : cases) {
        CFullScreenDialog rest(s_snapshot.get(), c.minutes);
        std::wstring first, last;
        bool openBeforeLastTick = false;
        CDialogScript script;
        // The window's own timer is stopped so that the ticks posted here are its only clock.
        script.Then(300, [&] {
            KillTimer(rest.m_hWnd, CFullScreenDialog::ID_COUNTDOWN_TIMER);
            // At 300 ms the window's own one-second timer has not yet fired, so this is still the
            // clock set at initialisation.
            first = rest.CountdownText().Markup();
            if (!c.runToEnd)
                return;
            // For one minute this posts 59 ticks. The window opens showing 60 seconds, the first
            // tick shows 59 and the 59th shows 1, so the 60th, posted by the last step, is the one
            // that finds nothing left.
            for (int i = 1; i < c.minutes * 60; ++i)  // all but the last
                PostMessageW(rest.m_hWnd, WM_TIMER, CFullScreenDialog::ID_COUNTDOWN_TIMER, 0);
        });
        // Lets the posted ticks drain before the clock is read. With nothing posted, as in the
        // long cases, it passes at once.
        script.Until(10000, [&] { return GetQueueStatus(QS_POSTMESSAGE) == 0; });
        script.Then(100, [&] {
            // Read before the final tick is posted, while the window should still be open with one
            // second on the clock.
            last = rest.CountdownText().Markup();
            openBeforeLastTick = IsWindowVisible(rest.m_hWnd) != 0;
            if (c.runToEnd)
                PostMessageW(rest.m_hWnd, WM_TIMER, CFullScreenDialog::ID_COUNTDOWN_TIMER, 0);
            else
                PostMessageW(rest.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        });
        script.Start();
        // Running out of time gives 0, which tells it apart from the command that closes the long
        // cases.
        EXPECT_EQ(rest.DoModal(nullptr), c.runToEnd ? 0 : IDCANCEL) << c.minutes;
        script.Stop();
        EXPECT_EQ(first, Clock(c.first)) << c.minutes;
        if (c.runToEnd) {
            EXPECT_EQ(last, Clock(L"00 : 01")) << c.minutes;
            EXPECT_TRUE(openBeforeLastTick) << c.minutes;
        }
    }
}

TEST_F(FullScreenDialog, ExercisePicturesFadeInOneAfterAnotherLeftToRight)
{
    CFullScreenDialog rest(s_snapshot.get(), 5);
    // Four pictures 220 wide with three gaps of 45, 135 in all, centred as one row. On a screen
    // 1920 wide x0 is (1920 - 880 - 135) / 2 = 452, and the second picture starts at 452 + 265 =
    // 717.
    const int w = 220, x0 = (ScreenWidth() - 4 * w - 135) / 2;
    std::vector<int> tops;  // the image at the top of the stack, each time it changes
    // The back of the vector is the top of the stack. Images are told apart by address, which
    // matches the table's own entries at the normal scale; at another DPI the stack holds the
    // ForDpi image instead. An empty stack gives 0 and an unknown image -1.
    auto topImage = [&] {
        const auto &stack = rest.PictureStack();
        return stack.empty()                            ? 0
               : stack.back().image == &VigilImage(140) ? 140
               : stack.back().image == &VigilImage(141) ? 141
               : stack.back().image == &VigilImage(142) ? 142
               : stack.back().image == &VigilImage(143) ? 143
                                                        : -1;
    };
    // The centre of each picture, on the screen and in the snapshot under it.
    auto pictureCentres = [&](std::vector<std::pair<COLORREF, COLORREF>> &out) {
        out.clear();
        for (int i = 0; i < 4; ++i) {
            // The middle of the picture, at y 50 + 110 = 160.
            const int x = x0 + i * (w + 45) + w / 2, y = 50 + w / 2;
            out.push_back({ScreenPixel(x, y), GreyAt(*s_pixels, x, y)});
        }
    };
    std::vector<CExercisePicture> pushed;
    bool exerciseView = false, countdownViewAgain = false;
    std::vector<std::pair<COLORREF, COLORREF>> faded, afterStop;
    size_t restartedDepth = 0;
    // Starts at a value that fails the check at the end, so a step that never ran cannot pass for
    // a fresh fade.
    BYTE restartedFade = 255;
    int restartedTop = 0;
    // Which pictures are decoded, sampled as they fade in and once all have: one at a time.
    size_t mostDecoded = 0, decodedAfterFades = 99;
    // Counts the images that hold a bitmap at the dialog's DPI; each comparison adds 0 or 1.
    auto decodedPictures = [&] {
        size_t count = 0;
        for (unsigned id = 140; id <= 143; ++id)
            count += VigilImage(id).ForDpi(rest.Dpi()).Handle() != nullptr;
        return count;
    };

    CDialogScript script;
    script.Sample([&] {
        // A tick may find no window, and then there is no stack to look at.
        const int top = rest.m_hWnd ? topImage() : 0;
        // Notes a top image only when it differs from the last one, so a fade lasting many ticks
        // leaves a single entry.
        if (tops.empty() || tops.back() != top)
            tops.push_back(top);
        if (rest.m_hWnd)
            mostDecoded = std::max(mostDecoded, decodedPictures());
    });
    script.Click(300, [&] { return CentreOf(rest, rest.StartButton()); });
    // Soon enough after the click that the first picture is still fading, so the copy holds all
    // four.
    script.Then(20, [&] {
        pushed = rest.PictureStack();
        exerciseView = rest.StopButton().IsVisible() && !rest.StartButton().IsVisible();
    });
    // The stack empties when the last picture has finished. A time-out is not reported here: the
    // script simply goes on, and the checks on the order and on the drawn pictures show it.
    script.Until(15000, [&] { return rest.PictureStack().empty(); });
    script.Then(100, [&] {
        pictureCentres(faded);
        decodedAfterFades = decodedPictures();
    });
    // The point is worked out when the step runs, so it follows the layout the window has by then.
    script.Click(0, [&] { return CentreOf(rest, rest.StopButton()); });
    // Allows time for the view to change back and for the grey copy to be painted over the
    // pictures.
    script.Then(300, [&] {
        pictureCentres(afterStop);
        countdownViewAgain = rest.StartButton().IsVisible() && !rest.StopButton().IsVisible();
    });
    script.Click(0, [&] { return CentreOf(rest, rest.StartButton()); });
    // No delay, so that the new fade is caught near its beginning.
    script.Then(0, [&] {
        restartedDepth = rest.PictureStack().size();
        restartedTop = topImage();
        if (restartedDepth)
            restartedFade = rest.PictureStack().back().fade;
    });
    script.Key(0, VK_ESCAPE);
    script.Start();
    EXPECT_EQ(rest.DoModal(nullptr), IDCANCEL);
    script.Stop();

    // Pushed right to left, all at y 50, the leftmost on top.
    ASSERT_EQ(pushed.size(), 4u);
    // The last one pushed is the leftmost: i = 0 looks at pushed[3], which must be picture 140 at
    // x0.
    for (int i = 0; i < 4; ++i) {
        const CExercisePicture &p = pushed[3 - i];
        EXPECT_EQ(p.image, &VigilImage(140 + i));
        EXPECT_EQ(p.x, x0 + i * (w + 45));
        EXPECT_EQ(p.y, 50);
    }
    EXPECT_TRUE(exerciseView);
    // 0 before the click, the four pictures in turn, 0 once the stack is empty, and 140 again
    // after the second start.
    EXPECT_EQ(tops, (std::vector<int>{0, 140, 141, 142, 143, 0, 140})) << "the order of fades";
    // After the fades the screen must differ from the grey copy at each centre; after the stop it
    // must match it again.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(faded[i].first, faded[i].second) << "picture " << 140 + i << " was not drawn";
        EXPECT_EQ(afterStop[i].first, afterStop[i].second)
            << "picture " << 140 + i << " outlived the repaint";
    }
    EXPECT_TRUE(countdownViewAgain);
    EXPECT_EQ(mostDecoded, 1u) << "exercise pictures held at once";
    EXPECT_EQ(decodedAfterFades, 0u) << "a picture stayed decoded after its fade";
    EXPECT_EQ(restartedDepth, 4u) << "a second start begins again from the first picture";
    EXPECT_EQ(restartedTop, 140);
    // A low fade shows that the first picture starts anew rather than going on from where it had
    // been.
    EXPECT_LT(restartedFade, 40);
}

// Its monitor takes another scale during the rest: the window keeps covering the monitor in
// its own pixels, and the panel, its elements and the exercise pictures (which fade in again)
// are laid out at the new DPI.
TEST_F(FullScreenDialog, MovedToAnotherScaleThePanelAndThePicturesAreLaidOutAgain)
{
    CFullScreenDialog rest(s_snapshot.get(), 5);
    // Twice the standard 96, so the sizes expected below are double those of the other tests.
    const SomDpi to{192};
    // A rectangle plainly unlike the monitor, from 10, 20 to 810, 620. A window that took it, as
    // one normally does on this message, would fail the comparison with the screen.
    const RECT suggested = {10, 20, 10 + to.Scale(400), 20 + to.Scale(300)};
    RECT window = {};
    POINT panel = {};
    RECT stop = {};
    UINT dpi = 0;
    std::vector<CExercisePicture> pictures;
    CDialogScript script;
    script.Click(300, [&] { return CentreOf(rest, rest.StartButton()); });
    script.Then(100, [&] {
        // Sent rather than posted: the window has handled the change before the next line reads
        // its layout. The two halves of wParam carry the horizontal and the vertical DPI.
        SendMessageW(rest.m_hWnd, WM_DPICHANGED, MAKEWPARAM(to.dpi, to.dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        GetWindowRect(rest.m_hWnd, &window);
        dpi = rest.Dpi();
        panel = rest.PanelOrigin();
        stop = rest.StopButton().Rect();
        pictures = rest.PictureStack();
    });
    script.Key(100, VK_ESCAPE);
    script.Start();
    EXPECT_EQ(rest.DoModal(nullptr), IDCANCEL);
    script.Stop();

    EXPECT_EQ(dpi, to.dpi);
    const RECT screen = {0, 0, ScreenWidth(), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(EqualRect(&window, &screen)) << "the window left its monitor";
    // 322 becomes 644 here, so the panel starts 322 pixels left of the centre.
    EXPECT_EQ(panel.x, screen.right / 2 - to.Scale(322) / 2);
    EXPECT_EQ(panel.y, screen.bottom / 2 - to.Scale(202) / 2);
    EXPECT_EQ(stop.left, panel.x + to.Scale(226));
    EXPECT_EQ(stop.top, panel.y + to.Scale(124));
    ASSERT_EQ(pictures.size(), 4u) << "the pictures fade in again from the first";
    const int w = VigilImage(140).ForDpi(to.dpi).FrameWidth();
    EXPECT_EQ(w, to.Scale(220));
    // The row may be wider than the screen: at 1920 it is (1920 - 1760 - 270) / 2 = -55, so the
    // first picture starts beyond the left edge. The expected position stays centred and is not
    // held at 0.
    const int x0 = (screen.right - 4 * w - 3 * to.Scale(45)) / 2;
    for (int i = 0; i < 4; ++i) {
        const CExercisePicture &p = pictures[3 - i];
        // The stack must now point at the image for the new DPI, not at the table's entry itself.
        EXPECT_EQ(p.image, &VigilImage(140 + i).ForDpi(to.dpi));
        EXPECT_EQ(p.x, x0 + i * (w + to.Scale(45)));
        EXPECT_EQ(p.y, to.Scale(50));
    }
}

TEST_F(FullScreenDialog, SettingsWindowKeepsTheRestOpenWhileItIsOpen)
{
    enum Then { CLICK_THE_REST_WINDOW, END_THE_REST };
    const struct {
        const char *name;
        Then then;
    } cases[] = {
        {"a click beside the settings window closes it; the rest goes on", CLICK_THE_REST_WINDOW},
        {"the rest ends with the settings window open, and takes it along", END_THE_REST},
    };
    for (const auto &c : cases) {
        CFullScreenDialog rest(s_snapshot.get(), 5);
        POINT link = {};
        HWND settings = nullptr, owner = nullptr, restWnd = nullptr;
        RECT settingsRect = {};
        // These flags start at the opposite of what is expected, so a step that did not run shows
        // up as a failure.
        bool flagWhileOpen = false, restOpenWhileSettings = false;
        bool flagAfterClose = true, restOpenAfterClose = false;
        CDialogScript script;
        // Keeps the point that was clicked, because the settings window is placed relative to it.
        script.Click(300, [&] { return link = CentreOf(rest, rest.SettingsLink()); });
        script.Then(300, [&] {
            // The handle is taken while the window is open. It is needed after DoModal, to see
            // whether the window is still there.
            settings = FindWindowW(L"OrvaneViridelSetting", nullptr);
            owner = GetWindow(settings, GW_OWNER);
            restWnd = rest.m_hWnd;
            GetWindowRect(settings, &settingsRect);
            flagWhileOpen = rest.IsSettingsOpen();
            restOpenWhileSettings = IsWindowVisible(rest.m_hWnd) != 0;
        });
        if (c.then == CLICK_THE_REST_WINDOW) {
            // A point in the corner, over the rest window but away from its panel. The click takes
            // the activation from the settings window, which closes it.
            script.Click(0, [] { return POINT{20, 20}; });
            script.Then(300, [&] {
                flagAfterClose = rest.IsSettingsOpen();
                restOpenAfterClose = IsWindowVisible(rest.m_hWnd) != 0;
                // Makes sure the Escape that follows reaches the rest window.
                SetForegroundWindow(rest.m_hWnd);
            });
            script.Key(100, VK_ESCAPE);
        } else {
            // Ends the rest with the settings window still open, which makes the rest window take
            // down what it owns.
            script.Then(0, [&] { PostMessageW(rest.m_hWnd, WM_COMMAND, IDCANCEL, 0); });
        }
        script.Start();
        EXPECT_EQ(rest.DoModal(nullptr), IDCANCEL) << c.name;
        script.Stop();

        ASSERT_NE(settings, nullptr) << c.name;
        EXPECT_EQ(owner, restWnd) << c.name;
        // The settings window opens 10 pixels to the right of the click and 15 below it.
        EXPECT_EQ(settingsRect.left, link.x + 10) << c.name;
        EXPECT_EQ(settingsRect.top, link.y + 15) << c.name;
        EXPECT_TRUE(flagWhileOpen) << c.name;
        EXPECT_TRUE(restOpenWhileSettings) << c.name;
        if (c.then == CLICK_THE_REST_WINDOW) {
            EXPECT_FALSE(flagAfterClose) << c.name;
            EXPECT_TRUE(restOpenAfterClose) << c.name;
        }
        // Holds for both cases: closed by the click in one, gone with its owner in the other.
        EXPECT_FALSE(IsWindow(settings)) << c.name << ": the settings window outlived the rest";
        EXPECT_EQ(rest.SettingDlg(), nullptr) << c.name;
    }
}

TEST(FullScreenDialogWithoutSnapshot, KeepsItsTemplateSizeAndStillCountsDown)
{
    CFullScreenDialog rest(nullptr, 5);
    // The template's size in dialog units. MapDialogRect turns it into pixels using the dialog's
    // font, so that is done in the step, while the window exists.
    RECT window = {}, mapped = {0, 0, 187, 98};
    POINT panel = {};
    RECT countdown = {};
    std::wstring clock;
    CDialogScript script;
    script.Then(300, [&] {
        GetWindowRect(rest.m_hWnd, &window);
        MapDialogRect(rest.m_hWnd, &mapped);
        panel = rest.PanelOrigin();
        countdown = rest.CountdownText().Rect();
        clock = rest.CountdownText().Markup();
        PostMessageW(rest.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    script.Start();
    EXPECT_EQ(rest.DoModal(nullptr), IDCANCEL);
    script.Stop();
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(window.right - window.left, mapped.right);
    EXPECT_EQ(window.bottom - window.top, mapped.bottom);
    // With no picture to cover, the panel sits at -1, -1 in the small window. The countdown keeps
    // the same offset from it, 130 and 81, as in the full-screen layout.
    EXPECT_EQ(panel.x, -1);
    EXPECT_EQ(panel.y, -1);
    EXPECT_EQ(countdown.left, -1 + 130);
    EXPECT_EQ(countdown.top, -1 + 81);
    EXPECT_EQ(clock, Clock(L"05 : 00"));
}

// A snapshot without a single picture is no snapshot: the window is seen at its template's
// size, never shrunk to nothing and invisible until an end event.
TEST(FullScreenDialogWithoutSnapshot, EmptySnapshotKeepsTheTemplateSize)
{
    // A valid pointer to a snapshot with no pictures, which a check for null alone would let
    // through. It is declared before the dialog and so outlives it.
    CGreySnapshot empty;
    CFullScreenDialog rest(&empty, 5);
    RECT window = {}, mapped = {0, 0, 187, 98};
    bool visible = false;
    CDialogScript script;
    script.Then(300, [&] {
        GetWindowRect(rest.m_hWnd, &window);
        MapDialogRect(rest.m_hWnd, &mapped);
        visible = IsWindowVisible(rest.m_hWnd) != 0;
        // Ends the window by a session change instead of a command, so the 0 below also shows that
        // such an event reaches a window of this size.
        PostMessageW(rest.m_hWnd, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, ThisSessionId());
    });
    script.Start();
    EXPECT_EQ(rest.DoModal(nullptr), 0);
    script.Stop();
    EXPECT_TRUE(visible);
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(window.right, mapped.right);
    EXPECT_EQ(window.bottom, mapped.bottom);
    // The panel is placed as it is with no snapshot at all.
    EXPECT_EQ(rest.PanelOrigin().x, -1);
}

}  // namespace
