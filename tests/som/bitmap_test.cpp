// CSomBitmap: loading from a file and from a module's "PNG" resources, the metrics after a
// failed load, frame selection, the three-piece drawing and the blend arithmetic, checked
// in the pixels of a DIB the images are drawn into.
#include "som/bitmap.h"
#include "som/som_resources.h"
#include "tests/fixtures/png_fixture.h"
#include "tests/fixtures/png_resource_module.h"
#include "tests/fixtures/som_drawing_resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

::testing::Environment *const DrawingResources =
    ::testing::AddGlobalTestEnvironment(new SomDrawingResourcesEnvironment);

// The same colour in two orders: RGB takes red first, so red is 1, green 2 and blue 3, while Bgra
// lists blue first and gives 3, 2, 1. The three values differ, so a result with swapped channels
// can't pass for untouched background.
const COLORREF BACKGROUND = RGB(1, 2, 3);
const Bgra BACKGROUND_PIXEL = {3, 2, 1, 0};

std::wstring TempPath(const wchar_t *name)
{
    // GetTempPathW ends its result with a backslash, so the name can be appended directly.
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

// Returns void because ASSERT_NE needs it. A failed ASSERT leaves just this helper: the calling
// test is marked as failed but runs on with no file written.
void WriteFileBytes(const std::wstring &path, const std::vector<BYTE> &bytes)
{
    // Binary mode keeps the C runtime from turning line-feed bytes of the PNG into two bytes; "w"
    // empties a file left there earlier.
    FILE *file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

const UINT STRIP_ID = 201;   // the 240 x 29 three-frame strip
const UINT BROKEN_ID = 202;  // a PNG cut short
const UINT MISSING_ID = 9999;
const UINT DRAWN_ID = 203;  // 10 x 10 grey, with a 15 x 15 green drawing for 150 %

// Two colours with nothing in common, so the pixel drawn tells which of the two pictures under
// DRAWN_ID was the source.
const Bgra DRAWN_GREY = {128, 128, 128, 255};
const Bgra DRAWN_GREEN = {0, 200, 0, 255};

// The module and the strip file are made once for the whole suite and shared by its tests, so a
// test must leave both as it found them. Tests that need a file to be missing, broken or late make
// their own path.
class SomBitmapLoading : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::vector<BYTE> strip = WritePng(ThreePartStrip());
        // The first list holds the ordinary pictures, the second the drawings for 150 %. The
        // broken picture loses its last 20 bytes: the closing IEND chunk takes 12 of them, so 8
        // more go from the chunk before it, while the header at the front stays whole.
        s_module = new CPngResourceModule(
            {{STRIP_ID, strip},
             {BROKEN_ID, std::vector<BYTE>(strip.begin(), strip.end() - 20)},
             {DRAWN_ID, WritePng(RgbaImage(10, 10, [](int, int) { return DRAWN_GREY; }))}},
            {{DRAWN_ID, WritePng(RgbaImage(15, 15, [](int, int) { return DRAWN_GREEN; }))}});
        s_stripFile = TempPath(L"som_strip.png");
        WriteFileBytes(s_stripFile, strip);
    }
    static void TearDownTestSuite()
    {
        delete s_module;
        DeleteFileW(s_stripFile.c_str());
    }
    // A source is one integer, either a resource id or the address of a path. The address points
    // into the string's own buffer, so it holds only while that string lives and is not changed;
    // pass a named string that outlives the image, not a temporary.
    static UINT_PTR Path(const std::wstring &path)
    {
        return reinterpret_cast<UINT_PTR>(path.c_str());
    }

    static CPngResourceModule *s_module;
    static std::wstring s_stripFile;
};
CPngResourceModule *SomBitmapLoading::s_module;
std::wstring SomBitmapLoading::s_stripFile;

// Asking for a metric can itself make the image load, and the late-arriving file test depends on
// that, so a call here is not a passive look at the image. EXPECT rather than ASSERT lets one run
// report all four wrong values together.
void ExpectMetrics(CSomBitmap &image, int frameWidth, int height, bool alpha, WORD frames,
                   const std::string &context)
{
    EXPECT_EQ(image.FrameWidth(), frameWidth) << context;
    EXPECT_EQ(image.Height(), height) << context;
    EXPECT_EQ(image.HasAlpha(), alpha) << context;
    EXPECT_EQ(image.FrameCount(), frames) << context;
}

