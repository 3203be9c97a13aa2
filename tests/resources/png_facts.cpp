/*
 * Reads a PNG from memory with libpng's row reader and reports its header fields and, for 8-bit
 * RGBA, its pixels. ReadPngFacts checks the signature, then hands libpng a cursor over the
 * caller's buffer. A libpng error during reading stores its message in the result and jumps back
 * to the setjmp point, where the struct is freed and the partial result returned.
 */
#include "tests/resources/png_facts.h"

#include <png.h>

#include <cstring>

namespace {

struct ReadCursor {
    const uint8_t *data;
    size_t size;
    size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto *cursor = static_cast<ReadCursor *>(png_get_io_ptr(png));
    // offset stays at or below size, so the subtraction cannot wrap. With size 100 and offset 90,
    // a count of 10 is copied and 11 is refused.
    if (count > cursor->size - cursor->offset)
        png_error(png, "read past the end of the data");
    std::memcpy(out, cursor->data + cursor->offset, count);
    cursor->offset += count;
}

void KeepError(png_structp png, png_const_charp message)
{
    *static_cast<std::string *>(png_get_error_ptr(png)) = message;
    // libpng requires that an error handler does not return.
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

uint32_t PngFacts::Pixel(uint32_t x, uint32_t y) const
{
    const uint8_t *p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

PngFacts ReadPngFacts(const void *data, size_t size)
{
    PngFacts facts;
    // The size test comes first because png_sig_cmp reads eight bytes.
    if (size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0) {
        facts.error = "no PNG signature";
        return facts;
    }
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &facts.error, KeepError, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        facts.error = "libpng could not start";
        return facts;
    }
    ReadCursor cursor{static_cast<const uint8_t *>(data), size, 0};
    // Nothing with a destructor is created between here and the end of the reading, so a
    // libpng error may jump back at any point.
    if (setjmp(png_jmpbuf(png))) {
        facts.rgba.clear();
        png_destroy_read_struct(&png, &info, nullptr);
        return facts;
    }
    png_set_read_fn(png, &cursor, ReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    facts.width = width;
    facts.height = height;
    facts.bitDepth = bitDepth;
    facts.colorType = colorType;
    facts.interlace = interlace;
    // Must precede png_read_update_info. An interlaced image takes seven passes, each filling more
    // pixels of the same rows, so the buffer is kept between passes.
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    facts.rgba.resize(rowBytes * height);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, facts.rgba.data() + rowBytes * y, nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    // No conversion was requested, so other formats have another row layout; decoded still becomes
    // true for them.
    if (!(bitDepth == 8 && colorType == PNG_COLOR_TYPE_RGB_ALPHA))
        facts.rgba.clear();
    facts.decoded = true;
    return facts;
}
