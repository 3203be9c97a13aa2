// SomDecodePng: every colour type ends as a top-down 24-bit DIB (no alpha) or a 32-bit DIB
// with premultiplied alpha; bad or short data gives null without reading past its end.
#include "som/bitmap.h"
#include "tests/fixtures/png_fixture.h"
#include "tests/fixtures/whole_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// PNG stores a 16-bit sample high byte first, so 0x1234 becomes 0x12, 0x34 whatever the machine's
// own byte order.
std::vector<BYTE> Be16(std::initializer_list<unsigned> samples)
{
    std::vector<BYTE> bytes;
    for (unsigned s : samples)
        bytes.insert(bytes.end(), {static_cast<BYTE>(s >> 8), static_cast<BYTE>(s & 0xFF)});
    return bytes;
}

png_color_16 Grey(png_uint_16 value)
{
    png_color_16 c = {};
    c.gray = value;
    return c;
}

png_color_16 Rgb(png_uint_16 r, png_uint_16 g, png_uint_16 b)
{
    png_color_16 c = {};
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

// One picture and the DIB it must become. A bitCount of 32 also means that the metrics must report
// alpha. The expected colours are in DIB order, blue first, while the fixture's pixels are red
// first.
struct FormatCase {
    const char *name;
    PngFixture image;
    int bitCount;
    std::vector<Bgra> expected;  // row-major; alpha ignored for 24-bit results
};

// The pixels are given as PNG packs them: samples under 8 bits share bytes and each row starts on
// a new byte, so 3 pixels of 1 bit still take one whole byte.
PngFixture Image(int width, int height, int colourType, int bitDepth, std::vector<BYTE> pixels)
{
    PngFixture image;
    image.width = width;
    image.height = height;
    image.colourType = colourType;
    image.bitDepth = bitDepth;
    image.pixels = std::move(pixels);
    return image;
}

// The colour is in the image's own sample depth, before any expansion to 8 bits: level 3 of a
// 4-bit grey is Grey(3), not Grey(51).
PngFixture WithTransparentColour(PngFixture image, png_color_16 colour)
{
    image.hasTransparentColour = true;
    image.transparentColour = colour;
    return image;
}

// The alpha list may be shorter than the palette; the entries past its end are opaque. With {255,
// 128} for three colours, the third keeps alpha 255. An empty list stands for no tRNS chunk, so
// the result stays 24-bit.
PngFixture WithPalette(PngFixture image, std::vector<png_color> palette,
                       std::vector<BYTE> alpha = {})
{
    image.palette = std::move(palette);
    image.paletteAlpha = std::move(alpha);
    return image;
}

// Premultiplied values are truncated: red 200 at alpha 128 gives 200 x 128 / 255 = 100.4, so 100.
// In the 16-bit RGBA case the low byte is dropped first: green 0xABCD becomes 0xAB = 171, then 171
// x 128 / 255 = 85.8, so 85 and not 86.
std::vector<FormatCase> FormatCases()
{
    const std::vector<png_color> palette = {{255, 0, 0}, {0, 255, 0}, {10, 20, 30}};
    // How the packed cases read, high bits first: 0x84 at 2 bits is 2, 0, 1 and one unused pair,
    // so the palette's third, first and second colours; 0xA0 at 1 bit is 1, 0, 1; 0x3F at 4 bits
    // is 3 and 15, where 3 is the transparent level and 15 expands to 255.
    return {
        {"rgba premultiplied",
         Image(3, 2, PNG_COLOR_TYPE_RGBA, 8,
               {200, 100, 50,  128, 10, 20, 30,  255, 200, 200, 200, 0,  //
                255, 255, 255, 1,   1,  3,  255, 128, 77,  0,   254, 254}),
         32,
         // The last two pixels tell truncation from rounding (1 x 128 / 255 = 0.502).
         {{25, 50, 100, 128},
          {30, 20, 10, 255},
          {0, 0, 0, 0},
          {1, 1, 1, 1},
          {128, 1, 0, 128},
          {253, 0, 76, 254}}},
        {"rgb without tRNS stays 24-bit, rows padded",
         Image(3, 2, PNG_COLOR_TYPE_RGB, 8,
               {1, 2, 3, 200, 100, 0, 255, 255, 255, 9, 8, 7, 0, 0, 0, 4, 5, 6}),
         24,
         {{3, 2, 1}, {0, 100, 200}, {255, 255, 255}, {7, 8, 9}, {0, 0, 0}, {6, 5, 4}}},
        {"rgb with tRNS gains alpha",
         WithTransparentColour(
             Image(3, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 200, 100, 0, 255, 255, 255}),
             Rgb(200, 100, 0)),
         32,
         {{3, 2, 1, 255}, {0, 0, 0, 0}, {255, 255, 255, 255}}},
        {"palette with tRNS",
         WithPalette(Image(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}), palette, {255, 128}),
         32,
         {{0, 0, 255, 255}, {0, 128, 0, 128}, {30, 20, 10, 255}}},
        {"2-bit palette without tRNS",
         WithPalette(Image(3, 1, PNG_COLOR_TYPE_PALETTE, 2, {0x84}), palette),
         24,
         {{30, 20, 10}, {0, 0, 255}, {0, 255, 0}}},
        {"grey with tRNS",
         WithTransparentColour(Image(3, 1, PNG_COLOR_TYPE_GRAY, 8, {50, 200, 0}), Grey(50)),
         32,
         {{0, 0, 0, 0}, {200, 200, 200, 255}, {0, 0, 0, 255}}},
        {"1-bit grey expands",
         Image(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}),
         24,
         {{255, 255, 255}, {0, 0, 0}, {255, 255, 255}}},
        {"4-bit grey with tRNS",
         WithTransparentColour(Image(2, 1, PNG_COLOR_TYPE_GRAY, 4, {0x3F}), Grey(3)),
         32,
         {{0, 0, 0, 0}, {255, 255, 255, 255}}},
        {"grey with alpha",
         Image(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {100, 51, 255, 255}),
         32,
         {{20, 20, 20, 51}, {255, 255, 255, 255}}},
        {"16-bit rgba keeps the high bytes",
         Image(1, 1, PNG_COLOR_TYPE_RGBA, 16, Be16({0x1234, 0xABCD, 0xFF00, 0x8000})),
         32,
         {{128, 85, 9, 128}}},
        {"16-bit rgb",
         Image(1, 1, PNG_COLOR_TYPE_RGB, 16, Be16({0x0102, 0x8081, 0xFFFF})),
         24,
         {{255, 128, 1}}},
        {"16-bit grey with tRNS",
         WithTransparentColour(Image(2, 1, PNG_COLOR_TYPE_GRAY, 16, Be16({0x1234, 0xFF00})),
                               Grey(0x1234)),
         32,
         {{0, 0, 0, 0}, {255, 255, 255, 255}}},
    };
}

