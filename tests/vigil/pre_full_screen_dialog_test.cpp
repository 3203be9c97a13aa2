// The pre-rest prompt as the worker runs it: modal, placed at the work area's bottom-right
// corner with its rounded shape, counting ten seconds down on its own timer, and ended by
// real clicks and keys with the results the scheduler acts on.
#include "vigil/pre_full_screen_dialog.h"

#include "som/bitmap.h"
#include "tests/vigil/dialog_test_script.h"
#include "vigil/image_table.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

// The number the countdown element shows, read back from its markup.
int ShownSeconds(const CPreFullScreenDialog &prompt)
{
    const std::wstring &markup = prompt.CountdownText().Markup();
    // Looks for the end of the opening colour tag and the space after it, then skips both
    // characters. _wtoi stops at the first character that is not a digit, so the closing tag after
    // the number does no harm. Without such a tag the result is -1, which is no valid count.
    const size_t at = markup.find(L"} ");
    return at == std::wstring::npos ? -1 : _wtoi(markup.c_str() + at + 2);
}

// Needs the living window to turn client coordinates into screen ones, so the tests call it from
// within script steps.
POINT CentreOf(const CPreFullScreenDialog &prompt, const CSomWnd &element)
{
    const RECT &rc = element.Rect();
    return ScreenPoint(prompt.m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

TEST(PreFullScreenDialog, SitsAtTheWorkAreasBottomRightInItsRoundedShape)
{
    CPreFullScreenDialog prompt(2);
    RECT window = {}, work = {};
    DWORD style = 0, exStyle = 0;
    // GetWindowRgn copies into a region that must already exist, hence the empty one made here.
    // The test owns it and deletes it at the end.
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    int regionKind = ERROR;
    std::wstring firstLine;
    CDialogScript script;
    script.Then(300, [&] {
        GetWindowRect(prompt.m_hWnd, &window);
        // The work area leaves out the taskbar, so the prompt is expected beside it and not
        // beneath it.
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        style = GetWindowLongW(prompt.m_hWnd, GWL_STYLE);
        exStyle = GetWindowLongW(prompt.m_hWnd, GWL_EXSTYLE);
        regionKind = GetWindowRgn(prompt.m_hWnd, shape);
        firstLine = prompt.FirstLine().Markup();
        // The prompt turns the cancel command into its own result, so DoModal returns 1 for a
        // skipped rest and not IDCANCEL.
        PostMessageW(prompt.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    script.Start();
    EXPECT_EQ(prompt.DoModal(nullptr), 1);
    script.Stop();

    // With a work area ending at (1920, 1040) the prompt of 322 x 202 starts at (1598, 838).
    EXPECT_EQ(window.left, work.right - 322);
    EXPECT_EQ(window.top, work.bottom - 202);
    EXPECT_EQ(window.right, work.right);
    EXPECT_EQ(window.bottom, work.bottom);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_EQ(exStyle & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE),
              DWORD(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE));
    EXPECT_NE(firstLine.find(L"{&#color=0x246ce3} 2 {&#/color}"), std::wstring::npos);

    // A plain rectangle would be reported as SIMPLEREGION and a window without a region as ERROR,
    // so this already proves that some of the shape is cut away.
    ASSERT_EQ(regionKind, COMPLEXREGION);
    // Region points count from the window's corner, so the last pixel is (321, 201) and x = 322 is
    // outside. The middles of the edges belong to the shape, the corners and their neighbours one
    // pixel in do not, and (3, 3) does again.
    const struct {
        int x, y;
        bool inside;
    } points[] = {
        {161, 101, true},  {161, 0, true}, {0, 101, true},   {321, 101, true},
        {161, 201, true},  {0, 0, false},  {321, 0, false},  {0, 201, false},
        {321, 201, false}, {1, 1, false},  {320, 1, false},  {1, 200, false},
        {320, 200, false}, {3, 3, true},   {318, 198, true}, {322, 101, false},
    };
    for (const auto &p : points)
        EXPECT_EQ(PtInRegion(shape, p.x, p.y) != 0, p.inside) << "(" << p.x << ", " << p.y << ")";
    DeleteObject(shape);
}

TEST(PreFullScreenDialog, CountsTenSecondsDownThenStartsTheRest)
{
    CPreFullScreenDialog prompt(1);
    std::vector<int> shown;
    CDialogScript script;
    // Keeps a number only when it differs from the last one kept, and only while the window
    // exists, so the list holds the sequence of numbers shown however often it is sampled.
    script.Sample([&] {
        const int seconds = ShownSeconds(prompt);
        if (prompt.m_hWnd && (shown.empty() || shown.back() != seconds))
            shown.push_back(seconds);
    });
    script.Start();
    const DWORD start = GetTickCount();
    EXPECT_EQ(prompt.DoModal(nullptr), 0);
    const DWORD elapsed = GetTickCount() - start;
    script.Stop();
    // Told apart from "立即休息": a call that began meanwhile holds this rest back.
    EXPECT_TRUE(prompt.RanOut());

    // A skipped number, a repeated one after a change or a final 0 would make the lists differ:
    // the tick after 1 ends the prompt without showing anything new.
    EXPECT_EQ(shown, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // Ten ticks of one second are about 10000 ms. The lower limit allows for timer inaccuracy and
    // the upper one for a busy machine.
    EXPECT_GE(elapsed, 9500u);
    EXPECT_LE(elapsed, 13000u);
}

TEST(PreFullScreenDialog, ClicksAndKeysEndItWithTheirResults)
{
    enum Input { CLICK_REST_NOW, CLICK_CLOSE, CLICK_NOT_NOW, KEY_ENTER, KEY_ESCAPE };
    const struct {
        const char *name;
        Input input;
        INT_PTR result;
    } cases[] = {
        {"立即休息 starts the rest", CLICK_REST_NOW, 0},
        {"the close button skips it", CLICK_CLOSE, 1},
        {"暂不休息 skips it", CLICK_NOT_NOW, 1},
        {"Enter starts the rest", KEY_ENTER, 0},
        {"Escape skips it", KEY_ESCAPE, 1},
    };
    for (const auto &c : cases) {
        CPreFullScreenDialog prompt(1);
        CDialogScript script;
        switch (c.input) {
        case CLICK_REST_NOW:
            script.Click(300, [&] { return CentreOf(prompt, prompt.RestNowButton()); });
            break;
        case CLICK_CLOSE:
            script.Click(300, [&] { return CentreOf(prompt, prompt.CloseButton()); });
            break;
        case CLICK_NOT_NOW:
            script.Click(300, [&] { return CentreOf(prompt, prompt.NotNowLink()); });
            break;
        case KEY_ENTER:
        case KEY_ESCAPE:
            // The prompt is shown without taking activation; keys need it to be active.
            script.Then(300, [&] { SetForegroundWindow(prompt.m_hWnd); });
            // Runs 200 ms after the window was brought forward, which gives the activation time to
            // arrive before the key is typed.
            script.Key(200, c.input == KEY_ENTER ? VK_RETURN : VK_ESCAPE);
            break;
        }
        script.Start();
        const DWORD start = GetTickCount();
        EXPECT_EQ(prompt.DoModal(nullptr), c.result) << c.name;
        // Well before the countdown would have ended it with 0.
        EXPECT_LT(GetTickCount() - start, 5000u) << c.name;
        // Enter and the rest-now button give 0 just as the countdown does, so only this flag shows
        // that the user decided.
        EXPECT_FALSE(prompt.RanOut()) << c.name;
        script.Stop();
    }
}

// Hours pass between two prompts, and the rest that follows shows none of its pictures.
TEST(PreFullScreenDialog, ItsPicturesAreGivenBackWhenItCloses)
{
    const unsigned ids[] = {134, 135, 136};  // background, 立即休息, close
    CPreFullScreenDialog prompt(1);
    std::vector<unsigned> shown;
    CDialogScript script;
    script.Then(300, [&] {
        for (unsigned id : ids) {
            // Handle() is used as a query: it is non-null here while the pictures are in use and
            // must be null after the prompt has closed.
            if (VigilImage(id).ForDpi(prompt.Dpi()).Handle())
                shown.push_back(id);
        }
        PostMessageW(prompt.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    script.Start();
    EXPECT_EQ(prompt.DoModal(nullptr), 1);
    script.Stop();
    EXPECT_EQ(shown, (std::vector<unsigned>{134, 135, 136})) << "decoded while shown";
    for (unsigned id : ids)
        EXPECT_EQ(VigilImage(id).ForDpi(prompt.Dpi()).Handle(), nullptr) << id << " stayed";
}

TEST(PreFullScreenDialog, PressOnItsEmptyAreaDragsItAndOnAButtonDoesNot)
{
    // Plain text counts as empty area and drags the window, while a press on a button belongs to
    // the button.
    const struct {
        const char *name;
        POINT press;  // client point
        bool moves;
    } cases[] = {
        {"the title strip", {100, 10}, true},
        {"a plain text line", {140, 113}, true},
        {"the close button", {293, 9}, false},
    };
    for (const auto &c : cases) {
        CPreFullScreenDialog prompt(1);
        RECT before = {}, after = {};
        POINT pt = {};  // the press, on the screen
        CDialogScript script;
        script.Then(300, [&] {
            GetWindowRect(prompt.m_hWnd, &before);
            pt = ScreenPoint(prompt.m_hWnd, c.press.x, c.press.y);
            // The pointer is in place before the button goes down in the next step, so the press
            // lands on the chosen spot.
            SendPointerTo(pt.x, pt.y);
        });
        script.Then(150, [] { SendLeftButton(true); });
        // Moves in two stages with the button held. Both are measured from the press point, so the
        // pointer ends 100 left and 80 up, not at the sum of the two.
        script.Then(150, [&] { SendPointerTo(pt.x - 60, pt.y - 40); });
        script.Then(150, [&] { SendPointerTo(pt.x - 100, pt.y - 80); });
        script.Then(150, [] { SendLeftButton(false); });
        script.Then(300, [&] {
            GetWindowRect(prompt.m_hWnd, &after);
            PostMessageW(prompt.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        });
        script.Start();
        EXPECT_EQ(prompt.DoModal(nullptr), 1) << c.name;
        script.Stop();
        // A dragged window has to follow the pointer exactly, so its shift equals the pointer's
        // total way from press to release.
        const POINT moved = {after.left - before.left, after.top - before.top};
        if (c.moves) {
            EXPECT_EQ(moved.x, -100) << c.name;
            EXPECT_EQ(moved.y, -80) << c.name;
        } else {
            EXPECT_EQ(moved.x, 0) << c.name;
            EXPECT_EQ(moved.y, 0) << c.name;
        }
    }
}

}  // namespace

namespace {

// Moved onto a monitor of 200 %: the prompt takes the suggested rectangle, its shape and its
// elements at the new scale, and a click on the scaled "立即休息" still starts the rest.
TEST(PreFullScreenDialog, MovedToAnotherScaleItIsLaidOutAgainInTheSuggestedRectangle)
{
    CPreFullScreenDialog prompt(2);
    const SomDpi to{192};
    // At twice the size this is (10, 20) to (654, 424). Unlike the rest window, the prompt is
    // expected to take this rectangle as it is.
    const RECT suggested = {10, 20, 10 + to.Scale(322), 20 + to.Scale(202)};
    RECT window = {}, restNow = {}, close = {};
    UINT dpi = 0;
    bool cornerCut = false, edgeInside = false;
    CDialogScript script;
    script.Then(300, [&] {
        // SendMessageW returns only after the prompt has handled the change, so the readings that
        // follow see the new layout.
        SendMessageW(prompt.m_hWnd, WM_DPICHANGED, MAKEWPARAM(to.dpi, to.dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        GetWindowRect(prompt.m_hWnd, &window);
        dpi = prompt.Dpi();
        restNow = prompt.RestNowButton().Rect();
        close = prompt.CloseButton().Rect();
        HRGN shape = CreateRectRgn(0, 0, 0, 0);
        GetWindowRgn(prompt.m_hWnd, shape);
        // These are the pixels (643, 403) and (643, 202). The first must be cut off by the
        // rounding. The second lies far outside a 322 wide shape, so it is inside only if the
        // region was rebuilt at the new scale.
        cornerCut = !PtInRegion(shape, to.Scale(322) - 1, to.Scale(202) - 1);
        edgeInside = PtInRegion(shape, to.Scale(322) - 1, to.Scale(101)) != 0;
        DeleteObject(shape);
    });
    // The centre is worked out when the step runs, from the button's new rectangle, so the click
    // tests hit detection in the scaled layout.
    script.Click(200, [&] { return CentreOf(prompt, prompt.RestNowButton()); });
    script.Start();
    const DWORD start = GetTickCount();
    EXPECT_EQ(prompt.DoModal(nullptr), 0);
    // Well before the countdown would have ended it with 0.
    EXPECT_LT(GetTickCount() - start, 5000u) << "the scaled button did not start the rest";
    script.Stop();

    EXPECT_EQ(dpi, to.dpi);
    EXPECT_TRUE(EqualRect(&window, &suggested));
    // Doubled from 232 and 166, the button starts at (464, 332), and its height of 29 becomes 58.
    EXPECT_EQ(restNow.left, to.Scale(232));
    EXPECT_EQ(restNow.top, to.Scale(166));
    EXPECT_EQ(restNow.bottom - restNow.top, to.Scale(29)) << "the button's picture for the scale";
    EXPECT_EQ(close.left, to.Scale(270));
    EXPECT_TRUE(cornerCut);
    EXPECT_TRUE(edgeInside);
}

}  // namespace
