// The header reader and the row decoder of som/png_reader.h, on libpng and zlib alone.
#include "som/png_reader.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>

namespace {

const size_t SOM_PNG_SIGNATURE_SIZE = 8;

struct PngCursor {
    const unsigned char *next;
    const unsigned char *end;
};

// libpng's read callback. A request for more than what is left is a libpng error, so a
// truncated image ends in the decoder's setjmp and never reads past the data.
void SomReadPngData(png_structp png, png_bytep out, png_size_t count)
{
    PngCursor *cursor = static_cast<PngCursor *>(png_get_io_ptr(png));
    if (count > static_cast<png_size_t>(cursor->end - cursor->next))
        png_error(png, "PNG data ends early");
    std::memcpy(out, cursor->next, count);
    cursor->next += count;
}

void RequestTransforms(png_structp png, png_infop info)
{
    const int bitDepth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (bitDepth < 8)
        png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
}

// The blending call wants colour already multiplied by alpha; doing it once here keeps
// drawing free of per-pixel work.
void Premultiply(unsigned char *bits, png_uint_32 width, png_uint_32 height, size_t stride)
{
    for (png_uint_32 y = 0; y < height; ++y) {
        unsigned char *pixel = bits + y * stride;
        for (png_uint_32 x = 0; x < width; ++x, pixel += 4) {
            const unsigned alpha = pixel[3];
            // Opaque pixels, most of every picture, keep their colour as they are.
            if (alpha == 255)
                continue;
            for (int c = 0; c < 3; ++c) {
                // c * alpha / 255, truncated: exact for every product up to 255 * 255.
                const unsigned product = pixel[c] * alpha;
                pixel[c] = static_cast<unsigned char>((product + 1 + (product >> 8)) >> 8);
            }
        }
    }
}

// The bit depths the format allows for a colour type; libpng refuses any other pair.
bool IsValidDepth(int colourType, int bitDepth)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case PNG_COLOR_TYPE_PALETTE:
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return bitDepth == 8 || bitDepth == 16;
    default:
        return false;
    }
}

// Whether the decoder keeps a transparency chunk of `length` bytes: one grey level (2 bytes)
// or one colour (6 bytes), or for a palette image, once the palette has come, one alpha for
// each of 1 up to as many entries as the palette has. Any other is dropped, and an image with
// an alpha channel of its own has no use for one.
bool TransparencyFits(int colourType, bool palette, png_uint_32 paletteEntries, png_uint_32 length)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        return length == 2;
    case PNG_COLOR_TYPE_RGB:
        return length == 6;
    case PNG_COLOR_TYPE_PALETTE:
        return palette && length > 0 && length <= paletteEntries;
    default:
        return false;
    }
}

bool IsType(const unsigned char *type, const char *name)
{
    return std::memcmp(type, name, 4) == 0;
}

}  // namespace

bool SomDecodePngRows(const unsigned char *data, size_t size, SomPngTargetMaker make, void *context)
{
    SomPngMetrics metrics;
    if (!make || !SomReadPngMetrics(data, size, &metrics))
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    PngCursor cursor = {data, data + size};
    png_set_read_fn(png, &cursor, SomReadPngData);
    png_read_info(png, info);
    RequestTransforms(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int channels = png_get_channels(png, info);
    SomPngTarget target = {};
    if (!make(context, width, height, channels, &target) || !target.rows) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, target.rows + y * target.stride, nullptr);
    }
    if (channels == 4)
        Premultiply(target.rows, width, height, target.stride);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool SomReadPngMetrics(const unsigned char *data, size_t size, SomPngMetrics *metrics)
{
    if (!data || !metrics || size < SOM_PNG_SIGNATURE_SIZE ||
        png_sig_cmp(data, 0, SOM_PNG_SIGNATURE_SIZE) != 0)
        return false;
    const auto bigEndian = [&](size_t at) {
        return static_cast<png_uint_32>(data[at]) << 24 |
               static_cast<png_uint_32>(data[at + 1]) << 16 |
               static_cast<png_uint_32>(data[at + 2]) << 8 | data[at + 3];
    };
    // Chunk by chunk to the end marker: a length, a type, the data and a checksum each. The
    // decoder's rules, so that a picture sized from its header is one that decodes as far as
    // its chunks tell: a critical chunk (the header, palette, image data, end, or one it does
    // not know) with a wrong checksum fails it, an ancillary one is left out.
    bool header = false, palette = false, transparency = false, imageData = false;
    int colourType = 0, bitDepth = 0;
    png_uint_32 paletteEntries = 0;
    for (size_t at = SOM_PNG_SIGNATURE_SIZE; size - at >= 12;) {
        const png_uint_32 length = bigEndian(at);
        if (length > PNG_UINT_31_MAX || length > size - at - 12)
            return false;
        const unsigned char *type = data + at + 4;
        const unsigned char *body = data + at + 8;
        const bool critical = (type[0] & 0x20) == 0;
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, 4 + length);
        const bool intact = crc == bigEndian(at + 8 + length);
        if (critical && !intact)
            return false;
        if (!header) {
            // The header comes first, and says everything the metrics need.
            if (!IsType(type, "IHDR") || length != 13)
                return false;
            const png_uint_32 width = bigEndian(at + 8), height = bigEndian(at + 12);
            bitDepth = body[8];
            colourType = body[9];
            if (width == 0 || height == 0 || width > PNG_USER_WIDTH_MAX ||
                height > PNG_USER_HEIGHT_MAX || !IsValidDepth(colourType, bitDepth) ||
                body[10] != PNG_COMPRESSION_TYPE_BASE || body[11] != PNG_FILTER_TYPE_BASE ||
                body[12] >= PNG_INTERLACE_LAST)
                return false;
            metrics->width = static_cast<int>(width);
            metrics->height = static_cast<int>(height);
            header = true;
        } else if (IsType(type, "PLTE")) {
            // A palette image's palette must be whole entries, 1 to 256 of them, and only one;
            // entries beyond what the bit depth can index are dropped.
            if (colourType == PNG_COLOR_TYPE_PALETTE) {
                if (palette || length == 0 || length % 3 != 0 ||
                    length > 3 * PNG_MAX_PALETTE_LENGTH)
                    return false;
                paletteEntries = length / 3;
                if (paletteEntries > (1u << bitDepth))
                    paletteEntries = 1u << bitDepth;
            }
            palette = true;
        } else if (IsType(type, "tRNS")) {
            if (intact && !imageData &&
                TransparencyFits(colourType, palette, paletteEntries, length))
                transparency = true;
        } else if (IsType(type, "IDAT")) {
            if (colourType == PNG_COLOR_TYPE_PALETTE && !palette)
                return false;
            imageData = true;
        } else if (IsType(type, "IEND")) {
            // The decoder gives four channels to an image with alpha or a transparency chunk.
            metrics->hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || transparency;
            return imageData;
        } else if (critical) {
            return false;
        }
        at += 12 + static_cast<size_t>(length);
    }
    return false;
}
