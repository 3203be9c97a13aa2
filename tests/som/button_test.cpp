// The image buttons, clicked with the real pointer: the states they draw, the commands they
// send and when, and CSomButton4's layout of its caption.
#include "som/bitmap.h"
#include "som/button.h"
#include "som/fonts.h"
#include "tests/fixtures/call_sequence.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/recording_host.h"
#include "tests/fixtures/strip_image.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const int HOST_X = 100, HOST_Y = 100;
const COLORREF FRAME_COLORS[] = {RGB(10, 10, 10), RGB(20, 200, 20), RGB(200, 20, 20),
                                 RGB(90, 90, 90)};

// A button that logs the state it paints.
template <class Button> class CLoggedButton : public Button {
public:
    explicit CLoggedButton(CCallLog &log) : m_log(log) {}
    void OnPaint(HDC hdc, int limit, int part) override
    {
        m_log.Add("paint(" + std::to_string(this->StateIndex()) + ")");
        Button::OnPaint(hdc, limit, part);
    }

private:
    CCallLog &m_log;
};

template <class Button> class ButtonClick : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the paint cache every repaint reaches the button, so the log shows each
        // state it drew; a cached host puts a look it has kept back instead.
        m_host.SetPaintCache(FALSE);
        ASSERT_TRUE(m_host.Create(HOST_X, HOST_Y, 400, 300));
        m_button.Create(&m_host, SOMWS_VISIBLE | SOMWS_AUTOSIZE, 0x10009);
        m_button.SetImage(m_strip.Get());
        m_host.SetWndPos(&m_button, 20, 20);
        // Takes the capture away from the host while the button is pressed.
        m_hThief = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(m_hThief);
        m_host.Destroy();
    }

    CCallLog m_log;
    CStripImage m_strip{60, 30, {FRAME_COLORS[0], FRAME_COLORS[1], FRAME_COLORS[2]}};
    CLoggedButton<Button> m_button{m_log};
    CRecordingHost m_host{m_log};
    HWND m_hThief = nullptr;
};

using ButtonTypes = ::testing::Types<CSomButton3, CSomButton4>;
TYPED_TEST_SUITE(ButtonClick, ButtonTypes);

enum Action { MOVE_ON, MOVE_OFF, PRESS, RELEASE, STEAL_CAPTURE };

TYPED_TEST(ButtonClick, CommandFollowsTheRepaintOnlyWhenReleasedOverTheButton)
{
    ASSERT_EQ(this->m_button.Width(), 60);
    const std::string command = "host.WM_COMMAND(9,0)";
    const struct Case {
        const char *name;
        std::vector<Action> actions;
        CallSequence expected;
    } cases[] = {
        {"press, release",
         {MOVE_ON, PRESS, RELEASE},
         {{"paint(1)"}, {"paint(2)"}, {"paint(1)"}, {command}}},
        {"press, move off, release",
         {MOVE_ON, PRESS, MOVE_OFF, RELEASE},
         {{"paint(1)"}, {"paint(2)"}, {"paint(0)"}, {"paint(0)"}}},
        {"press, off, back on, release",
         {MOVE_ON, PRESS, MOVE_OFF, MOVE_ON, RELEASE},
         {{"paint(1)"}, {"paint(2)"}, {"paint(0)"}, {"paint(2)"}, {"paint(1)"}, {command}}},
        {"double click",
         {MOVE_ON, PRESS, RELEASE, PRESS, RELEASE},
         {{"paint(1)"},
          {"paint(2)"},
          {"paint(1)"},
          {command},
          {"paint(2)"},
          {"paint(1)"},
          {command}}},
        {"capture taken while pressed",
         {MOVE_ON, PRESS, STEAL_CAPTURE, RELEASE},
         {{"paint(1)"}, {"paint(2)"}, {"paint(1)"}, {command}}},
    };
    for (const Case &c : cases) {
        MovePointerTo(HOST_X + 300, HOST_Y + 200);
        this->m_log.Clear();
        this->m_host.m_lastCommandSender = 0;
        for (Action a : c.actions) {
            switch (a) {
            case MOVE_ON:
                MovePointerTo(HOST_X + 50, HOST_Y + 35);
                break;
            case MOVE_OFF:
                MovePointerTo(HOST_X + 150, HOST_Y + 35);
                break;
            case PRESS:
                PressLeftButton();
                break;
            case RELEASE:
                ReleaseLeftButton();
                break;
            case STEAL_CAPTURE:
                SetCapture(this->m_hThief);
                break;
            }
        }
        ReleaseCapture();
        // Let a double-click interval pass before the next case.
        PumpMessagesFor(600);
        EXPECT_SEQUENCE(this->m_log, c.expected, c.name);
        if (this->m_log.Count(command)) {
            EXPECT_EQ(this->m_host.m_lastCommandSender, reinterpret_cast<LPARAM>(&this->m_button))
                << c.name;
        }
        EXPECT_FALSE(this->m_button.StateIndex() == 2) << c.name;
    }
}