// Decodes and checks the DIB's layout; the pixels are left to the caller.
DibPixels DecodeChecked(const std::vector<BYTE> &png, const PngFixture &image, int bitCount,
                        const char *name)
{
    HBITMAP bitmap = SomDecodePng(png.data(), png.size());
    // A fatal assertion can return only from a void function, so a failed decode is recorded here
    // and the function goes on. Callers have to look at dib.bytes before they index pixels.
    EXPECT_NE(bitmap, nullptr) << name;
    DibPixels dib = ReadDib(bitmap);
    EXPECT_EQ(dib.width, image.width) << name;
    EXPECT_EQ(dib.height, image.height) << name;
    EXPECT_EQ(dib.bitCount, bitCount) << name;
    EXPECT_TRUE(dib.topDown) << name;
    // DIB rows are padded to a multiple of four bytes: 3 pixels at 24 bits are 9 bytes, so the
    // stride is 12.
    EXPECT_EQ(dib.stride, (image.width * bitCount / 8 + 3) & ~3) << name;
    // The handle is not passed on to the caller, so it has to be deleted here.
    if (bitmap)
        DeleteObject(bitmap);
    return dib;
}

TEST(SomDecodePng, EveryColourTypeBecomesBgrOrPremultipliedBgra)
{
    for (const FormatCase &c : FormatCases()) {
        const std::vector<BYTE> png = WritePng(c.image);
        // What the chunks tell without decoding is what decoding gives.
        SomPngMetrics metrics;
        EXPECT_TRUE(SomReadPngMetrics(png.data(), png.size(), &metrics)) << c.name;
        EXPECT_EQ(metrics.width, c.image.width) << c.name;
        EXPECT_EQ(metrics.height, c.image.height) << c.name;
        EXPECT_EQ(metrics.hasAlpha, c.bitCount == 32) << c.name;
        DibPixels dib = DecodeChecked(png, c.image, c.bitCount, c.name);
        // No bytes means the decode failed, which DecodeChecked has already reported; there is
        // nothing to index, and the next format still gets its turn.
        if (dib.bytes.empty())
            continue;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // Turns the row-major index back into a position: in the 3 x 2 cases, index 4 is x =
            // 1, y = 1.
            const int x = static_cast<int>(i) % c.image.width;
            const int y = static_cast<int>(i) / c.image.width;
            Bgra want = c.expected[i];
            // The 24-bit rows of the table leave alpha out or have no use for it, so both sides
            // are compared with alpha 0.
            if (c.bitCount == 24)
                want.a = 0;
            EXPECT_EQ(ToString(dib.At(x, y)), ToString(want))
                << c.name << " at (" << x << ", " << y << ")";
        }
    }
}

