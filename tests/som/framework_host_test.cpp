// A Som host built the way every window of the programs is: a framework window whose map
// hands each message to the element host first, with elements drawn from the daemon's own
// artwork. It shows the prompt's elements at their places (set ORVANE_SOM_DEMO_MS to keep it
// on screen for a screenshot) and is clicked with the real pointer.
#include "framework/message_map.h"
#include "framework/window_impl.h"
#include "som/bitmap.h"
#include "som/button.h"
#include "som/fonts.h"
#include "som/paint_check.h"
#include "som/text_wnd.h"
#include "som/wnd_manager.h"
#include "tests/fixtures/real_mouse.h"
#include "vigil/image_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// These ids come back in WM_COMMAND when an element is clicked. ID_NOT_NOW belongs to no element's
// Create call: it reaches the host through the link markup in OnCreate.
enum { ID_CLOSE = 10023, ID_REST_NOW = 10024, ID_NOT_NOW = 10025 };

class CDemoPromptWnd
    : public CWindowImpl<CDemoPromptWnd, CWindow,
                         CWinTraits<WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST | WS_EX_TOOLWINDOW>>,
      public CSomWndManager {
public:
    DECLARE_WND_CLASS(L"OrvaneSomDemoHost")

    BEGIN_MSG_MAP(CDemoPromptWnd)
        CHAIN_MSG_MAP(CSomWndManager)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        COMMAND_ID_HANDLER(ID_CLOSE, OnCommand)
        COMMAND_ID_HANDLER(ID_REST_NOW, OnCommand)
        COMMAND_ID_HANDLER(ID_NOT_NOW, OnCommand)
        MESSAGE_HANDLER(WM_APP, OnApp)
    END_MSG_MAP()

    BOOL DrawBackground(HDC hdc, const RECT *) override
    {
        // The picture is drawn from the client origin, and BackgroundShowsWhereNoElementIs draws
        // the same frame the same way to get its expected colour, so the two calls must stay
        // alike.
        VigilImage(134).DrawFrame(hdc, 0, 0, 0);
        return TRUE;
    }

    std::vector<WORD> commands;
    std::function<void()> onApp;  // what the window's WM_APP handler does
    CSomButton3 m_btnClose;
    CSomButton4 m_btnRestNow;
    CSomTextWnd m_txtLine1, m_txtLine2, m_txtLine3, m_txtCountdown, m_txtNotNow;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL &)
    {
        m_btnClose.Create(this, SOMWS_VISIBLE | SOMWS_AUTOSIZE, ID_CLOSE);
        m_btnClose.SetImage(&VigilImage(136));
        SetWndPos(&m_btnClose, 270, 0);
        m_btnRestNow.Create(this, SOMWS_VISIBLE | SOMWS_AUTOSIZE, ID_REST_NOW);
        m_btnRestNow.SetImage(&VigilImage(135));
        m_btnRestNow.SetText(L"立即休息");
        SetWndPos(&m_btnRestNow, 232, 166);
        wchar_t text[256];
        swprintf(text, 256,
                 L"{&#color=0x60606a}您已经连续使用电脑{&#font=6}{&#color=0x246ce3} %d "
                 L"{&#/color}{&#/font}个小时{&#/color}",
                 2);
        Place(m_txtLine1, text, 126, 85);
        Place(m_txtLine2, L"{&#color=0x60606a}了，定时休息可以有效缓解眼睛{&#/color}", 126, 106);
        Place(m_txtLine3, L"{&#color=0x60606a}干、涩、痒等异常现象！{&#/color}", 126, 125);
        Place(m_txtCountdown, L"{&#font=6}{&#color=0x246ce3} 9 {&#/color}{&#/font}秒后进入休息模式",
              8, 175);
        swprintf(text, 256, L"{&#a=button:%d}暂不休息", ID_NOT_NOW);
        Place(m_txtNotNow, text, 178, 175);
        return 0;
    }
    void Place(CSomTextWnd &text, const wchar_t *markup, int x, int y)
    {
        text.Create(this, SOMWS_VISIBLE | SOMWS_AUTOSIZE);
        text.SetText(markup);
        SetWndPos(&text, x, y);
    }
    LRESULT OnCommand(WORD, WORD id, HWND, BOOL &)
    {
        commands.push_back(id);
        return 0;
    }
    LRESULT OnApp(UINT, WPARAM, LPARAM, BOOL &)
    {
        if (onApp)
            onApp();
        return 0;
    }
};

