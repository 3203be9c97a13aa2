// Resampling of frame strips for display scales the program has no drawing of.
#include "som/bitmap.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The source samples and weights that make one output sample along one axis.
struct Tap {
    // An index within one frame or column, from 0. The caller adds the frame's own offset, and
    // weights[k] belongs to sample first + k.
    int first;                   // first source index
    std::vector<float> weights;  // summing to 1
};

// A tent filter whose foot covers one source pixel when enlarging (bilinear) and one output
// pixel when reducing (an area average), so neither blocks nor aliasing appear.
std::vector<Tap> Taps(int from, int to)
{
    std::vector<Tap> taps(to);
    const double ratio = static_cast<double>(from) / to;
    const double radius = ratio > 1.0 ? ratio : 1.0;
    for (int o = 0; o < to; ++o) {
        // Sample i is centred at i + 0.5, hence the two halves. Enlarging 2 to 4, output 1 lands
        // at 0.25 and takes samples 0 and 1 with weights 0.75 and 0.25.
        const double centre = (o + 0.5) * ratio - 0.5;
        // The + 1 here and the - 1 below leave out a sample exactly one radius away, whose weight
        // would be 0. Reducing 4 to 2, output 0 has centre 0.5 and radius 2, so the range is -1 to
        // 2, clipped to 0 to 2.
        int first = static_cast<int>(std::floor(centre - radius)) + 1;
        int last = static_cast<int>(std::ceil(centre + radius)) - 1;
        if (first < 0)
            first = 0;
        if (last > from - 1)
            last = from - 1;
        if (last < first)
            last = first;
        Tap &tap = taps[o];
        tap.first = first;
        double sum = 0;
        for (int i = first; i <= last; ++i) {
            double w = 1.0 - std::fabs(i - centre) / radius;
            if (w < 0)
                w = 0;
            tap.weights.push_back(static_cast<float>(w));
            sum += w;
        }
        // Without any weight the division below would be by zero, so the nearest source sample is
        // taken whole.
        if (sum <= 0) {
            tap.weights.assign(1, 1.0f);
            tap.first =
                centre < 0 ? 0 : (centre > from - 1 ? from - 1 : static_cast<int>(centre + 0.5));
            continue;
        }
        // Clipping at an edge drops part of the tent, so the rest is scaled up to sum to 1;
        // otherwise edge pixels would darken. Weights 0.75, 0.75 and 0.25 become about 0.43, 0.43
        // and 0.14.
        for (float &w : tap.weights)
            w = static_cast<float>(w / sum);
    }
    return taps;
}

// Bytes in one DIB row, which is padded to a multiple of four: 5 pixels of 24 bits are 15 bytes
// and take 16.
int Stride(int width, int bits)
{
    return ((width * bits + 31) / 32) * 4;
}

}  // namespace