// In the 7 x 3 case the third Adam7 pass, which starts at row 4 counted from 0, has no rows at
// all.
TEST(SomDecodePng, InterlacedImageDecodesToTheSamePixelsAsNonInterlaced)
{
    std::mt19937 random(7);
    // The argument is the byte count of all rows, not of pixels: 7 pixels at 2 bits are 14 bits,
    // so 2 bytes a row and 2 * 3 for the picture. The seed is fixed, so the noise is the same in
    // every run.
    auto noise = [&](int bytes) {
        std::vector<BYTE> v(bytes);
        for (BYTE &b : v)
            b = static_cast<BYTE>(random());
        return v;
    };
    // Odd sizes leave some Adam7 passes with partial or empty rows.
    const struct {
        const char *name;
        PngFixture image;
        int bitCount;
    } cases[] = {
        {"rgba", Image(13, 11, PNG_COLOR_TYPE_RGBA, 8, noise(13 * 11 * 4)), 32},
        {"rgb 16-bit", Image(9, 5, PNG_COLOR_TYPE_RGB, 16, noise(9 * 5 * 6)), 24},
        {"2-bit grey with tRNS",
         WithTransparentColour(Image(7, 3, PNG_COLOR_TYPE_GRAY, 2, noise(2 * 3)), Grey(1)), 32},
    };
    for (const auto &c : cases) {
        // The copy keeps the same pixels, so the two files differ only in how the rows are stored.
        PngFixture interlaced = c.image;
        interlaced.interlaced = true;
        const std::vector<BYTE> plainPng = WritePng(c.image);
        const std::vector<BYTE> interlacedPng = WritePng(interlaced);
        DibPixels plain = DecodeChecked(plainPng, c.image, c.bitCount, c.name);
        DibPixels adam7 = DecodeChecked(interlacedPng, interlaced, c.bitCount, c.name);
        // Without this check two failed decodes, both empty, would compare as equal.
        EXPECT_FALSE(plain.bytes.empty()) << c.name;
        EXPECT_TRUE(plain.bytes == adam7.bytes) << c.name;
    }
}

TEST(SomDecodePng, DataEndingAnywhereEarlyGivesNullWithoutReadingPastIt)
{
    const std::vector<BYTE> png = WritePng(ThreePartStrip());
    {
        // The whole file comes first: if it did not decode from guarded memory, the nulls expected
        // below would say nothing about truncation.
        CGuardedBytes whole(png.data(), png.size());
        HBITMAP bitmap = SomDecodePng(whole.Data(), whole.Size());
        EXPECT_NE(bitmap, nullptr) << "the whole file against the guard page";
        DeleteObject(bitmap);
    }
    CQuietStderr quiet;
    // Stops one byte short of the valid file. The last 12 lengths cut into the end chunk, when the
    // image data is already complete, and must be refused as well.
    for (size_t length = 0; length < png.size(); ++length) {
        // Passing png.data() with a smaller length would leave readable bytes behind the cut and
        // hide a read past it, so each length gets its own guarded block.
        CGuardedBytes truncated(png.data(), length);
        EXPECT_EQ(SomDecodePng(truncated.Data(), truncated.Size()), nullptr)
            << "first " << length << " of " << png.size() << " bytes";
        // The metrics reader walks the chunks to the end one, so it refuses the same files.
        SomPngMetrics metrics;
        EXPECT_FALSE(SomReadPngMetrics(truncated.Data(), truncated.Size(), &metrics))
            << "metrics of the first " << length << " of " << png.size() << " bytes";
    }
}