TEST_F(SomBitmapLoading, FileAndResourceSourcesLoadOnceWithFrameMetrics)
{
    ASSERT_NE(s_module->Module(), nullptr);
    const struct {
        const char *name;
        UINT_PTR source;
    } cases[] = {{"file", Path(s_stripFile)}, {"resource", STRIP_ID}};
    for (const auto &c : cases) {
        // The strip is 240 pixels wide and declared as 3 frames, which gives the frame width of 80
        // expected below.
        CSomBitmap image(c.source, 3, SOMBMP_PNG);
        EXPECT_EQ(image.Handle(), nullptr) << c.name << ": nothing before first use";
        image.EnsureLoaded();
        // Keeping the handle lets the second EnsureLoaded be checked for identity: a reload into a
        // new bitmap could show the same metrics but would change the handle.
        HANDLE loaded = image.Handle();
        EXPECT_NE(loaded, nullptr) << c.name;
        ExpectMetrics(image, 80, 29, true, 3, c.name);
        image.EnsureLoaded();
        EXPECT_EQ(image.Handle(), loaded) << c.name << ": a loaded image is kept";
    }
}

TEST_F(SomBitmapLoading, SourceThatCannotLoadLeavesEveryMetricZeroEachTime)
{
    const std::wstring missingFile = TempPath(L"som_no_such_image.png");
    const std::wstring textFile = TempPath(L"som_not_a_png.png");
    WriteFileBytes(textFile, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    const struct {
        const char *name;
        UINT_PTR source;
        BYTE kind;
    } cases[] = {
        {"missing resource", MISSING_ID, SOMBMP_PNG},
        {"truncated resource", BROKEN_ID, SOMBMP_PNG},
        {"missing file", Path(missingFile), SOMBMP_PNG},
        {"file that is not a PNG", Path(textFile), SOMBMP_PNG},
        {"kind without a loader", STRIP_ID, 2},
        {"file of a kind without a loader", Path(s_stripFile), 2},
        {"icon kind from a resource", STRIP_ID, SOMBMP_ICON},
    };
    for (const auto &c : cases) {
        CSomBitmap image(c.source, 3, c.kind);
        // The second attempt starts from the state the first failure left. A declared frame count
        // or a partial size that survived it would show up here as a metric other than zero.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            image.EnsureLoaded();
            EXPECT_EQ(image.Handle(), nullptr) << c.name;
            ExpectMetrics(image, 0, 0, false, 0,
                          std::string(c.name) + ", attempt " + std::to_string(attempt));
        }
        // Drawing an image that could not load must do nothing, even when asked to stretch over
        // the whole canvas. The corner pixel lies inside both draws, so it is enough to check.
        CPixelCanvas canvas(8, 8, BACKGROUND);
        image.Draw(canvas.Dc(), 0, 0, 8, 8, 0);
        image.DrawFrame(canvas.Dc(), 0, 0, 0);
        EXPECT_EQ(ToString(canvas.At(0, 0)), ToString(BACKGROUND_PIXEL)) << c.name;
    }
    DeleteFileW(textFile.c_str());
}

TEST_F(SomBitmapLoading, BytesThatDidNotDecodeAreNotDecodedAgain)
{
    CSomBitmap image(BROKEN_ID, 3, SOMBMP_PNG);
    // The counter is not tied to one image and earlier tests may have raised it, so the test
    // compares against its value at this point instead of an absolute number.
    const unsigned before = SomFailedDecodeCount();
    CPixelCanvas canvas(8, 8, BACKGROUND);
    // Loading, drawing and measuring could each start a decode, which makes nine chances in three
    // rounds. One failed decode in total shows that the failure is remembered for these bytes.
    for (int round = 0; round < 3; ++round) {
        image.EnsureLoaded();
        image.DrawFrame(canvas.Dc(), 0, 0, 0);
        EXPECT_EQ(image.FrameWidth(), 0);
    }
    EXPECT_EQ(SomFailedDecodeCount(), before + 1) << "decoded once, at the first load";
    EXPECT_TRUE(image.LoadFailed());
}

