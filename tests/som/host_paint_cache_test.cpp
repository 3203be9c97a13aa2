// The host's paint cache: after every kind of change the pixels the window shows, the pixels
// of a real WM_PAINT and those of WM_PRINTCLIENT are the pixels of a full paint made afresh
// (every element in its order over the background, straight into a memory DC). Each step is
// also watched by the paint check, which compares every paint the cache serves with one made
// afresh and fails the test on a difference. A cache that missed a change would show the old
// pixels, and the last tests show that both comparisons see them.
#include "som/bitmap.h"
#include "som/button.h"
#include "som/fonts.h"
#include "som/image_wnd.h"
#include "som/paint_check.h"
#include "som/text_wnd.h"
#include "som/wnd_manager.h"
#include "tests/fixtures/call_sequence.h"
#include "tests/fixtures/logging_wnd.h"
#include "tests/fixtures/png_fixture.h"
#include "tests/fixtures/png_resource_module.h"
#include "tests/fixtures/recording_host.h"
#include "tests/fixtures/strip_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const int HOST_CX = 400, HOST_CY = 240;
const COLORREF RED = RGB(200, 0, 0), GREEN = RGB(0, 180, 0), BLUE = RGB(0, 90, 200);

// A colour as a 32-bit DIB holds it.
DWORD Dib(COLORREF c)
{
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// A host whose background follows what the cache must follow: a band in the system's window
// colour, a stripe as wide as 40 units at its DPI, and a bar along its right edge.
class CCachedHost : public CRecordingHost {
public:
    using CRecordingHost::CRecordingHost;
    BOOL DrawBackground(HDC hdc, const RECT *area) override
    {
        CRecordingHost::DrawBackground(hdc, area);
        RECT client = {};
        GetClientRect(Hwnd(), &client);
        const RECT band = {0, client.bottom - 30, client.right, client.bottom};
        FillRect(hdc, &band, GetSysColorBrush(COLOR_WINDOW));
        const RECT stripe = {0, 0, Scale(40), 20};
        FillRect(hdc, &stripe, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const RECT edge = {client.right - 12, 0, client.right, client.bottom};
        FillRect(hdc, &edge, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        return TRUE;
    }
};

// An element that says which look it shows (its colour), as a button does: the host keeps
// each look it composes and puts it back when the element shows it again.
class CLookingWnd : public CLoggingWnd, public ISomLookKey {
public:
    using CLoggingWnd::CLoggingWnd;
    bool CurrentLook(SomLook *look) const override
    {
        *look = {this, static_cast<int>(m_color)};
        return true;
    }
};

// An element whose size follows the DPI: it counts how often the host has it take its size.
class CDpiCountingWnd : public CLoggingWnd, public ISomDpiAware {
public:
    using CLoggingWnd::CLoggingWnd;
    void OnDpiChanged() override { ++m_nLayouts; }
    int m_nLayouts = 0;
};

// A picture whose header is good and whose compressed data is not: it is sized from its
// header, and fails when it is decoded for its first drawing.
const UINT UNDECODABLE_ID = 301;
std::vector<BYTE> UndecodablePicture()
{
    const std::vector<BYTE> png = WritePng(RgbaImage(180, 30, [](int, int) {
        return Bgra{40, 160, 90, 255};
    }));
    return WithChunkChanged(png, "IDAT", [](std::vector<BYTE> &data) {
        for (size_t i = 2; i < data.size(); ++i)
            data[i] = static_cast<BYTE>(0xA5 ^ i);
    });
}

// Reports of the paint check, caught while the object lives instead of failing the test.
class CCaughtPaintReports {
public:
    CCaughtPaintReports() : m_previous(SomSetPaintCheckReport(&Catch)) { Reports().clear(); }
    ~CCaughtPaintReports() { SomSetPaintCheckReport(m_previous); }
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
};

// The client area's pixels in a 32-bit DIB of its own.
class CClientPixels {
public:
    CClientPixels(int cx, int cy) : m_cx(cx), m_cy(cy)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB};
        m_hdc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_hdc, &bmi, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        m_previous = SelectObject(m_hdc, m_bitmap);
        PatBlt(m_hdc, 0, 0, cx, cy, BLACKNESS);
    }
    ~CClientPixels()
    {
        SelectObject(m_hdc, m_previous);
        DeleteObject(m_bitmap);
        DeleteDC(m_hdc);
    }
    CClientPixels(const CClientPixels &) = delete;
    CClientPixels &operator=(const CClientPixels &) = delete;

    HDC Dc() const { return m_hdc; }
    DWORD At(int x, int y) const
    {
        GdiFlush();
        return static_cast<const DWORD *>(m_bits)[y * m_cx + x] & 0xFFFFFF;
    }
    // "" when every pixel is the same, else the first that differs and how many do.
    std::string Differences(const CClientPixels &other) const
    {
        int count = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < m_cy; ++y) {
            for (int x = 0; x < m_cx; ++x) {
                if (At(x, y) != other.At(x, y) && count++ == 0)
                    firstX = x, firstY = y;
            }
        }
        if (!count)
            return "";
        char text[128];
        wsprintfA(text, "%d pixels differ, the first at %d,%d: %06lx, afresh %06lx", count, firstX,
                  firstY, static_cast<unsigned long>(At(firstX, firstY)),
                  static_cast<unsigned long>(other.At(firstX, firstY)));
        return text;
    }

private:
    int m_cx, m_cy;
    HDC m_hdc;
    HBITMAP m_bitmap;
    HGDIOBJ m_previous;
    void *m_bits = nullptr;
};

