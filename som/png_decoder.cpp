// SomDecodePng: PNG bytes in memory to a top-down DIB section (som/png_reader.h decodes).
#include "som/bitmap.h"

namespace {

// The decoder's target: a top-down DIB section of the decoded size, 24 or 32 bits.
bool MakeDibTarget(void *context, unsigned width, unsigned height, int channels,
                   SomPngTarget *target)
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = static_cast<LONG>(width);
    header.biHeight = -static_cast<LONG>(height);
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(channels * 8);
    header.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
    *static_cast<HBITMAP *>(context) = dib;
    if (!dib || !bits)
        return false;
    target->rows = static_cast<unsigned char *>(bits);
    target->stride = (static_cast<size_t>(channels) * width + 3) & ~size_t(3);
    return true;
}

}  // namespace

HBITMAP SomDecodePng(const BYTE *data, size_t size)
{
    HBITMAP dib = nullptr;
    if (SomDecodePngRows(data, size, MakeDibTarget, &dib))
        return dib;
    if (dib)
        DeleteObject(dib);
    return nullptr;
}
