// How a host without the paint cache paints (the rest window's way): elements first, each
// taken out of the clip region, the background last; transparent elements composed in the
// paint buffer when they fit; single-element repaints straight onto the window. Checked in
// the pixels of a real window and in the calls the elements receive. The cached paint is in
// host_paint_cache_test.cpp.
#include "som/button.h"
#include "som/image_wnd.h"
#include "som/som_resources.h"
#include "som/wnd_manager.h"
#include "tests/fixtures/call_sequence.h"
#include "tests/fixtures/logging_wnd.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/recording_host.h"
#include "tests/fixtures/strip_image.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The widest element in these tests is 1025 pixels placed at x = 10, so it ends at x = 1035 and
// still leaves host background to its right.
const int HOST_CX = 1100, HOST_CY = 300;
const COLORREF RED = RGB(200, 0, 0), GREEN = RGB(0, 180, 0), MAGENTA = RGB(255, 0, 255);

// A COLORREF holds blue in its high byte, so the text reads blue, green, red: RED comes out as
// "0000c8" and GREEN as "00b400". CLR_INVALID prints as "ffffffff", whose eight digits cannot
// match a real colour.
std::string Hex(COLORREF c)
{
    char text[16];
    wsprintfA(text, "%06lx", static_cast<unsigned long>(c));
    return text;
}

class HostPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cache is turned off before the window exists, so its very first paint already goes
        // the uncached way.
        m_host.SetPaintCache(FALSE);
        ASSERT_TRUE(m_host.Create(20, 40, HOST_CX, HOST_CY));
        m_host.m_bLogBackground = true;
    }
    void TearDown() override { m_host.Destroy(); }

    // Takes r as edges in host coordinates, while SetWndRect wants a width and height: {70, 70,
    // 170, 170} becomes 100 x 100 at 70,70. Paint logging is switched on last, so a paint caused
    // by creating or placing the element leaves no entry.
    void Place(CLoggingWnd &wnd, RECT r, DWORD flags)
    {
        wnd.Create(&m_host, flags);
        m_host.SetWndRect(&wnd, r.left, r.top, r.right - r.left, r.bottom - r.top);
        wnd.m_bLogPaint = true;
    }

    // UpdateWindow sends WM_PAINT directly instead of waiting for a message loop, so the log and
    // the pixels can be checked as soon as this returns.
    void FullPaint()
    {
        InvalidateRect(m_host.Hwnd(), nullptr, FALSE);
        UpdateWindow(m_host.Hwnd());
    }

    // Reads what is on the window now, in client coordinates, without causing a paint. GetPixel
    // gives CLR_INVALID outside the clipping region, so the point must lie in the visible client
    // area.
    COLORREF Pixel(int x, int y)
    {
        HDC dc = GetDC(m_host.Hwnd());
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(m_host.Hwnd(), dc);
        return c;
    }

    struct Probe {
        int x, y;
        COLORREF color;
    };
    void ExpectPixels(std::initializer_list<Probe> probes, const std::string &context)
    {
        for (const Probe &p : probes)
            EXPECT_EQ(Hex(Pixel(p.x, p.y)), Hex(p.color)) << context << " at " << p.x << "," << p.y;
    }

    // The order of these members matters: the elements and the host are constructed from the log,
    // so it comes first, and the host comes last so that it is destroyed before the elements
    // placed on it.
    CCallLog m_log;
    CLoggingWnd m_a{m_log, "A", RED}, m_b{m_log, "B", GREEN};
    CRecordingHost m_host{m_log};
};