TEST(SomDecodePng, DataThatIsNotPngGivesNull)
{
    std::vector<BYTE> png = WritePng(ThreePartStrip());
    std::vector<BYTE> badSignature = png;
    // Index 1 is the P, as the signature begins with a non-letter byte; flipping bit 0x20 changes
    // the case of an ASCII letter.
    badSignature[1] ^= 0x20;  // "PNG" becomes "pNG"
    const BYTE bmpHeader[] = {'B', 'M', 0x46, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0};
    const struct {
        const char *name;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"nothing", {}},
        {"signature only", std::vector<BYTE>(png.begin(), png.begin() + 8)},
        {"signature with one letter changed", badSignature},
        {"bitmap file header", std::vector<BYTE>(bmpHeader, bmpHeader + sizeof(bmpHeader))},
        {"text", std::vector<BYTE>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
    };
    for (const auto &c : cases) {
        CGuardedBytes data(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(SomDecodePng(data.Data(), data.Size()), nullptr) << c.name;
        SomPngMetrics metrics;
        EXPECT_FALSE(SomReadPngMetrics(data.Data(), data.Size(), &metrics)) << c.name;
    }
    // The "nothing" case gets its pointer from CGuardedBytes; this one passes a null pointer
    // itself.
    EXPECT_EQ(SomDecodePng(nullptr, 0), nullptr);
}

}  // namespace

