// The grey desktop copy: the grey of each colour as the rest window shows it, the bitmap's
// format, and the worker's snapshot slot, on a screen covered by stripes of known colours.
#include "vigil/desktop_snapshot.h"

#include "som/bitmap.h"
#include "tests/vigil/snapshot_test_screen.h"
#include "vigil/rest_environment.h"
#include "vigil/rest_scheduler.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

// The worker is only a holder of its snapshot slot here; its scheduler never runs.
class CIdleEnvironment : public IRestEnvironment {
public:
    void Sleep(DWORD) override {}
    bool IsFullScreenAppInFront() override { return false; }
    INT_PTR RunPrompt(int) override { return 1; }
    void RunRest(CViridel &, int) override {}
};

void ExpectGreyFormat(HBITMAP grey, int width, int height)
{
    DIBSECTION dib = {};
    ASSERT_EQ(GetObjectW(grey, sizeof(dib), &dib), int(sizeof(dib))) << "not a DIB section";
    EXPECT_EQ(dib.dsBmih.biWidth, width);
    EXPECT_EQ(dib.dsBmih.biHeight, height);  // positive: rows bottom-up
    EXPECT_EQ(dib.dsBmih.biBitCount, 32);
    EXPECT_EQ(dib.dsBmih.biCompression, DWORD(BI_RGB));
}

TEST(MakeGreyBitmap, WeighsEachChannelAndTruncatesEachProduct)
{
    // One pixel per known colour, in a screen-compatible bitmap like the capture's.
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, KnownColourCount, 2);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(mem, colour);
    for (int i = 0; i < KnownColourCount; ++i) {
        SetPixel(mem, i, 0, KnownColours[i].colour);
        SetPixel(mem, i, 1, KnownColours[KnownColourCount - 1 - i].colour);
    }
    SelectObject(mem, previous);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);

    HBITMAP grey = MakeGreyBitmap(colour);
    ASSERT_NE(grey, nullptr);
    ExpectGreyFormat(grey, KnownColourCount, 2);
    for (int i = 0; i < KnownColourCount; ++i) {
        for (int row = 0; row < 2; ++row) {
            const KnownColour &c = KnownColours[row == 0 ? i : KnownColourCount - 1 - i];
            const BgraPixel p = ReadPixel(grey, i, row);
            EXPECT_EQ(p.b, c.grey) << c.name << " row " << row;
            EXPECT_EQ(p.g, c.grey) << c.name << " row " << row;
            EXPECT_EQ(p.r, c.grey) << c.name << " row " << row;
            EXPECT_EQ(p.a, 255) << c.name << " row " << row;
        }
    }
    DeleteObject(grey);
    DeleteObject(colour);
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
    // a fourth byte that varies and must not matter. 65543 pixels, so that the eight- and
    // four-at-a-time ways also leave some over for the narrower ones.
    std::vector<DWORD> block(256 * 256 + 7);
    int mismatches = 0;
    for (int red = 0; red < 256; ++red) {
        for (size_t i = 0; i < block.size(); ++i) {
            const DWORD blue = i & 0xFF, green = (i >> 8) & 0xFF;
            block[i] = blue | green << 8 | DWORD(red) << 16 | DWORD((i * 7) & 0xFF) << 24;
        }
        MakeGreyPixelsWith(path, reinterpret_cast<BYTE *>(block.data()), block.size());
        for (size_t i = 0; i < block.size(); ++i) {
            const int blue = i & 0xFF, green = (i >> 8) & 0xFF;
            // Stored through volatile doubles, so that each product is rounded to double
            // precision before it is truncated, whatever the compiler keeps in registers.
            volatile double r = 0.299 * red, g = 0.587 * green, b = 0.114 * blue;
            const DWORD grey =
                static_cast<DWORD>(static_cast<int>(r) + static_cast<int>(g) + static_cast<int>(b));
            const DWORD expected = 0xFF000000u | grey * 0x010101u;
            if (block[i] != expected && ++mismatches <= 10)
                ADD_FAILURE() << GreyPathName(path) << ": R " << red << " G " << green << " B "
                              << blue << " gives 0x" << std::hex << block[i] << " instead of 0x"
                              << expected;
        }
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
    std::vector<DWORD> a(1027), b;
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = DWORD(i * 2654435761u);
    b = a;
    MakeGreyPixels(reinterpret_cast<BYTE *>(a.data()), a.size());
    MakeGreyPixelsWith(widest, reinterpret_cast<BYTE *>(b.data()), b.size());
    EXPECT_EQ(a, b);
}

TEST(MakeGreyBitmap, GivesNullForWhatIsNoBitmap)
{
    EXPECT_EQ(MakeGreyBitmap(nullptr), nullptr);
}

TEST(CaptureGreyDesktop, CopiesThePrimaryScreenInGreyAndEmptiesTheSlot)
{
    CIdleEnvironment environment;
    CViridel worker(environment);
    // Something left in the slot by an earlier capture is released by the next one.
    HBITMAP leftOver = CreateBitmap(4, 4, 1, 32, nullptr);
    worker.SnapshotSlot() = leftOver;

    CKnownColourScreen screen;
    CSomBitmap *snapshot = reinterpret_cast<CSomBitmap *>(1);
    ASSERT_EQ(CaptureGreyDesktop(worker, &snapshot), 0);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(worker.SnapshotSlot(), nullptr);
    EXPECT_EQ(GetObjectType(leftOver), 0u) << "the earlier bitmap was not released";

    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(snapshot->FrameWidth(), cx);
    EXPECT_EQ(snapshot->Height(), cy);
    EXPECT_EQ(snapshot->FrameCount(), 1);
    EXPECT_TRUE(snapshot->HasAlpha());
    HBITMAP grey = static_cast<HBITMAP>(snapshot->Handle());
    ExpectGreyFormat(grey, cx, cy);
    for (int i = 0; i < KnownColourCount; ++i) {
        for (int y : {0, cy / 2, cy - 1}) {
            const BgraPixel p = ReadPixel(grey, CKnownColourScreen::StripeCentre(i), y);
            EXPECT_EQ(p.r, KnownColours[i].grey) << KnownColours[i].name << " at y " << y;
            EXPECT_EQ(p.g, KnownColours[i].grey) << KnownColours[i].name << " at y " << y;
            EXPECT_EQ(p.b, KnownColours[i].grey) << KnownColours[i].name << " at y " << y;
            EXPECT_EQ(p.a, 255) << KnownColours[i].name << " at y " << y;
        }
    }
    // The wrapper owns the grey bitmap: releasing it, as the scheduler does after the rest
    // window, releases the bitmap.
    delete snapshot;
    EXPECT_EQ(GetObjectType(grey), 0u);
}

}  // namespace