TEST_F(HostPaint, FullPaintDrawsElementsFirstAndTheBackgroundLastInWhatIsLeft)
{
    Place(m_a, {20, 20, 120, 120}, SOMWS_VISIBLE);
    Place(m_b, {70, 70, 170, 170}, SOMWS_VISIBLE | SOMWS_TRANSPARENT);
    // B spans x 70 to 169, so it fills 70 to 119 and leaves 120 to 169 to the background. The
    // overlap with A, 70 to 119 both ways, lies wholly in the filled half.
    m_b.m_bHalfFill = true;  // its right half shows the background

    m_log.Clear();
    FullPaint();
    // A is opaque and goes straight to the target. B needs something behind it, so the background
    // is drawn into the buffer before B is. The last call fills whatever neither element took out
    // of the clip region.
    EXPECT_SEQUENCE(m_log,
                    (CallSequence{{"A.OnPaint(target,-1,0)"},
                                  {"host.DrawBackground(buffer)"},
                                  {"B.OnPaint(buffer,-1,0)"},
                                  {"host.DrawBackground(target)"}}),
                    "full paint");
    const auto fullPaintPixels = {
        Probe{50, 50, RED},
        Probe{100, 100, RED},  // the overlap: the element added first stays on top
        Probe{100, 150, GREEN},
        Probe{150, 150, HOST_BACKGROUND_COLOR},
        Probe{119, 119, RED},
        Probe{300, 200, HOST_BACKGROUND_COLOR},
    };
    ExpectPixels(fullPaintPixels, "after WM_PAINT");

    // Repainting B alone draws it over A until the next full paint.
    m_b.ShowWnd(FALSE);
    // ShowWnd paints only when the visible bit changes, hence the hide first. The single repaint
    // does not leave out A's area, so B's green covers the overlap at 100,100.
    m_b.ShowWnd(TRUE);
    ExpectPixels({{100, 100, GREEN}}, "after B alone was repainted");
    FullPaint();
    ExpectPixels(fullPaintPixels, "after the next WM_PAINT");
}

TEST_F(HostPaint, PrintClientPaintsTheSameIntoTheGivenDc)
{
    Place(m_a, {20, 20, 120, 120}, SOMWS_VISIBLE);
    Place(m_b, {70, 70, 170, 170}, SOMWS_VISIBLE | SOMWS_TRANSPARENT);
    m_b.m_bHalfFill = true;

    BITMAPINFO bmi = {};
    // The negative height makes the bitmap top-down, with its first row in memory at the top.
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), HOST_CX, -HOST_CY, 1, 32, BI_RGB};
    void *bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    // Starting from black makes a spot that the host failed to paint differ from the element
    // colours probed below.
    PatBlt(dc, 0, 0, HOST_CX, HOST_CY, BLACKNESS);

    m_log.Clear();
    EXPECT_EQ(SendMessageW(m_host.Hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT),
              0);
    EXPECT_SEQUENCE(m_log,
                    (CallSequence{{"A.OnPaint(target,-1,0)"},
                                  {"host.DrawBackground(buffer)"},
                                  {"B.OnPaint(buffer,-1,0)"},
                                  {"host.DrawBackground(target)"}}),
                    "WM_PRINTCLIENT");
    // A drew on the very DC passed in the message, not on one the host got for its window.
    EXPECT_EQ(m_a.m_hLastPaintDc, dc);
    const struct {
        int x, y;
        COLORREF color;
    } probes[] = {{50, 50, RED},
                  {100, 100, RED},
                  {100, 150, GREEN},
                  {150, 150, HOST_BACKGROUND_COLOR},
                  {600, 250, HOST_BACKGROUND_COLOR}};
    for (const auto &p : probes)
        EXPECT_EQ(Hex(GetPixel(dc, p.x, p.y)), Hex(p.color)) << p.x << "," << p.y;

    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
}

TEST_F(HostPaint, TransparentElementIsComposedInTheBufferOnlyWhenItFits)
{
    // The limits are inclusive: 1024 x 128 still fits, and one pixel more in either direction
    // sends the element to the target.
    const struct Case {
        int cx, cy;
        const char *surface;
    } cases[] = {
        {1024, 128, "buffer"},
        {1025, 128, "target"},
        {1024, 129, "target"},
    };
    for (const Case &c : cases) {
        const std::string context = std::to_string(c.cx) + "x" + std::to_string(c.cy);
        CLoggingWnd wnd(m_log, "T", GREEN);
        Place(wnd, {10, 10, 10 + c.cx, 10 + c.cy}, SOMWS_VISIBLE | SOMWS_TRANSPARENT);
        wnd.m_bHalfFill = true;
        // Stale pixels in the buffer must not reach the window.
        PatBlt(SomPaintBuffer.Fit(SOM_PAINT_BUFFER_CX, SOM_PAINT_BUFFER_CY), 0, 0,
               SOM_PAINT_BUFFER_CX, SOM_PAINT_BUFFER_CY, WHITENESS);

        m_log.Clear();
        FullPaint();
        const std::string surface = c.surface;
        // The calls and their order are the same on both surfaces. An element too big for the
        // buffer gets its background drawn directly on the target, then itself on top, and the
        // rest of the host follows.
        EXPECT_SEQUENCE(m_log,
                        (CallSequence{{"host.DrawBackground(" + surface + ")"},
                                      {"T.OnPaint(" + surface + ",-1,0)"},
                                      {"host.DrawBackground(target)"}}),
                        context);
        // Both widths halve to 512, so x = 521 is the last green column and x = 522 the first
        // showing background. The last probe sits one row below the element.
        ExpectPixels({{11, 11, GREEN},
                      {10 + c.cx / 2 - 1, 10 + c.cy - 1, GREEN},
                      {10 + c.cx / 2, 11, HOST_BACKGROUND_COLOR},
                      {10 + c.cx - 1, 10 + c.cy - 1, HOST_BACKGROUND_COLOR},
                      {10 + c.cx / 2 - 1, 10 + c.cy, HOST_BACKGROUND_COLOR}},
                     context);
        // The element is a local of this pass, so the host must let go of it before it is
        // destroyed; the next size is then also painted alone.
        m_host.RemoveWnd(&wnd);
    }
}

