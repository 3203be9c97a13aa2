/*
 * Paints text elements into a white canvas and judges the result pixel by pixel. Since
 * antialiasing gives many shades, a pixel counts as right when it is a mix of the expected colour
 * and white. InkIn checks the inside of a run's box and InkOutside the rest of the canvas, so a
 * wrong colour and a stray pixel are both caught. The run boxes come from the element's own
 * layout, so the text must be set before they are read.
 */
#include "som/text_wnd.h"

#include "som/fonts.h"
#include "tests/som/text_wnd_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
// RGB() leaves the top byte zero, so this value cannot equal a real colour.
const COLORREF kNotDrawn = 0xFFFFFFFF;
const COLORREF kLinkColor = RGB(0, 78, 152);
const COLORREF kHoverColor = RGB(3, 112, 218);

// Text is drawn antialiased, so an ink pixel is `color` laid over white with some coverage.
// True when `pixel` is such a blend; `coverage` gets the blend's strength (0 to 1).
bool IsBlendOverWhite(COLORREF pixel, COLORREF color, double *coverage)
{
    const int p[] = {GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)};
    const int c[] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    int strongest = 0;
    for (int i = 1; i < 3; ++i) {
        if (255 - c[i] > 255 - c[strongest])
            strongest = i;
    }
    *coverage = double(255 - p[strongest]) / (255 - c[strongest]);
    for (int i = 0; i < 3; ++i) {
        // The 12 levels absorb rounding and uneven smoothing. A pixel within 12 of white in each
        // channel passes for any colour, which is why the tests also ask for a strong coverage.
        if (std::abs(255 - *coverage * (255 - c[i]) - p[i]) > 12)
            return false;
    }
    return true;
}

struct InkReport {
    int foreign = 0;       // ink pixels that are no blend of the expected colour
    double strongest = 0;  // the strongest coverage among the blends
};

// The right and bottom edges are left out, as in PtInRect, so InkIn and InkOutside split the
// canvas without overlap or gap.
InkReport InkIn(const CWhiteCanvas &canvas, const RECT &r, COLORREF color)
{
    InkReport report;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            COLORREF pixel = canvas.Pixel(x, y);
            double coverage = 0;
            if (pixel == kWhite)
                continue;
            if (!IsBlendOverWhite(pixel, color, &coverage))
                ++report.foreign;
            else if (coverage > report.strongest)
                report.strongest = coverage;
        }
    }
    return report;
}

// With an empty list the whole canvas must be white, which is how a case with nothing to draw is
// checked.
int InkOutside(const CWhiteCanvas &canvas, const std::vector<RECT> &drawn)
{
    int ink = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            POINT pt = {x, y};
            bool inside = false;
            for (const RECT &r : drawn)
                inside = inside || PtInRect(&r, pt);
            if (!inside && canvas.Pixel(x, y) != kWhite)
                ++ink;
        }
    }
    return ink;
}

struct PaintCase {
    const char *name;
    const wchar_t *markup;
    COLORREF textColor;            // given with SetColor
    int hoverRun;                  // -1: the pointer is over no link
    int part;                      // the part hint given to OnPaint
    std::vector<COLORREF> colors;  // per run, or kNotDrawn
};

// Colours in the markup are COLORREF values with red in the low byte, so 0x0000ff is expected as
// RGB(255, 0, 0). A part hint is the run's index plus one: hint 2 draws run 1 and leaves run 0
// blank.
const PaintCase kPaintCases[] = {
    {"default text colour", L"HHHH", RGB(0, 0, 0), -1, 0, {RGB(0, 0, 0)}},
    {"SetColor colours plain text", L"HHHH", RGB(0, 160, 0), -1, 0, {RGB(0, 160, 0)}},
    {"own colour beats the element's",
     L"{&#color=0x0000ff}HHHH",
     RGB(0, 160, 0),
     -1,
     0,
     {RGB(255, 0, 0)}},
    {"colour keeps its low 24 bits",
     L"{&#color=0x7f0000ff}HHHH",
     RGB(0, 0, 0),
     -1,
     0,
     {RGB(255, 0, 0)}},
    {"link colour", L"HH{&#a=x}HHHH", RGB(0, 160, 0), -1, 0, {RGB(0, 160, 0), kLinkColor}},
    {"acolor colours the link",
     L"{&#a=x}{&#acolor=0x00a000}HHHH",
     RGB(0, 0, 0),
     -1,
     0,
     {RGB(0, 160, 0)}},
    {"hovered link",
     L"HH{&#a=x}{&#acolor=0x00a000}HHHH{&#/acolor}{&#/a}{&#a=y}HH",
     RGB(0, 0, 0),
     1,
     0,
     {RGB(0, 0, 0), kHoverColor, kLinkColor}},
    {"part hint draws one run",
     L"{&#color=0x0000ff}HHHH{&#color=0xff0000}HHHH",
     RGB(0, 0, 0),
     -1,
     2,
     {kNotDrawn, RGB(0, 0, 255)}},
    {"part hint beyond the runs", L"HHHH", RGB(0, 0, 0), -1, 2, {kNotDrawn}},
};