// The caller owns the returned bitmap and keeps the source, which is only read.
HBITMAP SomResampleFrames(HBITMAP source, int frames, int frameWidth, int height)
{
    BITMAP info = {};
    if (!source || frames <= 0 || frameWidth <= 0 || height <= 0 ||
        !GetObjectW(source, sizeof(info), &info))
        return nullptr;
    const int bits = info.bmBitsPixel == 32 ? 32 : 24;
    const int channels = bits / 8;
    const int srcWidth = info.bmWidth, srcHeight = info.bmHeight;
    // Columns left over by the division are ignored: a strip 100 wide with 3 frames gives frames
    // of 33, and column 99 is not read.
    const int srcFrame = srcWidth / frames;
    if (srcFrame <= 0 || srcHeight <= 0)
        return nullptr;
    // The source's rows top-down, 32 bits a pixel, whatever its own layout (the system does
    // not say reliably whether a DIB section is stored top-down).
    std::vector<BYTE> source32;
    try {
        source32.resize(static_cast<size_t>(srcWidth) * srcHeight * 4);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    BITMAPINFOHEADER query = {};
    query.biSize = sizeof(query);
    query.biWidth = srcWidth;
    // A negative height asks for top-down rows, so row y starts at y * srcStride.
    query.biHeight = -srcHeight;
    query.biPlanes = 1;
    query.biBitCount = 32;
    query.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    // GetDIBits needs a bitmap that is not selected into a device context, so the caller must
    // select the source out first.
    const int rowsRead = GetDIBits(screen, source, 0, srcHeight, source32.data(),
                                   reinterpret_cast<BITMAPINFO *>(&query), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rowsRead != srcHeight)
        return nullptr;
    const int srcStride = srcWidth * 4;
    const BYTE *srcBits = source32.data();

    const int width = frameWidth * frames;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    header.biCompression = BI_RGB;
    void *outBits = nullptr;
    HBITMAP made = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&header),
                                    DIB_RGB_COLORS, &outBits, nullptr, 0);
    if (!made || !outBits) {
        if (made)
            DeleteObject(made);
        return nullptr;
    }
    // Only the output rows carry padding. The 32-bit source copy and the float rows are packed.
    const int outStride = Stride(width, bits);
    try {
        // One set of taps serves each frame, since they are equally wide, and another serves each
        // column.
        const std::vector<Tap> across = Taps(srcFrame, frameWidth);
        const std::vector<Tap> down = Taps(srcHeight, height);
        // Across first, frame by frame so no frame bleeds into its neighbour, then down.
        std::vector<float> rows(static_cast<size_t>(srcHeight) * width * channels);
        // This pass keeps all source rows and stores unrounded floats, so values are rounded only
        // once, after the second pass.
        for (int y = 0; y < srcHeight; ++y) {
            const BYTE *row = srcBits + static_cast<size_t>(y) * srcStride;
            float *out = &rows[static_cast<size_t>(y) * width * channels];
            for (int f = 0; f < frames; ++f) {
                for (int x = 0; x < frameWidth; ++x) {
                    const Tap &tap = across[x];
                    float sum[4] = {};
                    for (size_t k = 0; k < tap.weights.size(); ++k) {
                        // The source copy has four bytes a pixel even when channels is 3; the
                        // fourth is then skipped. With srcFrame 16, f 2, first 3 and k 1 this is
                        // pixel 36, byte 144. Taps keeps first + k below srcFrame, so the read
                        // stays in frame f.
                        const BYTE *p = row + (f * srcFrame + tap.first + k) * 4;
                        for (int c = 0; c < channels; ++c)
                            sum[c] += tap.weights[k] * p[c];
                    }
                    std::memcpy(out + (f * frameWidth + x) * channels, sum,
                                channels * sizeof(float));
                }
            }
        }
        BYTE *dst = static_cast<BYTE *>(outBits);
        for (int y = 0; y < height; ++y) {
            const Tap &tap = down[y];
            BYTE *out = dst + y * outStride;
            // x counts channel values, not pixels: the same vertical weights apply to each
            // channel.
            for (int x = 0; x < width * channels; ++x) {
                float sum = 0;
                for (size_t k = 0; k < tap.weights.size(); ++k)
                    sum += tap.weights[k] *
                           rows[(static_cast<size_t>(tap.first + k) * width * channels) + x];
                // Adding 0.5 rounds to nearest. The weights sum to 1 only within float precision,
                // so the result is clamped before it is narrowed to a byte.
                int v = static_cast<int>(sum + 0.5f);
                out[x] = static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
            }
            // Premultiplied colour never exceeds its alpha.
            if (channels == 4) {
                for (int x = 0; x < width; ++x) {
                    BYTE *p = out + x * 4;
                    for (int c = 0; c < 3; ++c)
                        if (p[c] > p[3])
                            p[c] = p[3];
                }
            }
        }
    } catch (const std::bad_alloc &) {
        // The DIB section already exists when the taps or the float rows run out of memory, and no
        // one else holds its handle.
        DeleteObject(made);
        return nullptr;
    }
    return made;
}