TYPED_TEST(ButtonClick, PressesThatNoMoveReachedSendTheirCommands)
{
    // The other button of an on/off pair, in the same place: a click on either shows the
    // other one instead, as the programs' switches do.
    CLoggedButton<TypeParam> other(this->m_log);
    other.Create(&this->m_host, SOMWS_AUTOSIZE, 0x1000A);
    other.SetImage(this->m_strip.Get());
    this->m_host.SetWndPos(&other, 20, 20);
    this->m_host.m_onCommand = [&](WORD id) {
        CSomWnd &clicked = id == 9 ? static_cast<CSomWnd &>(this->m_button) : other;
        CSomWnd &next = id == 9 ? static_cast<CSomWnd &>(other) : this->m_button;
        clicked.ShowWnd(FALSE);
        next.ShowWnd(TRUE);
    };
    this->m_button.ShowWnd(FALSE);
    MovePointerTo(HOST_X + 50, HOST_Y + 35);
    PumpMessagesFor(150);
    this->m_log.Clear();

    // The button appears under the still pointer and two clicks follow with no move. Both
    // are queued before any is handled, so no host tick comes between the button's showing
    // and the first press, or between the swap and the second press: each press itself
    // brings hover. The last row is the tick that gives hover to the button shown by the
    // second click.
    this->m_button.ShowWnd(TRUE);
    for (bool down : {true, false, true, false})
        SendLeftButton(down);
    const CallSequence expected = {
        {"paint(0)"},                                                         // shown
        {"paint(1)"}, {"paint(2)"}, {"paint(1)"}, {"host.WM_COMMAND(9,0)"},   // first click
        {"paint(0)"},                                                         // the other shown
        {"paint(1)"}, {"paint(2)"}, {"paint(1)"}, {"host.WM_COMMAND(10,0)"},  // second click
        {"paint(0)"},                                                         // the first back
        {"paint(1)"},                                                         // its hover
    };
    const DWORD start = GetTickCount();
    while (this->m_log.Rows().size() < expected.size() && GetTickCount() - start < 3000)
        PumpMessagesFor(20);
    EXPECT_SEQUENCE(this->m_log, expected, "shown under the pointer, then two clicks");
    EXPECT_EQ(this->m_host.m_lastCommandSender, reinterpret_cast<LPARAM>(&other));

    this->m_host.m_onCommand = nullptr;
    this->m_host.RemoveWnd(&other);
    // Let a double-click interval pass before the next test clicks here.
    PumpMessagesFor(600);
}

TYPED_TEST(ButtonClick, DisabledButtonDrawsFrame3AndIsNeverPressed)
{
    CStripImage strip4(60, 30,
                       {FRAME_COLORS[0], FRAME_COLORS[1], FRAME_COLORS[2], FRAME_COLORS[3]});
    this->m_button.SetImage(strip4.Get());
    this->m_button.ShowWnd(FALSE);
    CLoggedButton<TypeParam> disabled(this->m_log);
    disabled.Create(&this->m_host, SOMWS_VISIBLE | SOMWS_AUTOSIZE | SOMWS_DISABLED, 5);
    disabled.SetImage(strip4.Get());
    this->m_host.SetWndPos(&disabled, 20, 20);

    MovePointerTo(HOST_X + 50, HOST_Y + 35);
    this->m_log.Clear();
    ClickLeftButton();
    EXPECT_SEQUENCE(this->m_log,
                    (CallSequence{{"host.WM_LBUTTONDOWN(50,35)"}, {"host.WM_LBUTTONUP(50,35)"}}),
                    "click on a disabled button");
    HDC dc = GetDC(this->m_host.Hwnd());
    EXPECT_EQ(GetPixel(dc, 25, 25), FRAME_COLORS[3]);
    ReleaseDC(this->m_host.Hwnd(), dc);
    EXPECT_EQ(disabled.StateIndex(), 3);
    this->m_host.RemoveWnd(&disabled);
}