TEST_F(SomBitmapLoading, LoadThatSucceedsAfterAFailedOneDividesByTheDeclaredFrameCount)
{
    const std::wstring path = TempPath(L"som_arrives_later.png");
    // A file left behind by an interrupted run would let the first load succeed and spoil the
    // check for zero metrics.
    DeleteFileW(path.c_str());
    CSomBitmap image(Path(path), 3, SOMBMP_PNG);
    image.EnsureLoaded();
    ExpectMetrics(image, 0, 0, false, 0, "before the file exists");
    WriteFileBytes(path, WritePng(ThreePartStrip()));
    // There is no EnsureLoaded here: the metric calls retry the load themselves. The failed load
    // had set the visible frame count to 0, so the width has to come from the declared count, 240
    // / 3 = 80; dividing by the visible count would divide by zero.
    ExpectMetrics(image, 80, 29, true, 3, "after the file was written");
    DeleteFileW(path.c_str());
}

// A positive height makes a bottom-up DIB, a negative one top-down. The pixel memory belongs to
// the bitmap and goes with it, so the bits pointer is dropped. The caller owns the handle until it
// passes it to a CSomBitmap.
HBITMAP MakeDib(int width, int height, int bitCount)
{
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER),    width, height, 1,
                      static_cast<WORD>(bitCount), BI_RGB};
    void *bits = nullptr;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

TEST(SomBitmapHandle, WrapsABitmapAsOneFrameAndDeletesItWithTheObject)
{
    const struct {
        const char *name;
        int bitCount;
        bool alpha;
    } cases[] = {{"32-bit bottom-up snapshot", 32, true}, {"24-bit", 24, false}};
    for (const auto &c : cases) {
        HBITMAP dib = MakeDib(100, 50, c.bitCount);
        ASSERT_NE(dib, nullptr);
        {
            // The inner scope destroys the image before the handle is checked; GetObjectType
            // returns 0 for a handle that no longer names an object. The 32-bit case expects alpha
            // although no pixel was ever written, so the answer follows from the bit depth and not
            // from the contents.
            CSomBitmap image(dib);
            EXPECT_EQ(image.Handle(), dib);
            ExpectMetrics(image, 100, 50, c.alpha, 1, c.name);
        }
        EXPECT_EQ(GetObjectType(dib), 0u) << c.name << ": the object owned the bitmap";
    }
    // With no bitmap at all, an adopted handle still counts as one frame, unlike a source that
    // failed to load, which reports 0.
    CSomBitmap empty(static_cast<HBITMAP>(nullptr));
    EXPECT_EQ(empty.FrameCount(), 1);
}

struct Span {
    int from, to;  // destination x, end exclusive
    Bgra colour;
};

// Compares blue, green and red: what reaches the screen.
void ExpectRow(const CPixelCanvas &canvas, int y, const std::vector<Span> &spans,
               const std::string &context)
{
    // Columns outside the spans are not looked at, and callers use such gaps to leave out blended
    // seams. The first wrong pixel ends the whole check, so one shifted edge gives one message
    // instead of hundreds.
    for (const Span &span : spans) {
        for (int x = span.from; x < span.to; ++x) {
            const Bgra got = canvas.At(x, y);
            if (got.b != span.colour.b || got.g != span.colour.g || got.r != span.colour.r) {
                ADD_FAILURE() << context << ": x " << x << ", y " << y << " is " << ToString(got)
                              << ", want " << ToString(span.colour);
                return;
            }
        }
    }
}