namespace {

// What the header reader says of a file is what the decoder makes of it: a picture sized
// from its header either decodes, or fails only in its compressed data.
TEST(SomReadPngMetrics, RefusesWhatTheDecoderRefusesAndTakesTheAlphaItGives)
{
    const std::vector<BYTE> rgba = WritePng(ThreePartStrip());
    // A second base picture for the cases that RGBA cannot serve: a tRNS chunk is not allowed
    // beside an alpha channel, and a 3-bit depth is to be tried on grey.
    PngFixture grey;
    grey.width = 2;
    grey.height = 1;
    grey.colourType = PNG_COLOR_TYPE_GRAY;
    grey.pixels = {10, 200};
    const std::vector<BYTE> greyPng = WritePng(grey);
    // Offsets within the IHDR data: 0 to 3 width, 4 to 7 height, 8 bit depth, 9 colour type, 10
    // compression, 11 filter, 12 interlace. The returned lambda runs after this one has ended, so
    // it must capture by value.
    const auto setHeaderByte = [](size_t at, BYTE value) {
        return [=](std::vector<BYTE> &data) { data[at] = value; };
    };
    // The width is the first field of IHDR, stored high byte first: 300 is written as 0, 0, 1, 44.
    const auto setWidth = [](png_uint_32 width) {
        return [=](std::vector<BYTE> &data) {
            for (int i = 0; i < 4; ++i)
                data[i] = static_cast<BYTE>(width >> (24 - 8 * i));
        };
    };
    // XOR with a nonzero value changes the byte whatever it was, so the data can no longer match
    // its old checksum.
    const auto flipFirstByte = [](std::vector<BYTE> &data) { data[0] ^= 0x55; };
    const std::vector<BYTE> greyTransparent = {0, 10};  // grey level 10 is transparent
    std::vector<BYTE> endChecksumWrong = rgba;
    // The end chunk has no data to alter; the last byte of the file belongs to its checksum, so it
    // is changed directly.
    endChecksumWrong.back() ^= 0x55;
    // decodes is the answer expected of both functions. alpha is compared only when both succeed,
    // so the refused cases leave it out and it becomes false.
    struct MetricsCase {
        std::string name;
        std::vector<BYTE> png;
        bool decodes;
        bool alpha;
    };
    // A capital first letter marks a chunk as critical: a decoder must refuse an unknown ZZZZ but
    // may skip zzZz. For the same reason a damaged tRNS, which is ancillary, costs the picture its
    // alpha and not the decode. The list is not const because the kept files are added below.
    std::vector<MetricsCase> cases = {
        {"untouched", rgba, true, true},
        {"header checksum wrong", WithChunkChanged(rgba, "IHDR", flipFirstByte, true), false},
        {"image data checksum wrong", WithChunkChanged(rgba, "IDAT", flipFirstByte, true), false},
        {"end checksum wrong", endChecksumWrong, false},
        {"colour with 4-bit depth", WithChunkChanged(rgba, "IHDR", setHeaderByte(8, 4)), false},
        {"palette with 16-bit depth",
         WithChunkChanged(rgba, "IHDR",
                          [](std::vector<BYTE> &data) {
                              // Both bytes have to change: 16 bits alone is valid for RGBA, while
                              // a palette index has at most 8.
                              data[8] = 16;
                              data[9] = PNG_COLOR_TYPE_PALETTE;
                          }),
         false},
        {"grey with 3-bit depth", WithChunkChanged(greyPng, "IHDR", setHeaderByte(8, 3)), false},
        {"colour type 5", WithChunkChanged(rgba, "IHDR", setHeaderByte(9, 5)), false},
        {"compression method 1", WithChunkChanged(rgba, "IHDR", setHeaderByte(10, 1)), false},
        {"filter method 1", WithChunkChanged(rgba, "IHDR", setHeaderByte(11, 1)), false},
        {"interlace method 2", WithChunkChanged(rgba, "IHDR", setHeaderByte(12, 2)), false},
        {"wider than the decoder takes",
         WithChunkChanged(rgba, "IHDR", setWidth(PNG_USER_WIDTH_MAX + 1)), false},
        {"an unknown critical chunk", WithChunkInserted(rgba, "IDAT", "ZZZZ", {1, 2, 3}), false},
        {"an unknown ancillary chunk", WithChunkInserted(rgba, "IDAT", "zzZz", {1, 2, 3}), true,
         true},
        {"grey with a transparent level",
         WithChunkInserted(greyPng, "IDAT", "tRNS", greyTransparent), true, true},
        {"grey with a damaged transparency chunk",
         WithChunkChanged(
             WithChunkInserted(greyPng, "IDAT", "tRNS", greyTransparent), "tRNS",
             [](std::vector<BYTE> &data) { data[1] = 11; }, true),
         true, false},
    };
    // Inputs that once set the two apart, kept as files: transparency chunks that do not fit
    // the colour type or the palette (the decoder drops them and makes 24 bits), and text
    // chunks that claim far more bytes than the file holds.
    const struct {
        const char *file;
        bool decodes;
    } kept[] = {
        {"png_gray8_trns_len3.png", true},    {"png_rgb8_trns_len2.png", true},
        {"png_pal8_trns_empty.png", true},    {"png_pal4_trns_longer_than_palette.png", true},
        {"png_text_len_10000000.png", false}, {"png_text_len_40000000.png", false},
        {"png_text_len_6c00007d.png", false}, {"png_text_len_7fffffff.png", false},
    };
    for (const auto &k : kept) {
        const std::string bytes = ReadWholeFile(std::wstring(L"" ORVANE_PARSER_INPUTS_DIR L"\\") +
                                                std::wstring(k.file, k.file + std::strlen(k.file)));
        // A missing file must stop the test here: as empty data it would be refused by both
        // functions, and the cases that expect a refusal would pass without their input.
        ASSERT_FALSE(bytes.empty()) << k.file << " (ORVANE_PARSER_INPUTS_DIR is wrong)";
        // Alpha is false for all of these: the ones that decode lose their tRNS chunk and become
        // 24-bit, and the others never reach the comparison.
        cases.push_back({k.file, std::vector<BYTE>(bytes.begin(), bytes.end()), k.decodes, false});
    }
    CQuietStderr quiet;
    for (const auto &c : cases) {
        SomPngMetrics metrics;
        const bool read = SomReadPngMetrics(c.png.data(), c.png.size(), &metrics);
        HBITMAP bitmap = SomDecodePng(c.png.data(), c.png.size());
        // Each function is checked against the table and not just against the other, so a mistake
        // they share also fails.
        EXPECT_EQ(bitmap != nullptr, c.decodes) << c.name << ": the decoder";
        EXPECT_EQ(read, c.decodes) << c.name << ": the header reader";
        // The metrics start uninitialised and are compared only after a successful read.
        if (bitmap && read) {
            BITMAP info = {};
            GetObjectW(bitmap, sizeof info, &info);
            EXPECT_EQ(metrics.width, info.bmWidth) << c.name;
            EXPECT_EQ(metrics.height, info.bmHeight) << c.name;
            EXPECT_EQ(metrics.hasAlpha, info.bmBitsPixel == 32) << c.name;
            EXPECT_EQ(metrics.hasAlpha, c.alpha) << c.name;
        }
        // Kept apart from the block above so that a bitmap is also freed when the header reader
        // refused the file.
        if (bitmap)
            DeleteObject(bitmap);
    }
}

}  // namespace