TEST(Button4Layout, WidthAndCaptionPositionFollowTheMeasuredCaption)
{
    // Captions of a known width, found by measuring runs of two letters.
    auto captionOfWidth = [](int width) {
        for (int n = 0; n < 40; ++n) {
            for (int m = 0; m < 40; ++m) {
                std::wstring text = std::wstring(n, L'n') + std::wstring(m, L'i');
                if (!text.empty() &&
                    MeasureText(SomFonts[SOMFONT_12], -1, text.c_str(), nullptr) == width)
                    return text;
            }
        }
        return std::wstring();
    };
    const std::wstring caption70 = captionOfWidth(70), caption45 = captionOfWidth(45),
                       caption120 = captionOfWidth(120);
    ASSERT_FALSE(caption70.empty());
    ASSERT_FALSE(caption45.empty());
    ASSERT_FALSE(caption120.empty());

    CCallLog log;
    CRecordingHost host(log);
    ASSERT_TRUE(host.Create(HOST_X, HOST_Y, 400, 300));
    CStripImage strip80(80, 29, {FRAME_COLORS[0], FRAME_COLORS[1], FRAME_COLORS[2]});
    CStripImage strip10(10, 29, {FRAME_COLORS[0], FRAME_COLORS[1], FRAME_COLORS[2]});

    const struct Case {
        const char *name;
        DWORD flags;
        CStripImage *strip;
        const std::wstring *caption;  // null: empty
        int width;                    // before the layout, for a button without autosize
        int expectedWidth, expectedHeight, expectedTextX;
    } cases[] = {
        {"empty, autosize", SOMWS_AUTOSIZE, &strip80, nullptr, 0, 80, 29, 40},
        {"empty, autosize, narrow strip", SOMWS_AUTOSIZE, &strip10, nullptr, 0, 20, 29, 10},
        {"70 px, autosize", SOMWS_AUTOSIZE, &strip80, &caption70, 0, 90, 29, 10},
        {"45 px, autosize", SOMWS_AUTOSIZE, &strip80, &caption45, 0, 80, 29, 17},
        {"45 px, fixed 100", 0, &strip80, &caption45, 100, 100, 29, 27},
        {"120 px, fixed 100", 0, &strip80, &caption120, 100, 100, 29, -10},
        {"45 px, autosize, no strip", SOMWS_AUTOSIZE, nullptr, &caption45, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        CSomButton4 button;
        button.Create(&host, SOMWS_VISIBLE | c.flags, 1);
        if (c.width)
            host.SetWndSize(&button, c.width, 29);
        button.SetImage(c.strip ? c.strip->Get() : nullptr);
        button.SetText(c.caption ? c.caption->c_str() : L"");
        EXPECT_EQ(button.Width(), c.expectedWidth) << c.name;
        EXPECT_EQ(button.Height(), c.expectedHeight) << c.name;
        EXPECT_EQ(button.TextX(), c.expectedTextX) << c.name;
        host.RemoveWnd(&button);
    }
}

// The caption's top row of ink in a button painted into a memory DC, and its darkest pixel.
struct Ink {
    int top;
    COLORREF darkest;
};

Ink PaintAndFindInk(CSomButton4 &button)
{
    const int cx = button.Width(), cy = button.Height();
    BITMAPINFO bmi = {};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB};
    void *bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    button.OnPaint(dc, -1, 0);
    Ink ink = {-1, RGB(255, 255, 255)};
    int darkestSum = 3 * 255;
    for (int y = 0; y < cy; ++y) {
        for (int x = 0; x < cx; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            const int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
            if (sum < 3 * 0xC0 && ink.top < 0)
                ink.top = y;
            if (sum < darkestSum) {
                darkestSum = sum;
                ink.darkest = c;
            }
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
    return ink;
}

TEST(Button4Caption, DrawnBlackOnePixelLowerWhilePressedAndGreyWhenDisabled)
{
    CCallLog log;
    CRecordingHost host(log);
    ASSERT_TRUE(host.Create(HOST_X, HOST_Y, 400, 300));
    const COLORREF light = RGB(230, 230, 230);
    CStripImage strip(80, 29, {light, light, light, light});
    CSomButton4 button;
    button.Create(&host, SOMWS_VISIBLE | SOMWS_AUTOSIZE, 1);
    button.SetImage(strip.Get());
    button.SetText(L"\x7acb\x5373\x4f11\x606f TWO");

    const Ink normal = PaintAndFindInk(button);
    ASSERT_GE(normal.top, 0);
    EXPECT_EQ(normal.darkest, RGB(0, 0, 0));

    // Pressed, the caption moves down one pixel. The press needs no move first: it brings
    // hover with it, so the release clicks.
    SendMessageW(host.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    const Ink pressed = PaintAndFindInk(button);
    EXPECT_EQ(pressed.top, normal.top + 1);
    SendMessageW(host.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(log.Count("host.WM_COMMAND(1,0)"), 1u) << "a press without a move before it";

    host.RemoveWnd(&button);
    button.Create(&host, SOMWS_VISIBLE | SOMWS_AUTOSIZE | SOMWS_DISABLED, 1);
    button.SetImage(strip.Get());
    EXPECT_EQ(PaintAndFindInk(button).darkest, RGB(0x66, 0x66, 0x66));
    host.RemoveWnd(&button);
}

}  // namespace
