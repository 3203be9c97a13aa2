// The grey desktop copy: the grey of each colour as the rest window shows it, the bitmap's
// format, and the worker's snapshot slot, on a screen covered by stripes of known colours.
#include "vigil/desktop_snapshot.h"

#include "tests/vigil/snapshot_test_screen.h"
#include "vigil/grey_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

// One byte a pixel: an 8-bit DIB section whose palette entry i is grey i, rows bottom-up.
void ExpectGreyFormat(HBITMAP grey, int width, int height)
{
    DIBSECTION dib = {};
    ASSERT_EQ(GetObjectW(grey, sizeof(dib), &dib), int(sizeof(dib))) << "not a DIB section";
    EXPECT_EQ(dib.dsBmih.biWidth, width);
    EXPECT_EQ(dib.dsBmih.biHeight, height);  // positive: rows bottom-up
    EXPECT_EQ(dib.dsBmih.biBitCount, 8);
    EXPECT_EQ(dib.dsBmih.biCompression, DWORD(BI_RGB));
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(mem, grey);
    RGBQUAD palette[256] = {};
    ASSERT_EQ(GetDIBColorTable(mem, 0, 256, palette), 256u);
    SelectObject(mem, previous);
    DeleteDC(mem);
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD &e = palette[i];
        EXPECT_TRUE(e.rgbRed == i && e.rgbGreen == i && e.rgbBlue == i) << "palette entry " << i;
    }
}

void ExpectGrey(const BgraPixel &p, BYTE grey, const std::string &context)
{
    EXPECT_EQ(p.r, grey) << context;
    EXPECT_EQ(p.g, grey) << context;
    EXPECT_EQ(p.b, grey) << context;
}

// A screen-compatible bitmap of the known colours, `width` x `rows`, a colour a pixel, each
// row shifted by one; wide and tall enough to take several strips of the capture.
class CKnownColourBitmap {
public:
    CKnownColourBitmap(int width, int rows)
    {
        HDC screen = GetDC(nullptr);
        m_hBitmap = CreateCompatibleBitmap(screen, width, rows);
        std::vector<DWORD> pixels(static_cast<size_t>(width) * rows);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < width; ++x) {
                const COLORREF c = Colour(x, y).colour;
                pixels[static_cast<size_t>(y) * width + x] =
                    GetBValue(c) | GetGValue(c) << 8 | GetRValue(c) << 16;
            }
        }
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -rows;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        SetDIBits(screen, m_hBitmap, 0, rows, pixels.data(), &bi, DIB_RGB_COLORS);
        m_hDC = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        m_hPrevious = SelectObject(m_hDC, m_hBitmap);
    }
    ~CKnownColourBitmap()
    {
        SelectObject(m_hDC, m_hPrevious);
        DeleteDC(m_hDC);
        DeleteObject(m_hBitmap);
    }
    CKnownColourBitmap(const CKnownColourBitmap &) = delete;
    CKnownColourBitmap &operator=(const CKnownColourBitmap &) = delete;
    HDC DC() const { return m_hDC; }
    static const KnownColour &Colour(int x, int y)
    {
        return KnownColours[(x + y) % KnownColourCount];
    }

private:
    HBITMAP m_hBitmap;
    HDC m_hDC;
    HGDIOBJ m_hPrevious;
};

TEST(MakeGreyBitmap, WeighsEachChannelAndTruncatesEachProduct)
{
    // Several strips of 64 KB (25 rows of 640 pixels), the last one short.
    const int width = 640, rows = 333;
    CKnownColourBitmap colour(width, rows);
    const RECT areas[] = {
        {0, 0, width, rows},            // all of it
        {1, 2, width, 3},               // one row, from near a corner
        {3, 100, width - 2, rows - 1},  // an inner area, its rows not a multiple of four bytes
    };
    for (const RECT &area : areas) {
        const int w = area.right - area.left, h = area.bottom - area.top;
        const std::string name = "area from (" + std::to_string(area.left) + ", " +
                                 std::to_string(area.top) + ") of " + std::to_string(w) + " x " +
                                 std::to_string(h);
        HBITMAP grey = MakeGreyBitmap(colour.DC(), area);
        ASSERT_NE(grey, nullptr) << name;
        ExpectGreyFormat(grey, w, h);
        const CBitmapPixels pixels(grey);
        int wrong = 0;
        for (int y = 0; y < h && wrong < 10; ++y) {
            for (int x = 0; x < w; ++x) {
                const KnownColour &c = CKnownColourBitmap::Colour(area.left + x, area.top + y);
                const BgraPixel p = pixels.At(x, y);
                if (p.r != c.grey || p.g != c.grey || p.b != c.grey) {
                    ++wrong;
                    ADD_FAILURE() << name << ": " << c.name << " at (" << x << ", " << y
                                  << ") gives " << int(p.r) << " instead of " << int(c.grey);
                }
            }
        }
        DeleteObject(grey);
    }
}

// Every way of converting, each against the double formula over all 2^24 colours. A way
// this processor cannot run is skipped, with a message naming it.
class MakeGreyPixelsWay : public testing::TestWithParam<GreyPath> {};