TEST(TextWndPaint, RunsAppearInTheirColourInsideTheirBoxOnly)
{
    for (const PaintCase &c : kPaintCases) {
        SCOPED_TRACE(c.name);
        CSomTextWnd text;
        text.SetColor(c.textColor);
        text.SetText(c.markup);
        // Stops the test if the markup splits into another number of runs, because the loops below
        // index both lists together.
        ASSERT_EQ(text.Runs().size(), c.colors.size());
        if (c.hoverRun >= 0) {
            const RECT &r = text.Runs()[c.hoverRun].rect;
            POINT over = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            // The hover is set through the pointer handler, with the centre of the run's box, and
            // confirmed before painting.
            text.OnMouseMove(&over);
            ASSERT_EQ(text.HoverRun(), c.hoverRun);
        }

        CWhiteCanvas canvas(160, 30);
        text.OnPaint(canvas.Dc(), -1, c.part);

        std::vector<RECT> drawn;
        for (size_t i = 0; i < c.colors.size(); ++i) {
            if (c.colors[i] == kNotDrawn)
                continue;
            InkReport ink = InkIn(canvas, text.Runs()[i].rect, c.colors[i]);
            EXPECT_EQ(ink.foreign, 0) << "run " << i;
            // An undrawn run has no foreign pixels either; a nearly solid pixel proves that the
            // text is there.
            EXPECT_GT(ink.strongest, 0.8) << "run " << i;
            drawn.push_back(text.Runs()[i].rect);
        }
        EXPECT_EQ(InkOutside(canvas, drawn), 0);
    }
}

TEST(TextWndPaint, PaintLeavesTheTextColourAndTakesTransparentMode)
{
    CSomTextWnd text;
    text.SetText(L"{&#color=0x0000ff}H{&#a=x}H");
    CWhiteCanvas canvas(40, 20);
    // A colour that neither run uses and the mode opposite to the expected one, so that a changed
    // colour or an unchanged mode is visible afterwards.
    SetTextColor(canvas.Dc(), RGB(1, 2, 3));
    SetBkMode(canvas.Dc(), OPAQUE);
    HGDIOBJ font = GetCurrentObject(canvas.Dc(), OBJ_FONT);
    text.OnPaint(canvas.Dc(), -1, 0);
    EXPECT_EQ(GetTextColor(canvas.Dc()), RGB(1, 2, 3));
    EXPECT_EQ(GetBkMode(canvas.Dc()), TRANSPARENT);
    EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_FONT), font);
}

TEST(TextWndPaint, ClippedRunIsShortenedInTheMiddleWithinTheLimit)
{
    const wchar_t kLong[] = L"C:\\Program Files\\Orvane\\Viridel\\Orvane.exe";
    const int kLimit = 100;
    CSomTextWnd text;
    text.SetText((std::wstring(L"{&#color=0x0000ff}") + kLong + L"{&#color=0xff0000}HH").c_str());
    text.SetMaxWidth(kLimit);
    // The box keeps the text's full width in spite of the limit, and this also shows that the text
    // really needs shortening.
    ASSERT_GT(text.Runs()[0].rect.right, kLimit);

    CWhiteCanvas canvas(400, 30);
    text.OnPaint(canvas.Dc(), -1, 0);
    RECT allowed = text.Runs()[0].rect;
    // Narrowed by hand to the part that may be drawn. The second run is blue, so any of it inside
    // this box would count as foreign to red.
    allowed.right = kLimit;
    InkReport ink = InkIn(canvas, allowed, RGB(255, 0, 0));
    EXPECT_EQ(ink.foreign, 0);
    EXPECT_GT(ink.strongest, 0.8);
    // Nothing reaches past the limit, and the run beyond it is not drawn at all.
    EXPECT_EQ(InkOutside(canvas, {allowed}), 0);

    // The same text merely cut at the limit looks different: an ellipsis took the place of
    // characters in the middle.
    CWhiteCanvas cut(400, 30);
    // The comparison picture uses the same font, colour, origin and clip box, so that the
    // differences come from the characters shown.
    HGDIOBJ previous = SelectObject(cut.Dc(), text.DefaultFont());
    SetBkMode(cut.Dc(), TRANSPARENT);
    SetTextColor(cut.Dc(), RGB(255, 0, 0));
    ExtTextOutW(cut.Dc(), allowed.left, allowed.top, ETO_CLIPPED, &allowed, kLong, wcslen(kLong),
                nullptr);
    SelectObject(cut.Dc(), previous);
    int differing = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < kLimit; ++x)
            differing += canvas.Pixel(x, y) != cut.Pixel(x, y);
    }
    EXPECT_GT(differing, 20);
}

}  // namespace