class HostPaintCache : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pictures = new CPngResourceModule({{UNDECODABLE_ID, UndecodablePicture()}});
    }
    static void TearDownTestSuite()
    {
        delete s_pictures;
        s_pictures = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_host.UsesPaintCache());
        ASSERT_TRUE(m_host.Create(30, 30, HOST_CX, HOST_CY));
        // A over B where they meet; B shows the background in its right half.
        m_a.Create(&m_host, SOMWS_VISIBLE);
        m_host.SetWndRect(&m_a, 20, 30, 80, 60);
        m_b.Create(&m_host, SOMWS_VISIBLE | SOMWS_TRANSPARENT);
        m_b.m_bHalfFill = true;
        m_host.SetWndRect(&m_b, 60, 60, 100, 80);
        m_button.Create(&m_host, SOMWS_VISIBLE | SOMWS_AUTOSIZE, 7);
        m_button.SetImage(m_buttonStrip.Get());
        m_host.SetWndPos(&m_button, 200, 40);
        m_picture.Create(&m_host, SOMWS_VISIBLE | SOMWS_AUTOSIZE);
        m_picture.SetImage(m_pictureStrip.Get());
        m_host.SetWndPos(&m_picture, 300, 40);
        // Over the band of the window colour once the window is made smaller; the right half
        // shows it.
        m_looking.Create(&m_host, SOMWS_VISIBLE | SOMWS_TRANSPARENT);
        m_looking.m_bHalfFill = true;
        m_host.SetWndRect(&m_looking, 280, 170, 60, 30);
        m_text.Create(&m_host, SOMWS_VISIBLE | SOMWS_AUTOSIZE);
        m_text.SetText(L"{&#color=0x246ce3}12 : 00{&#/color}");
        m_host.SetWndPos(&m_text, 200, 150);
        // A label of a fixed size: its font and width limit change what it shows, not its size.
        m_label.Create(&m_host, SOMWS_VISIBLE);
        m_label.SetText(L"a label of a fixed size");
        m_host.SetWndRect(&m_label, 20, 150, 150, 20);
        m_link.Create(&m_host, SOMWS_VISIBLE | SOMWS_AUTOSIZE);
        m_link.SetText(L"{&#a=button:31}the first link");
        m_host.SetWndPos(&m_link, 20, 180);
        // Sized from its picture's header; the picture fails at its first drawing.
        m_broken.Create(&m_host, SOMWS_VISIBLE | SOMWS_AUTOSIZE, 9);
        m_broken.SetImage(&m_undecodable);
        m_host.SetWndPos(&m_broken, 200, 90);
        m_dpiAware.Create(&m_host, SOMWS_VISIBLE);
        m_host.SetWndRect(&m_dpiAware, 180, 10, 10, 10);
        m_host.m_onCommand = [this](WORD id) { m_commands.push_back(id); };
        UpdateWindow(m_host.Hwnd());
    }
    void TearDown() override { m_host.Destroy(); }

    SIZE Client() const
    {
        RECT client = {};
        GetClientRect(m_host.Hwnd(), &client);
        return {client.right, client.bottom};
    }

    // What the window shows now, what it shows after a full WM_PAINT, and what
    // WM_PRINTCLIENT gives, each against a full paint made afresh.
    void ExpectFreshPixels(const std::string &context)
    {
        PumpPaints();
        const SIZE size = Client();
        const RECT all = {0, 0, size.cx, size.cy};
        CClientPixels fresh(size.cx, size.cy);
        m_host.DrawWnds(fresh.Dc(), &all);
        m_host.DrawBackground(fresh.Dc(), &all);

        CClientPixels shown(size.cx, size.cy);
        ReadWindow(shown);
        EXPECT_EQ(shown.Differences(fresh), "") << context << ": on the screen";

        InvalidateRect(m_host.Hwnd(), nullptr, FALSE);
        UpdateWindow(m_host.Hwnd());
        CClientPixels painted(size.cx, size.cy);
        ReadWindow(painted);
        EXPECT_EQ(painted.Differences(fresh), "") << context << ": after WM_PAINT";

        CClientPixels printed(size.cx, size.cy);
        SendMessageW(m_host.Hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(printed.Dc()),
                     PRF_CLIENT);
        EXPECT_EQ(printed.Differences(fresh), "") << context << ": WM_PRINTCLIENT";
    }

    void ReadWindow(const CClientPixels &into)
    {
        const SIZE size = Client();
        HDC dc = GetDC(m_host.Hwnd());
        BitBlt(into.Dc(), 0, 0, size.cx, size.cy, dc, 0, 0, SRCCOPY);
        ReleaseDC(m_host.Hwnd(), dc);
    }

    void PumpPaints()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        UpdateWindow(m_host.Hwnd());
    }

    // The looking element shows each colour in turn, repainted as a button repaints.
    void ShowLooks(std::initializer_list<COLORREF> colours)
    {
        for (COLORREF colour : colours) {
            m_looking.m_color = colour;
            m_host.RedrawWnd(&m_looking, nullptr, FALSE, 0);
        }
    }

    void Send(UINT msg, int x, int y)
    {
        SendMessageW(m_host.Hwnd(), msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
    }

    CCallLog m_log;
    CCachedHost m_host{m_log};
    CLoggingWnd m_a{m_log, "A", RED}, m_b{m_log, "B", GREEN};
    CLookingWnd m_looking{m_log, "L", GREEN};
    CStripImage m_buttonStrip{60, 30, {RGB(70, 130, 180), RGB(100, 170, 220), RGB(30, 80, 130)}};
    CStripImage m_pictureStrip{50, 40, {RGB(220, 220, 0)}, 32};
    CSomButton3 m_button;
    CSomImageWnd m_picture;
    CSomTextWnd m_text, m_label, m_link;
    CSomBitmap m_undecodable{UNDECODABLE_ID, 3, SOMBMP_PNG};
    CSomButton3 m_broken;
    CDpiCountingWnd m_dpiAware{m_log, "D", BLUE};
    std::vector<WORD> m_commands;
    static CPngResourceModule *s_pictures;
};
CPngResourceModule *HostPaintCache::s_pictures = nullptr;