TEST_P(MakeGreyPixelsWay, EqualsTheDoubleFormulaForEveryColour)
{
    const GreyPath path = GetParam();
    if (!GreyPathAvailable(path)) {
        GTEST_SKIP() << "this processor has no " << GreyPathName(path)
                     << ": that way is not checked";
    }
    // All 2^24 colours, 65536 at a time: one block per red, every green and blue in it, with
    // a fourth byte that varies and must not matter. 65559 pixels, so that the thirty-two-
    // and sixteen-at-a-time ways also leave some over for the narrower ones.
    std::vector<DWORD> block(256 * 256 + 7 + 16);
    std::vector<BYTE> greys(block.size() + 1);
    int mismatches = 0;
    for (int red = 0; red < 256; ++red) {
        for (size_t i = 0; i < block.size(); ++i) {
            const DWORD blue = i & 0xFF, green = (i >> 8) & 0xFF;
            block[i] = blue | green << 8 | DWORD(red) << 16 | DWORD((i * 7) & 0xFF) << 24;
        }
        // One byte more than the pixels, which must stay as it is.
        std::fill(greys.begin(), greys.end(), BYTE(0xA5));
        MakeGreyPixelsWith(path, reinterpret_cast<const BYTE *>(block.data()), greys.data(),
                           block.size());
        for (size_t i = 0; i < block.size(); ++i) {
            const int blue = i & 0xFF, green = (i >> 8) & 0xFF;
            // Stored through volatile doubles, so that each product is rounded to double
            // precision before it is truncated, whatever the compiler keeps in registers.
            volatile double r = 0.299 * red, g = 0.587 * green, b = 0.114 * blue;
            const int expected = static_cast<int>(r) + static_cast<int>(g) + static_cast<int>(b);
            if (greys[i] != expected && ++mismatches <= 10)
                ADD_FAILURE() << GreyPathName(path) << ": R " << red << " G " << green << " B "
                              << blue << " gives " << int(greys[i]) << " instead of " << expected;
        }
        if (greys.back() != 0xA5 && ++mismatches <= 10)
            ADD_FAILURE() << GreyPathName(path) << ": wrote past the last pixel";
    }
    EXPECT_EQ(mismatches, 0) << GreyPathName(path);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, MakeGreyPixelsWay,
                         testing::Values(GreyPath::Tables, GreyPath::Sse2, GreyPath::Avx2),
                         [](const testing::TestParamInfo<GreyPath> &info) {
                             return std::string(GreyPathName(info.param));
                         });

TEST(MakeGreyPixels, TakesTheWidestWayThisProcessorHas)
{
    const GreyPath widest = WidestGreyPath();
    EXPECT_TRUE(GreyPathAvailable(widest));
    for (GreyPath wider : {GreyPath::Sse2, GreyPath::Avx2}) {
        if (wider > widest) {
            EXPECT_FALSE(GreyPathAvailable(wider)) << GreyPathName(wider);
        }
    }
    std::cout << "[   INFO   ] widest way here: " << GreyPathName(widest) << std::endl;
    // The entry goes that way: the same pixels as the way itself, leftovers included.
    std::vector<DWORD> pixels(1027);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = DWORD(i * 2654435761u);
    std::vector<BYTE> a(pixels.size()), b(pixels.size());
    const BYTE *bgra = reinterpret_cast<const BYTE *>(pixels.data());
    MakeGreyPixels(bgra, a.data(), pixels.size());
    MakeGreyPixelsWith(widest, bgra, b.data(), pixels.size());
    EXPECT_EQ(a, b);
}

TEST(MakeGreyBitmap, GivesNullForNoAreaOrNoSource)
{
    CKnownColourBitmap colour(4, 4);
    const RECT empty = {2, 2, 2, 4}, upsideDown = {0, 4, 4, 0}, some = {0, 0, 4, 4};
    EXPECT_EQ(MakeGreyBitmap(colour.DC(), empty), nullptr);
    EXPECT_EQ(MakeGreyBitmap(colour.DC(), upsideDown), nullptr);
    EXPECT_EQ(MakeGreyBitmap(nullptr, some), nullptr);
}

TEST(CaptureGreyDesktop, CopiesThePrimaryScreenInGreyAndEmptiesTheSlot)
{
    // Something left in the slot by an earlier capture is released by the next one.
    HBITMAP leftOver = CreateBitmap(4, 4, 1, 32, nullptr);
    HBITMAP slot = leftOver;

    CKnownColourScreen screen;
    CGreySnapshot *snapshot = reinterpret_cast<CGreySnapshot *>(1);
    ASSERT_EQ(CaptureGreyDesktop(slot, &snapshot), 0);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(GetObjectType(leftOver), 0u) << "the earlier bitmap was not released";

    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_EQ(snapshot->Count(), 1u) << "one monitor, one picture";
    const RECT primary = {0, 0, cx, cy};
    EXPECT_TRUE(EqualRect(&snapshot->Area(0), &primary));
    HBITMAP grey = snapshot->Picture(0);
    ExpectGreyFormat(grey, cx, cy);
    const CBitmapPixels pixels(grey);
    for (int i = 0; i < KnownColourCount; ++i) {
        for (int y : {0, cy / 2, cy - 1}) {
            ExpectGrey(pixels.At(CKnownColourScreen::StripeCentre(i), y), KnownColours[i].grey,
                       std::string(KnownColours[i].name) + " at y " + std::to_string(y));
        }
    }
    // The snapshot owns the grey bitmap: releasing it, as the scheduler does after the rest
    // window, releases the bitmap.
    delete snapshot;
    EXPECT_EQ(GetObjectType(grey), 0u);
}

}  // namespace