TEST_F(SomBitmapLoading, ThreePartDrawHStretchesOnlyTheMiddlePiece)
{
    // The cuts at 30 and 60 split an 80-pixel frame into a left piece of 30, a middle of 30 and a
    // right of 20.
    CSomBitmapHorizen3Part button(STRIP_ID, 3, SOMBMP_PNG, 30, 60);
    const Bgra bg = BACKGROUND_PIXEL;
    for (int frame = 0; frame < 3; ++frame) {
        const Bgra left = ThreePartColour(frame, 0), middle = ThreePartColour(frame, 1),
                   right = ThreePartColour(frame, 2);
        const struct {
            int cx;
            std::vector<Span> spans;  // drawn at x 10
        } cases[] = {
            {200,
             {{0, 10, bg}, {10, 40, left}, {40, 190, middle}, {190, 210, right}, {210, 240, bg}}},
            {50, {{0, 10, bg}, {10, 40, left}, {40, 60, right}, {60, 240, bg}}},
        };
        // At width 200 from x 10, the left piece covers 10 to 40 and the right one the last 20
        // pixels, 190 to 210, so the middle is stretched from 30 to 150. At width 50 the fixed
        // pieces use up everything (30 + 20) and no middle is drawn.
        for (const auto &c : cases) {
            CPixelCanvas canvas(240, 40, BACKGROUND);
            button.DrawH(canvas.Dc(), 10, 5, c.cx, frame);
            const std::string context =
                "cx " + std::to_string(c.cx) + ", frame " + std::to_string(frame);
            // Drawn at y 5 with a height of 29, the picture fills rows 5 to 33. The first and last
            // of them are checked, then the rows just outside.
            ExpectRow(canvas, 5, c.spans, context);
            ExpectRow(canvas, 33, c.spans, context);
            ExpectRow(canvas, 4, {{0, 240, bg}}, context + ", row above");
            ExpectRow(canvas, 34, {{0, 240, bg}}, context + ", row below");
        }
    }
}

TEST_F(SomBitmapLoading, FrameSelectsItsSliceOfTheStrip)
{
    CSomBitmap strip(STRIP_ID, 3, SOMBMP_PNG);
    const Bgra bg = BACKGROUND_PIXEL;
    for (int frame = 0; frame < 3; ++frame) {
        const Bgra left = ThreePartColour(frame, 0), middle = ThreePartColour(frame, 1),
                   right = ThreePartColour(frame, 2);
        const std::string context = "frame " + std::to_string(frame);
        CPixelCanvas natural(100, 30, BACKGROUND);
        strip.DrawFrame(natural.Dc(), 0, 0, frame);
        ExpectRow(natural, 0, {{0, 30, left}, {30, 60, middle}, {60, 80, right}, {80, 100, bg}},
                  context + ", DrawFrame");
        CPixelCanvas doubled(200, 60, BACKGROUND);
        // An exact doubling, 80 x 29 to 160 x 58, puts the piece edges on whole pixels: 30 becomes
        // 60 and 60 becomes 120. Row 57 is therefore the last one drawn and 58 must still be
        // background.
        strip.Draw(doubled.Dc(), 0, 0, 160, 58, frame);
        ExpectRow(doubled, 57,
                  {{0, 60, left}, {60, 120, middle}, {120, 160, right}, {160, 200, bg}},
                  context + ", Draw at twice the size");
        ExpectRow(doubled, 58, {{0, 200, bg}}, context + ", Draw at twice the size");
    }
}

TEST(SomBlit, PremultipliedSourceOverOnWhite)
{
    // Straight colour in, as the PNG holds it; the expected value is the premultiplied
    // colour plus the white under it scaled by (255 - alpha) / 255.
    const struct {
        const char *name;
        Bgra straight;
        Bgra onWhite;
    } cases[] = {
        {"half transparent", {0, 100, 200, 128}, {127, 177, 227, 0}},
        {"opaque", {10, 20, 30, 255}, {10, 20, 30, 0}},
        {"fully transparent", {10, 20, 30, 0}, {255, 255, 255, 0}},
    };
    // For the half transparent case, green 100 * 128 / 255 rounds to 50 and red 200 * 128 / 255 to
    // 100, while white adds 255 * 127 / 255 = 127. That gives blue 127, green 177 and red 227.
    for (const auto &c : cases) {
        const std::wstring path = TempPath(L"som_one_pixel.png");
        WriteFileBytes(path, WritePng(RgbaImage(1, 1, [&](int, int) { return c.straight; })));
        CSomBitmap pixel(reinterpret_cast<UINT_PTR>(path.c_str()), 1, SOMBMP_PNG);
        CPixelCanvas canvas(4, 1, RGB(255, 255, 255));
        // Drawn one pixel in from the left, so the pixel at x 0 stays white and shows that the
        // blend kept to its rectangle.
        pixel.DrawFrame(canvas.Dc(), 1, 0, 0);
        Bgra got = canvas.At(1, 0);
        got.a = 0;  // the canvas's own alpha byte is of no interest
        EXPECT_EQ(ToString(got), ToString(c.onWhite)) << c.name;
        EXPECT_EQ(ToString(canvas.At(0, 0)), ToString(Bgra{255, 255, 255, 0})) << c.name;
        DeleteFileW(path.c_str());
    }
}