TEST_F(HostPaint, RedrawWndPaintsOneElementOrNothing)
{
    Place(m_a, {20, 20, 120, 120}, SOMWS_VISIBLE);
    Place(m_b, {200, 20, 300, 120}, SOMWS_VISIBLE | SOMWS_TRANSPARENT);
    // Parts are in the element's own coordinates. A is 100 wide, so its columns run from 0 to 99
    // and a part starting at 100 misses it entirely; nothing is painted then, even with
    // eraseIfHidden set.
    const RECT outside = {100, 0, 150, 50};  // right of the element
    const RECT corner = {0, 0, 10, 10};

    const struct Case {
        const char *name;
        CLoggingWnd *wnd;
        DWORD flags;
        const RECT *part;
        BOOL eraseIfHidden;
        int hint;
        CallSequence expected;
    } cases[] = {
        {"opaque", &m_a, SOMWS_VISIBLE, nullptr, FALSE, 0, {{"A.OnPaint(target,-1,0)"}}},
        {"transparent",
         &m_b,
         SOMWS_VISIBLE | SOMWS_TRANSPARENT,
         nullptr,
         FALSE,
         0,
         {{"host.DrawBackground(buffer)"}, {"B.OnPaint(buffer,-1,0)"}}},
        {"part hint", &m_a, SOMWS_VISIBLE, &corner, FALSE, 5, {{"A.OnPaint(target,-1,5)"}}},
        {"part outside", &m_a, SOMWS_VISIBLE, &outside, TRUE, 0, {}},
        {"hidden", &m_a, 0, nullptr, FALSE, 0, {}},
        {"hidden, erased", &m_a, 0, nullptr, TRUE, 0, {{"host.DrawBackground(target)"}}},
    };
    for (const Case &c : cases) {
        c.wnd->SetFlags(c.flags);
        // Cleared after the flags are set, so the entries compared come from RedrawWnd alone.
        m_log.Clear();
        m_host.RedrawWnd(c.wnd, c.part, c.eraseIfHidden, c.hint);
        EXPECT_SEQUENCE(m_log, c.expected, c.name);
    }

    // A part limits the painting to itself.
    m_a.SetFlags(SOMWS_VISIBLE);
    FullPaint();
    // Only the colour changes here, so the window keeps A's red until something repaints it. The
    // corner part covers 20 to 29 on the host: 25,25 turns green while 70,70 keeps the old red.
    m_a.m_color = GREEN;
    m_host.RedrawWnd(&m_a, &corner, FALSE, 0);
    ExpectPixels({{25, 25, GREEN}, {70, 70, RED}}, "part repaint");
}

TEST_F(HostPaint, SetRedrawAndLockUpdateHoldRepaintsBack)
{
    Place(m_a, {20, 20, 120, 120}, SOMWS_VISIBLE);
    // Paints what creation and placing left invalid, so that the update rectangle read further
    // down comes from the locked RedrawWnd only.
    UpdateWindow(m_host.Hwnd());

    m_log.Clear();
    SendMessageW(m_host.Hwnd(), WM_SETREDRAW, FALSE, 0);
    m_host.RedrawWnd(&m_a, nullptr, FALSE, 0);
    SendMessageW(m_host.Hwnd(), WM_SETREDRAW, TRUE, 0);
    // Checked after redraw is back on: the request made meanwhile was dropped, and switching on
    // paints nothing by itself.
    EXPECT_SEQUENCE(m_log, CallSequence{}, "redraw disabled");

    // Locked, a repaint only invalidates; unlocking paints what is invalid.
    m_host.LockUpdate();
    m_host.RedrawWnd(&m_a, nullptr, FALSE, 0);
    EXPECT_SEQUENCE(m_log, CallSequence{}, "locked");
    RECT update = {};
    // Must be read before UnlockUpdate, whose painting empties the update region.
    EXPECT_TRUE(GetUpdateRect(m_host.Hwnd(), &update, FALSE));
    EXPECT_TRUE(EqualRect(&update, &m_a.Rect()));
    m_host.UnlockUpdate();
    // The background call still comes at the end, although A covers the whole invalid area and
    // leaves nothing to fill.
    EXPECT_SEQUENCE(m_log,
                    (CallSequence{{"A.OnPaint(target,-1,0)"}, {"host.DrawBackground(target)"}}),
                    "unlocked");
}