// A plain square whose colour setter can be told to forget its repaint, as a setter that
// lost its InvalidateWnd does; it still tells its host of its new name, as the text
// element's setter does.
class CSquareWnd : public CSomWnd {
public:
    void SetColour(COLORREF colour, bool invalidate)
    {
        m_colour = colour;
        SetAccName(std::to_wstring(colour).c_str());
        if (invalidate)
            InvalidateWnd();
    }
    void OnPaint(HDC hdc, int, int) override
    {
        const RECT all = {0, 0, Width(), Height()};
        HBRUSH brush = CreateSolidBrush(m_colour);
        FillRect(hdc, &all, brush);
        DeleteObject(brush);
    }

private:
    COLORREF m_colour = RGB(200, 0, 0);
};

// Reports of the paint check, caught while the object lives instead of failing the test.
class CCaughtPaintReports {
public:
    CCaughtPaintReports() : m_previous(SomSetPaintCheckReport(&Catch)), m_bWasOn(SomPaintCheckOn())
    {
        Reports().clear();
        SomSetPaintCheck(true);
    }
    ~CCaughtPaintReports()
    {
        SomSetPaintCheckReport(m_previous);
        SomSetPaintCheck(m_bWasOn);
    }
    CCaughtPaintReports(const CCaughtPaintReports &) = delete;
    CCaughtPaintReports &operator=(const CCaughtPaintReports &) = delete;
    static std::vector<std::string> &Reports()
    {
        static std::vector<std::string> reports;
        return reports;
    }

private:
    static void Catch(const char *report) { Reports().push_back(report); }
    SomPaintCheckReport m_previous;
    bool m_bWasOn;
};

class FrameworkHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        RECT rc = {200, 150, 200 + 322, 150 + 202};
        ASSERT_NE(m_wnd.Create(nullptr, &rc), nullptr);
        SetForegroundWindow(m_wnd.m_hWnd);
        PumpMessagesFor(300);
    }
    void TearDown() override
    {
        if (m_wnd.m_hWnd)
            m_wnd.DestroyWindow();
    }
    // The screen pixel at a client point of the window.
    COLORREF PixelAt(int x, int y)
    {
        HDC screen = GetDC(nullptr);
        COLORREF colour = GetPixel(screen, 200 + x, 150 + y);
        ReleaseDC(nullptr, screen);
        return colour;
    }
    void ClickAt(const CSomWnd &element)
    {
        const RECT &rc = element.Rect();
        MovePointerTo(200 + (rc.left + rc.right) / 2, 150 + (rc.top + rc.bottom) / 2);
        PumpMessagesFor(150);
        ClickLeftButton();
        PumpMessagesFor(250);
    }
    CDemoPromptWnd m_wnd;
};

TEST_F(FrameworkHost, ElementsTakeTheirSizesFromTheArtworkAndTheirText)
{
    EXPECT_EQ(m_wnd.m_btnClose.Width(), 46);
    EXPECT_EQ(m_wnd.m_btnClose.Height(), 19);
    EXPECT_EQ(m_wnd.m_btnRestNow.Width(), 80);  // the caption is narrower than 60 pixels
    EXPECT_EQ(m_wnd.m_btnRestNow.Height(), 29);
    EXPECT_EQ(m_wnd.m_txtLine1.Runs().size(), 3u);
    EXPECT_GT(m_wnd.m_txtLine1.Width(), 100);
    EXPECT_EQ(m_wnd.m_txtLine1.Rect().left, 126);

    wchar_t demo[16] = {};
    if (GetEnvironmentVariableW(L"ORVANE_SOM_DEMO_MS", demo, 16))
        PumpMessagesFor(static_cast<DWORD>(_wtoi(demo)));
}