TEST(SomBlit, CopyOverBlackLeavesThePixelsOfTheBlendAlphaIncluded)
{
    // Every alpha from none to full, with colours that the premultiplication rounds.
    const int width = 256;
    // Alpha equals x, so 256 columns cover each alpha once. In the last column blue is 255, green
    // 0 and red 1785 & 255 = 249, with full alpha; the check after the loop looks for that pixel
    // at x 2 + 255.
    const auto straight = [](int x, int) {
        return Bgra{static_cast<BYTE>(x), static_cast<BYTE>(255 - x),
                    static_cast<BYTE>((x * 7) & 255), static_cast<BYTE>(x)};
    };
    const std::wstring path = TempPath(L"som_alpha_ramp.png");
    WriteFileBytes(path, WritePng(RgbaImage(width, 2, straight)));
    CSomBitmap ramp(reinterpret_cast<UINT_PTR>(path.c_str()), 1, SOMBMP_PNG);
    ASSERT_TRUE(ramp.HasAlpha());
    CPixelCanvas blended(width + 4, 4, RGB(0, 0, 0));
    CPixelCanvas copied(width + 4, 4, RGB(0, 0, 0));
    // Blending adds what lies underneath, scaled by the transparency. Over a canvas of zeros that
    // part vanishes and the premultiplied source remains, which is why a plain copy has to match.
    // The offset of 2, 1 leaves a border that is compared too, so writing outside the frame is
    // caught.
    ramp.DrawFrame(blended.Dc(), 2, 1, 0);
    ramp.CopyFrame(copied.Dc(), 2, 1, 0);
    // GDI may hold drawing calls back in a batch; they have to be finished before the pixels are
    // read straight from memory.
    GdiFlush();
    int differing = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < width + 4; ++x) {
            // The counter goes up for each mismatch because it stands after the &&, but just the
            // first three are described.
            if (ToString(blended.At(x, y)) != ToString(copied.At(x, y)) && differing++ < 3)
                ADD_FAILURE() << "(" << x << ", " << y << "): blended "
                              << ToString(blended.At(x, y)) << ", copied "
                              << ToString(copied.At(x, y));
        }
    }
    EXPECT_EQ(differing, 0);
    // Not black: the opaque end of the ramp is its own colour.
    EXPECT_EQ(ToString(copied.At(2 + 255, 1)), ToString(Bgra{255, 0, (255 * 7) & 255, 255}));
    DeleteFileW(path.c_str());
}

TEST(SomBlit, ImageWithoutAlphaCoversItsRectangleWithHalftoneStretching)
{
    PngFixture rgb;
    rgb.width = 3;
    rgb.height = 2;
    rgb.colourType = PNG_COLOR_TYPE_RGB;
    for (int i = 0; i < 6; ++i)
        rgb.pixels.insert(rgb.pixels.end(), {40, 80, 120});
    const std::wstring path = TempPath(L"som_rgb.png");
    WriteFileBytes(path, WritePng(rgb));
    CSomBitmap image(reinterpret_cast<UINT_PTR>(path.c_str()), 1, SOMBMP_PNG);
    EXPECT_FALSE(image.HasAlpha());
    CPixelCanvas canvas(40, 30, BACKGROUND);
    // A 3 x 2 picture enlarged ten times covers columns 5 to 34 and rows 5 to 24. It has one
    // colour throughout, so averaging in the stretch cannot alter the expected value.
    image.Draw(canvas.Dc(), 5, 5, 30, 20, 0);
    const Bgra colour = {120, 80, 40, 0};
    for (int y = 5; y < 25; ++y)
        ExpectRow(canvas, y,
                  {{0, 5, BACKGROUND_PIXEL}, {5, 35, colour}, {35, 40, BACKGROUND_PIXEL}},
                  "stretched 24-bit image");
    ExpectRow(canvas, 25, {{0, 40, BACKGROUND_PIXEL}}, "below the image");
    // The stretch mode is read from the target DC after the draw, so the test also expects Draw to
    // leave HALFTONE set there.
    EXPECT_EQ(GetStretchBltMode(canvas.Dc()), HALFTONE);
    DeleteFileW(path.c_str());
}

}  // namespace

