// The eye-care program's image table, loaded from a resource module built from the
// program's own resources.
#include "som/picture_prefetch.h"
#include "tests/som/table_bitmap_check.h"
#include "viridel/image_table.h"

#include <vector>

namespace {

const TableImageSize ViridelSizes[] = {
    {130, 582, 382}, {133, 114, 19},  {132, 111, 19},  {146, 12, 12},   {147, 12, 12},
    {142, 101, 19},  {143, 16, 16},   {138, 75, 18},   {139, 75, 18},   {140, 94, 18},
    {141, 94, 18},   {136, 129, 144}, {137, 129, 144}, {134, 237, 205}, {135, 237, 205},
    {131, 140, 70},  {144, 237, 23},  {145, 237, 23},  {148, 55, 47},   {149, 327, 62},
};

TEST(ViridelImageTable, DrawingResourcesAreMadeOnFirstUseAndFreed)
{
    ExpectDrawingResourcesMadeOnFirstUse();
}

// The pixels of a 24- or 32-bit bitmap as 32-bit rows, top row first.
std::vector<DWORD> PixelsOf(HANDLE bitmap)
{
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    BITMAPINFO bi = {};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), info.bmWidth, -info.bmHeight, 1, 32, BI_RGB};
    std::vector<DWORD> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, static_cast<HBITMAP>(bitmap), 0, info.bmHeight, pixels.data(), &bi,
              DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Decoded ahead on a helper thread and handed over, a picture (a DPI variant, from the drawing
// for its scale) is what its own load makes of it; one drawn before the hand-over keeps its
// own; what is discarded leaves the picture to decode itself.
TEST(ViridelImageTable, PicturesDecodedAheadAreWhatTheirOwnLoadMakes)
{
    HMODULE resources = LoadResourceModule(L"ORVANE_TEST_BIN_DIR", L"OrvaneViridelResources.dll");
    ASSERT_NE(resources, nullptr);
    SomResourceInstance = resources;
    const struct {
        UINT id;
        WORD frames;
        UINT dpi;
    } cases[] = {{130, 1, 192}, {149, 3, 144}, {144, 3, 192}};
    std::vector<CSomBitmap *> pictures;
    for (const auto &c : cases)
        pictures.push_back(&ViridelImage(c.id).ForDpi(c.dpi));
    CSomBitmap &drawnFirst = *pictures.back();

    CSomPicturePrefetch prefetch;
    ASSERT_TRUE(prefetch.Start(pictures));
    drawnFirst.EnsureLoaded();
    const HANDLE own = drawnFirst.Handle();
    ASSERT_NE(own, nullptr);
    prefetch.HandOver();
    EXPECT_EQ(drawnFirst.Handle(), own) << "a picture drawn first lost its own bitmap";
    for (size_t i = 0; i + 1 < pictures.size(); ++i) {
        CSomBitmap &ahead = *pictures[i];
        ASSERT_NE(ahead.Handle(), nullptr) << cases[i].id << ": nothing handed over";
        CSomBitmap fresh(cases[i].id, cases[i].frames, SOMBMP_PNG);
        CSomBitmap &itself = fresh.ForDpi(cases[i].dpi);
        itself.EnsureLoaded();
        EXPECT_EQ(ahead.FrameWidth(), itself.FrameWidth()) << cases[i].id;
        EXPECT_EQ(ahead.Height(), itself.Height()) << cases[i].id;
        EXPECT_EQ(ahead.HasAlpha(), itself.HasAlpha()) << cases[i].id;
        EXPECT_TRUE(PixelsOf(ahead.Handle()) == PixelsOf(itself.Handle())) << cases[i].id;
    }

    CSomBitmap &discarded = ViridelImage(145).ForDpi(192);
    CSomPicturePrefetch unused;
    ASSERT_TRUE(unused.Start({&discarded}));
    unused.Discard();
    EXPECT_EQ(discarded.Handle(), nullptr);
    SomResourceInstance = nullptr;
}

TEST(ViridelImageTable, EveryImageLoadsFromTheProgramWithItsSize)
{
    HMODULE resources = LoadResourceModule(L"ORVANE_TEST_BIN_DIR", L"OrvaneViridelResources.dll");
    ASSERT_NE(resources, nullptr);
    SomResourceInstance = resources;
    ExpectEveryTableImageLoads(ViridelImageTable(), ViridelSizes);
}

}  // namespace