TEST_F(HostPaintCache, EveryKindOfChangeShowsAFreshFullPaint)
{
    // The window colour is set back by the last step.
    const int index = COLOR_WINDOW;
    const COLORREF userWindowColour = GetSysColor(COLOR_WINDOW);
    const COLORREF otherWindowColour = userWindowColour ^ 0x00A05A30;
    BOOL userCues = FALSE;
    SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &userCues, 0);
    const auto setCues = [](BOOL always) {
        SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<void *>(INT_PTR(always)),
                              SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    };
    const unsigned failedDecodes = SomFailedDecodeCount();
    const struct Step {
        const char *name;
        std::function<void()> change;
    } steps[] = {
        {"first paint", [] {}},
        {"button hovered", [&] { Send(WM_MOUSEMOVE, 210, 50); }},
        {"button pressed", [&] { Send(WM_LBUTTONDOWN, 210, 50); }},
        {"button held, pointer off it", [&] { Send(WM_MOUSEMOVE, 5, 200); }},
        {"button released off it", [&] { Send(WM_LBUTTONUP, 5, 200); }},
        {"a kept look shown again",
         [&] {
             ShowLooks({BLUE, GREEN, BLUE});
         }},
        {"a kept look shown at another place, over the edge",
         [&] {
             m_host.SetWndPos(&m_looking, 330, 100);
             ShowLooks({GREEN, BLUE});
         }},
        {"a kept look shown back at its place",
         [&] {
             m_host.SetWndPos(&m_looking, 280, 170);
             ShowLooks({GREEN});
         }},
        {"the element under another hidden", [&] { m_b.ShowWnd(FALSE); }},
        {"the element under another shown", [&] { m_b.ShowWnd(TRUE); }},
        {"the element on top hidden", [&] { m_a.ShowWnd(FALSE); }},
        {"the element on top shown", [&] { m_a.ShowWnd(TRUE); }},
        {"the element under another repainted", [&] { m_host.RedrawWnd(&m_b, nullptr, FALSE, 0); }},
        {"longer text", [&] { m_text.SetText(L"{&#color=0x2a9131}12 : 00 and longer{&#/color}"); }},
        {"shorter text", [&] { m_text.SetText(L"9"); }},
        {"a new font for a label of a fixed size",
         [&] { m_label.SetFont(SomFonts[SOMFONT_16_BOLD]); }},
        {"a width limit for a label of a fixed size", [&] { m_label.SetMaxWidth(60); }},
        {"a button given the keyboard focus",
         [&] {
             setCues(FALSE);
             ASSERT_TRUE(m_host.KeyboardFocus().Focus(&m_button));
         }},
        {"keyboard cues always shown", [&] { setCues(TRUE); }},
        {"keyboard cues shown only once the keyboard is used", [&] { setCues(FALSE); }},
        {"a link replaced under a still pointer, then clicked",
         [&] {
             Send(WM_MOUSEMOVE, 25, 185);
             m_link.SetText(L"{&#a=button:32}the second link");
             Send(WM_LBUTTONDOWN, 25, 185);
             Send(WM_LBUTTONUP, 25, 185);
         }},
        {"a button whose picture does not decode, drawn again and pressed",
         [&] {
             m_host.RedrawWnd(&m_broken, nullptr, FALSE, 0);
             m_log.Clear();
             Send(WM_LBUTTONDOWN, 210, 100);
             Send(WM_LBUTTONUP, 210, 100);
             EXPECT_EQ(m_log.Count("host.WM_LBUTTONDOWN(210,100)"), 1u)
                 << "the press goes on to the window";
         }},
        {"element moved", [&] { m_host.SetWndPos(&m_picture, 320, 120); }},
        {"element removed",
         [&] {
             m_host.RemoveWnd(&m_picture);
             InvalidateRect(m_host.Hwnd(), nullptr, FALSE);
         }},
        {"repainted while redraw is off",
         [&] {
             // A new look, not a new size: only the repaint itself tells the host.
             SendMessageW(m_host.Hwnd(), WM_SETREDRAW, FALSE, 0);
             m_a.m_color = BLUE;
             m_host.RedrawWnd(&m_a, nullptr, FALSE, 0);
             SendMessageW(m_host.Hwnd(), WM_SETREDRAW, TRUE, 0);
             InvalidateRect(m_host.Hwnd(), nullptr, FALSE);
         }},
        {"window made larger",
         [&] {
             SetWindowPos(m_host.Hwnd(), nullptr, 0, 0, HOST_CX + 60, HOST_CY + 40,
                          SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
        {"window made smaller",
         [&] {
             SetWindowPos(m_host.Hwnd(), nullptr, 0, 0, HOST_CX - 50, HOST_CY - 20,
                          SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
        {"a new DPI, one layout and one paint",
         [&] {
             // As a window's own handler does: its elements placed again and its size set.
             PumpPaints();
             m_host.m_nPaintMessages = 0;
             m_a.m_bLogPaint = true;
             m_log.Clear();
             RECT suggested = {};
             GetWindowRect(m_host.Hwnd(), &suggested);
             SendMessageW(m_host.Hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                          reinterpret_cast<LPARAM>(&suggested));
             m_host.SetWndPos(&m_a, 24, 34);
             m_host.SetWndPos(&m_button, 204, 44);
             SetWindowPos(m_host.Hwnd(), nullptr, 0, 0, HOST_CX + 70, HOST_CY + 30,
                          SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
             PumpPaints();
             m_a.m_bLogPaint = false;
             EXPECT_EQ(m_host.Dpi(), 144u);
             EXPECT_EQ(m_dpiAware.m_nLayouts, 1) << "elements sized once for the new DPI";
             EXPECT_EQ(m_host.m_nPaintMessages, 1) << "painted once, at the new size";
             EXPECT_EQ(m_log.Count("A.OnPaint(target,-1,0)"), 1u);
         }},
        {"system colour changed", [&] { SetSysColors(1, &index, &otherWindowColour); }},
        {"looks composed over the new colour",
         [&] {
             ShowLooks({GREEN, BLUE});
         }},
        {"system colour set back", [&] { SetSysColors(1, &index, &userWindowColour); }},
        {"a look shown over the colour set back", [&] { ShowLooks({GREEN}); }},
    };
    for (const Step &step : steps) {
        step.change();
        ExpectFreshPixels(step.name);
    }
    setCues(userCues);
    // The button's press was let go off it, and the button whose picture failed takes none.
    EXPECT_EQ(m_commands, std::vector<WORD>{32}) << "the link under the still pointer clicked";
    EXPECT_TRUE(m_undecodable.LoadFailed());
    EXPECT_EQ(SomFailedDecodeCount(), failedDecodes) << "decoded once, at its first drawing";
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), userWindowColour);
}

TEST_F(HostPaintCache, AnElementRepaintKeepsTheOrderOfTheFullPaint)
{
    // B repainted where A lies over it: A stays on top, as a full paint has it.
    ExpectFreshPixels("before");
    m_b.m_color = BLUE;
    m_host.RedrawWnd(&m_b, nullptr, FALSE, 0);
    CClientPixels shown(Client().cx, Client().cy);
    ReadWindow(shown);
    EXPECT_EQ(shown.At(70, 70), Dib(RED)) << "A over the overlap";
    EXPECT_EQ(shown.At(61, 100), Dib(BLUE)) << "B's new colour";
    ExpectFreshPixels("B repainted");
}

TEST_F(HostPaintCache, AForgottenInvalidationIsReportedWithItsWindowRectangleAndPixel)
{
    // An element's look changed by a setter that does not call InvalidateWnd: at the next
    // paint of the window, of any part of it, the paint check names the window, the
    // rectangle served, the rectangle that differs and its first pixel.
    ExpectFreshPixels("before");
    CCaughtPaintReports caught;
    m_a.m_color = BLUE;
    // B's area is composed again, A's pixels where it meets B with it, the rest of A is not.
    // An element's repaint is checked where it repaints.
    m_host.RedrawWnd(&m_b, nullptr, FALSE, 0);
    EXPECT_TRUE(caught.Reports().empty());
    HDC dc = GetDC(m_host.Hwnd());
    IntersectClipRect(dc, 20, 30, 50, 50);
    SendMessageW(m_host.Hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    ReleaseDC(m_host.Hwnd(), dc);
    ASSERT_EQ(caught.Reports().size(), 1u);
    const std::string &report = caught.Reports()[0];
    char window[32];
    std::snprintf(window, sizeof window, "window %p", static_cast<void *>(m_host.Hwnd()));
    EXPECT_NE(report.find(window), std::string::npos) << report;
    EXPECT_NE(report.find("served (20,30)-(50,50)"), std::string::npos) << report;
    EXPECT_NE(report.find("afresh in (20,30)-(100,90), 3600 pixels; the first at (20,30): cached "
                          "c80000, afresh 005ac8"),
              std::string::npos)
        << report;
    // Reported once: the window is composed afresh after it.
    ExpectFreshPixels("after the report");
    EXPECT_EQ(caught.Reports().size(), 1u);
}

TEST_F(HostPaintCache, AChangeTheHostIsNotToldOfShowsUntilTheBackgroundIsInvalidated)
{
    ExpectFreshPixels("before");
    SomSetPaintCheck(false);
    m_a.m_color = BLUE;
    CClientPixels printed(Client().cx, Client().cy);
    SendMessageW(m_host.Hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(printed.Dc()), PRF_CLIENT);
    EXPECT_EQ(printed.At(30, 40), Dib(RED)) << "the old colour, from the cache";
    SomSetPaintCheck(true);
    m_host.InvalidateBackground(&m_a.Rect());
    ExpectFreshPixels("after InvalidateBackground");
}

TEST_F(HostPaintCache, TurnedOffTheHostPaintsStraightOntoItsWindow)
{
    m_host.SetPaintCache(FALSE);
    m_b.m_color = BLUE;
    m_log.Clear();
    m_a.m_bLogPaint = true;
    InvalidateRect(m_host.Hwnd(), nullptr, FALSE);
    UpdateWindow(m_host.Hwnd());
    // Every element is painted again for a full paint: nothing is kept.
    EXPECT_EQ(m_log.Count("A.OnPaint(target,-1,0)"), 1u);
    ExpectFreshPixels("without the cache");
}

}  // namespace