namespace {

TEST_F(SomBitmapLoading, ForAnotherDpiEachFrameIsScaledOnItsOwnAndThePiecesKeepTheirColours)
{
    CSomBitmapHorizen3Part button(STRIP_ID, 3, SOMBMP_PNG, 30, 60);
    EXPECT_EQ(&button.ForDpi(96), &button) << "96 DPI is the picture itself";
    // 80 x 29 frames; 29 * 1.5 = 43.5 rounds up, as SomDpi rounds.
    CSomBitmap &scaled = button.ForDpi(144);
    ASSERT_NE(&scaled, &button);
    EXPECT_EQ(&button.ForDpi(144), &scaled) << "made once";
    // At 144 DPI the scale is 1.5: each 80-pixel frame becomes 120 wide, and the cuts at 30 and 60
    // move to 45 and 90.
    ExpectMetrics(scaled, 120, 44, true, 3, "144 DPI");
    const Bgra bg = BACKGROUND_PIXEL;
    for (int frame = 0; frame < 3; ++frame) {
        const Bgra left = ThreePartColour(frame, 0), middle = ThreePartColour(frame, 1),
                   right = ThreePartColour(frame, 2);
        const std::string context = "frame " + std::to_string(frame);
        CPixelCanvas natural(140, 50, BACKGROUND);
        // The gaps in the spans below, columns 44 to 45 and 89 to 90, are where resampling may mix
        // two pieces. Columns 0 and 119 are checked, because scaling the whole strip at once would
        // mix in the next frame there.
        scaled.DrawFrame(natural.Dc(), 0, 0, frame);
        // Away from the seams between the pieces each piece is its own colour, up to the
        // frame's first and last column: nothing of the neighbouring frames bleeds in.
        for (int y : {0, 22, 43}) {
            ExpectRow(natural, y,
                      {{0, 44, left}, {46, 89, middle}, {91, 120, right}, {120, 140, bg}}, context);
        }
        ExpectRow(natural, 44, {{0, 140, bg}}, context + ", row below");
        // The stretched middle keeps the fixed pieces at their scaled widths (45 and 30).
        CPixelCanvas wide(300, 50, BACKGROUND);
        // The fixed pieces take 45 and 30 of the 300 pixels, so the middle grows from 45 to 225,
        // five times its width. A mixed column at a seam grows with it, hence the wider gaps, 44
        // to 52 and 262 to 272.
        scaled.DrawH(wide.Dc(), 0, 0, 300, frame);
        ExpectRow(wide, 22, {{0, 44, left}, {52, 262, middle}, {272, 300, right}}, context);
    }
}

TEST_F(SomBitmapLoading, ForAnotherDpiTheDrawingShippedForThatScaleIsTakenOverAResample)
{
    CSomBitmap picture(DRAWN_ID, 1, SOMBMP_PNG);
    CSomBitmap &drawn = picture.ForDpi(144);
    ExpectMetrics(drawn, 15, 15, true, 1, "150 %");
    CPixelCanvas canvas(20, 20, BACKGROUND);
    drawn.DrawFrame(canvas.Dc(), 0, 0, 0);
    ExpectRow(canvas, 7, {{0, 15, DRAWN_GREEN}, {15, 20, BACKGROUND_PIXEL}}, "150 %");
    // 200 % has no drawing of its own: the 150 % one, the nearest below, is enlarged.
    CSomBitmap &enlarged = picture.ForDpi(192);
    // The size comes from the 96-DPI picture, 10 * 2 = 20, and not from doubling the 15-pixel
    // drawing. The pixels come from that drawing, as the green shows.
    ExpectMetrics(enlarged, 20, 20, true, 1, "200 %");
    CPixelCanvas big(20, 20, BACKGROUND);
    enlarged.DrawFrame(big.Dc(), 0, 0, 0);
    ExpectRow(big, 10, {{0, 20, DRAWN_GREEN}}, "200 %");
}

// Sizing from a picture reads its header; only drawing decodes it, and a picture for another
// scale decodes the program's drawing for that scale alone, or the 96-DPI picture when it
// is resampled from it.
TEST_F(SomBitmapLoading, PicturesAreDecodedOnTheirFirstDrawingOnlyAtEveryScale)
{
    const struct {
        const char *name;
        UINT id;
        WORD frames;
        UINT dpi;
        int frameWidth, height;
        bool baseDecoded;  // the 96-DPI picture is decoded to draw at that scale
    } cases[] = {
        {"96 DPI", STRIP_ID, 3, 96, 80, 29, true},
        {"150 %, drawn for it", DRAWN_ID, 1, 144, 15, 15, false},
        {"150 %, resampled", STRIP_ID, 3, 144, 120, 44, true},
        {"200 %, the 150 % drawing enlarged", DRAWN_ID, 1, 192, 20, 20, false},
    };
    for (const auto &c : cases) {
        CSomBitmap picture(c.id, c.frames, SOMBMP_PNG);
        const unsigned before = SomDecodedImageCount();
        CSomBitmap &shown = picture.ForDpi(c.dpi);
        ExpectMetrics(shown, c.frameWidth, c.height, true, c.frames, c.name);
        // Handle reports what is decoded without starting a load, so it can be asked here without
        // disturbing the count. The metrics just checked must have come from the header.
        EXPECT_EQ(shown.Handle(), nullptr) << c.name << ": sized, not decoded";
        EXPECT_EQ(picture.Handle(), nullptr) << c.name;
        EXPECT_EQ(SomDecodedImageCount(), before) << c.name;

        CPixelCanvas canvas(300, 50, BACKGROUND);
        shown.DrawFrame(canvas.Dc(), 0, 0, 0);
        EXPECT_NE(shown.Handle(), nullptr) << c.name << ": decoded to be drawn";
        // At 96 DPI the shown image is the picture itself. When resampled, the base has to be
        // decoded first, yet the count still goes up by one: making the scaled bitmap does not
        // count as a decode.
        EXPECT_EQ(picture.Handle() != nullptr, c.baseDecoded) << c.name;
        EXPECT_EQ(SomDecodedImageCount(), before + 1) << c.name << ": one picture decoded";
        EXPECT_NE(ToString(canvas.At(c.frameWidth / 2, c.height / 2)), ToString(BACKGROUND_PIXEL))
            << c.name << ": drawn";
        ExpectMetrics(shown, c.frameWidth, c.height, true, c.frames,
                      c.name + std::string(", drawn"));
        shown.DrawFrame(canvas.Dc(), 0, 0, 0);
        EXPECT_EQ(SomDecodedImageCount(), before + 1) << c.name << ": decoded once";
    }
}

// A closed window's pictures are given back: the picture and the variants it made go, still
// selected into the memory DC or not, their sizes stay known without decoding, and the next
// drawing decodes the same pixels again. An adopted handle has nothing to decode again from.
TEST_F(SomBitmapLoading, UnloadGivesBackEveryScaleAndTheNextDrawingDecodesItAgain)
{
    const struct {
        const char *name;
        UINT id;
        WORD frames;
        UINT dpi;
        int frameWidth, height;
    } cases[] = {
        {"96 DPI", STRIP_ID, 3, 96, 80, 29},
        {"150 %, drawn for it", DRAWN_ID, 1, 144, 15, 15},
        {"150 %, resampled from the 96-DPI picture", STRIP_ID, 3, 144, 120, 44},
    };
    for (const auto &c : cases) {
        CSomBitmap picture(c.id, c.frames, SOMBMP_PNG);
        CSomBitmap &shown = picture.ForDpi(c.dpi);
        CPixelCanvas first(300, 50, BACKGROUND), again(300, 50, BACKGROUND);
        // The remainder picks frame 1 of the three-frame strip and frame 0 of a single picture, so
        // the index stays within range for both.
        shown.DrawFrame(first.Dc(), 0, 0, 1 % c.frames);
        const HANDLE decoded = shown.Handle(), base = picture.Handle();
        ASSERT_NE(decoded, nullptr) << c.name;
        // The shared memory DC keeps the last drawn bitmap selected, and GDI does not delete a
        // bitmap while it is selected into a DC. This confirms that Unload meets that harder case;
        // without deselecting first, the handle would survive.
        ASSERT_EQ(GetCurrentObject(SomMemDC, OBJ_BITMAP), decoded) << c.name << ": left selected";

        picture.Unload();
        // The reference to the scaled variant stays usable after Unload: its bitmap goes but the
        // object remains, and it is measured and drawn again below.
        EXPECT_EQ(shown.Handle(), nullptr) << c.name;
        EXPECT_EQ(picture.Handle(), nullptr) << c.name;
        EXPECT_EQ(GetObjectType(decoded), 0u) << c.name << ": the decoded image outlived it";
        // The base is null when a drawing made for the scale was used, since the 96-DPI picture
        // was then not decoded.
        if (base) {
            EXPECT_EQ(GetObjectType(base), 0u) << c.name << ": the 96-DPI image outlived it";
        }
        const unsigned before = SomDecodedImageCount();
        ExpectMetrics(shown, c.frameWidth, c.height, true, c.frames, c.name);
        EXPECT_EQ(SomDecodedImageCount(), before) << c.name << ": decoded to be measured";

        shown.DrawFrame(again.Dc(), 0, 0, 1 % c.frames);
        EXPECT_NE(shown.Handle(), nullptr) << c.name;
        EXPECT_GT(SomDecodedImageCount(), before) << c.name;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.frameWidth; ++x) {
                if (ToString(first.At(x, y)) != ToString(again.At(x, y))) {
                    ADD_FAILURE() << c.name << ": at " << x << "," << y << " "
                                  << ToString(again.At(x, y)) << ", first "
                                  << ToString(first.At(x, y));
                    // Ends the outer loop as well as the inner one, so a case reports one
                    // differing pixel at most.
                    y = c.height;
                    break;
                }
            }
        }
    }
    HBITMAP dib = MakeDib(10, 10, 32);
    CSomBitmap adopted(dib);
    // The image has no file or resource to decode again, so giving the handle back would lose the
    // picture for good. It is deleted with the object at the end of the test.
    adopted.Unload();
    EXPECT_EQ(adopted.Handle(), dib) << "an adopted handle was given back";
    EXPECT_EQ(GetObjectType(dib), DWORD(OBJ_BITMAP));
}