TEST_F(HostPaint, ShowWndPaintsOnlyWhenTheBitChangesAndHidingLeavesBackground)
{
    Place(m_a, {20, 20, 120, 120}, SOMWS_VISIBLE);
    Place(m_b, {200, 20, 300, 120}, SOMWS_VISIBLE);
    FullPaint();

    // The steps build on each other, starting with A visible: showing it again or hiding it twice
    // changes no bit and paints nothing. The probe at 250,60 lies in B and must stay green, so
    // erasing A may not spill beyond its rectangle.
    const struct Step {
        BOOL show;
        CallSequence expected;
        COLORREF inside;
    } steps[] = {
        {TRUE, {}, RED},
        {FALSE, {{"host.DrawBackground(target)"}}, HOST_BACKGROUND_COLOR},
        {FALSE, {}, HOST_BACKGROUND_COLOR},
        {TRUE, {{"A.OnPaint(target,-1,0)"}}, RED},
    };
    for (const Step &s : steps) {
        m_log.Clear();
        m_a.ShowWnd(s.show);
        EXPECT_SEQUENCE(m_log, s.expected, s.show ? "show" : "hide");
        ExpectPixels({{60, 60, s.inside}, {250, 60, GREEN}}, s.show ? "show" : "hide");
    }
}

}  // namespace

namespace {

// A host showing each kind of element, for a look at the screen: with ORVANE_SOM_DEMO_MS
// set, the window stays up that long (a screenshot can be taken meanwhile).
TEST(HostDemo, ShowsButtonsImageAndOverlappingElements)
{
    CCallLog log;
    CStripImage strip(60, 30, {RGB(70, 130, 180), RGB(100, 170, 220), RGB(30, 80, 130)});
    CStripImage light(80, 29, {RGB(235, 235, 235), RGB(250, 250, 250), RGB(210, 210, 210)});
    CStripImage picture(50, 40, {RGB(220, 220, 0)});
    CLoggingWnd top(log, "top", RED), under(log, "under", GREEN);
    CSomButton3 button3;
    CSomButton4 button4;
    CSomImageWnd image;
    // Declared last so that it is destroyed first, while the elements, images and log it works
    // with still exist.
    CRecordingHost host(log);
    ASSERT_TRUE(host.Create(200, 200, 400, 200));

    top.Create(&host, SOMWS_VISIBLE);
    host.SetWndRect(&top, 20, 20, 80, 60);
    under.Create(&host, SOMWS_VISIBLE | SOMWS_TRANSPARENT);
    under.m_bHalfFill = true;
    // The two overlap at x 60 to 99 and y 50 to 79, where the element added first stays on top in
    // a full paint.
    host.SetWndRect(&under, 60, 50, 100, 80);
    button3.Create(&host, SOMWS_VISIBLE | SOMWS_AUTOSIZE, 1);
    button3.SetImage(strip.Get());
    host.SetWndPos(&button3, 200, 20);
    button4.Create(&host, SOMWS_VISIBLE | SOMWS_AUTOSIZE, 2);
    button4.SetImage(light.Get());
    // Each hex escape runs on until a character that is not a hex digit, so a plain letter a to f
    // or a digit placed right after one would be absorbed into it.
    button4.SetText(L"\x7acb\x5373\x4f11\x606f");
    host.SetWndPos(&button4, 200, 80);
    image.Create(&host, SOMWS_VISIBLE | SOMWS_AUTOSIZE, 3);
    image.SetImage(picture.Get());
    host.SetWndPos(&image, 300, 20);
    // The width is that of one 80-pixel frame, not of the three frames together.
    EXPECT_EQ(button4.Width(), 80);

    wchar_t value[16] = {};
    // When the variable is unset or empty the call returns 0 and the test ends at once; a value of
    // 5000 keeps the window up for five seconds.
    if (GetEnvironmentVariableW(L"ORVANE_SOM_DEMO_MS", value, 16))
        PumpMessagesFor(static_cast<DWORD>(_wtoi(value)));
}

}  // namespace