TEST_F(FrameworkHost, BackgroundShowsWhereNoElementIs)
{
    // A point of the panel no element covers has the background picture's colour there.
    HDC mem = CreateCompatibleDC(nullptr);
    BITMAPINFO bi = {{sizeof(BITMAPINFOHEADER), 322, -202, 1, 32, BI_RGB}};
    void *bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    PatBlt(mem, 0, 0, 322, 202, WHITENESS);
    VigilImage(134).DrawFrame(mem, 0, 0, 0);
    // (60,60) lies left of the text lines, which start at x 126, and above the countdown at y 175.
    COLORREF expected = GetPixel(mem, 60, 60);
    // The bitmap must leave the DC before it is deleted, as GDI does not delete a bitmap that is
    // still selected.
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    EXPECT_EQ(PixelAt(60, 60), expected);
}

TEST_F(FrameworkHost, ClicksOnButtonsAndLinksReachTheWindowsCommandHandlers)
{
    ClickAt(m_wnd.m_btnRestNow);
    ClickAt(m_wnd.m_txtNotNow);
    ClickAt(m_wnd.m_txtLine2);  // plain text: no command
    ClickAt(m_wnd.m_btnClose);
    // Four clicks give three commands, so the click on the plain text is tested by its absence.
    EXPECT_EQ(m_wnd.commands, (std::vector<WORD>{ID_REST_NOW, ID_NOT_NOW, ID_CLOSE}));
}

TEST_F(FrameworkHost, ASetterThatNeverInvalidatesIsReportedOnceItsMessageIsDone)
{
    // No paint would ever serve the forgotten change, so only the check that runs where the
    // window's handler is done can see it; it names the window, the message and the
    // rectangle that differs. A setter that says so is left alone, although its part is not
    // composed yet when the message ends.
    CSquareWnd square;
    square.Create(&m_wnd, SOMWS_VISIBLE);
    m_wnd.SetWndRect(&square, 10, 12, 30, 20);
    PumpMessagesFor(100);
    CCaughtPaintReports caught;
    const struct {
        const char *what;
        bool invalidate;
        size_t reports;
    } cases[] = {{"the setter invalidates", true, 0}, {"the setter forgets", false, 1}};
    COLORREF colour = RGB(0, 90, 200);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        caught.Reports().clear();
        colour ^= 0x00FFFF;
        // Updates locked, as while the window takes a new DPI: the invalidated part is still
        // to be composed when the message is done.
        m_wnd.LockUpdate();
        m_wnd.onApp = [&] { square.SetColour(colour, c.invalidate); };
        SendMessageW(m_wnd.m_hWnd, WM_APP, 0, 0);
        m_wnd.onApp = nullptr;
        m_wnd.UnlockUpdate();
        ASSERT_EQ(caught.Reports().size(), c.reports);
        if (!c.reports)
            continue;
        const std::string &report = caught.Reports()[0];
        char expected[128];
        std::snprintf(expected, sizeof expected, "window %p", static_cast<void *>(m_wnd.m_hWnd));
        EXPECT_NE(report.find(expected), std::string::npos) << report;
        EXPECT_NE(report.find("after message 0x8000"), std::string::npos) << report;
        EXPECT_NE(report.find("afresh in (10,12)-(40,32), 600 pixels"), std::string::npos)
            << report;
    }
    // Reported once: the window was composed afresh after it.
    SendMessageW(m_wnd.m_hWnd, WM_NULL, 0, 0);
    EXPECT_EQ(caught.Reports().size(), 1u);
}

TEST_F(FrameworkHost, DestroyingTheWindowDetachesEveryElement)
{
    // DestroyWindow returns after the window's teardown messages are handled, so the results can
    // be tested without pumping.
    m_wnd.DestroyWindow();
    EXPECT_EQ(m_wnd.m_btnRestNow.Manager(), nullptr);
    EXPECT_EQ(m_wnd.m_txtNotNow.Manager(), nullptr);
    EXPECT_EQ(m_wnd.m_hWnd, nullptr);
}

}  // namespace