// Rows come out the right way up whether the picture's bitmap is stored top-down (decoded
// PNGs) or bottom-up (loaded bitmaps).
TEST(SomBitmapScaling, ResamplingKeepsTheTopAtTheTopForBothRowOrders)
{
    // A negative height stores the top row first in memory, a positive one the bottom row first.
    // Code that ignored the difference would turn one of the two pictures upside down.
    for (int height : {-20, 20}) {
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 20, height, 1, 24, BI_RGB};
        void *bits = nullptr;
        HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(dib, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, dib);
        // GDI drawing coordinates count from the visible top for both row orders, so red is the
        // upper half in each picture.
        const RECT top = {0, 0, 20, 10}, bottom = {0, 10, 20, 20};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &top, red);
        FillRect(dc, &bottom, blue);
        DeleteObject(red);
        DeleteObject(blue);
        // A bitmap can be selected into just one DC at a time, so it has to be released here
        // before the image class can select it for drawing.
        SelectObject(dc, previous);
        DeleteDC(dc);

        const std::string context = height < 0 ? "top-down" : "bottom-up";
        CSomBitmap picture(dib);
        CSomBitmap &scaled = picture.ForDpi(192);
        ExpectMetrics(scaled, 40, 40, false, 1, context);
        CPixelCanvas canvas(40, 40, BACKGROUND);
        scaled.DrawFrame(canvas.Dc(), 0, 0, 0);
        const Bgra redPixel = {0, 0, 255, 0}, bluePixel = {255, 0, 0, 0};
        // At twice the size the colours meet between rows 19 and 20. Rows 17 and 22 keep clear of
        // the blended seam, while 0 and 39 show that the outer edges are filled.
        ExpectRow(canvas, 0, {{0, 40, redPixel}}, context);
        ExpectRow(canvas, 17, {{0, 40, redPixel}}, context);
        ExpectRow(canvas, 22, {{0, 40, bluePixel}}, context);
        ExpectRow(canvas, 39, {{0, 40, bluePixel}}, context);
    }
}

}  // namespace
