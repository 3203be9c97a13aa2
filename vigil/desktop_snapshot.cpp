#include "vigil/desktop_snapshot.h"

#include "vigil/grey_snapshot.h"
#include "vigil/monitor_list.h"

#include <cpuid.h>
#include <immintrin.h>

#include <algorithm>
#include <new>

namespace {

// Each weight's truncated product for every byte value, worked out once with the double
// products themselves; a pixel then costs three look-ups and two additions.
struct GreyWeights {
    BYTE red[256], green[256], blue[256];
};

constexpr GreyWeights MakeGreyWeights()
{
    GreyWeights w = {};
    for (int v = 0; v < 256; ++v) {
        w.red[v] = static_cast<BYTE>(static_cast<int>(0.299 * v));
        w.green[v] = static_cast<BYTE>(static_cast<int>(0.587 * v));
        w.blue[v] = static_cast<BYTE>(static_cast<int>(0.114 * v));
    }
    return w;
}

constexpr GreyWeights kGreyWeights = MakeGreyWeights();

// For every byte value v, (v * m) >> 16 with these multipliers is exactly the truncated
// double product of its weight (0.114, 0.587, 0.299); the test over all colours holds the
// ways to the same results. The fourth byte is weighed 0.

// The grey of four pixels as four 32-bit values: sixteen-bit products, then per pixel
// blue + green and red + 0, then their sum.
__attribute__((target("sse2"))) inline __m128i GreyOfFour(__m128i bgra)
{
    const __m128i weights = _mm_setr_epi16(7471, 38469, 19595, 0, 7471, 38469, 19595, 0);
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i zero = _mm_setzero_si128();
    const __m128i low =
        _mm_madd_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(bgra, zero), weights), ones);
    const __m128i high =
        _mm_madd_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(bgra, zero), weights), ones);
    return _mm_madd_epi16(_mm_packs_epi32(low, high), ones);
}

// Sixteen pixels at a time. A grey is at most 254, so the packing saturates nothing.
__attribute__((target("sse2"))) size_t MakeGreyPixelsSse2(const BYTE *bgra, BYTE *grey,
                                                          size_t count)
{
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i *at = reinterpret_cast<const __m128i *>(bgra + i * 4);
        const __m128i first =
            _mm_packs_epi32(GreyOfFour(_mm_loadu_si128(at)), GreyOfFour(_mm_loadu_si128(at + 1)));
        const __m128i second = _mm_packs_epi32(GreyOfFour(_mm_loadu_si128(at + 2)),
                                               GreyOfFour(_mm_loadu_si128(at + 3)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(grey + i), _mm_packus_epi16(first, second));
    }
    return i;
}

// The same in both 128-bit halves: eight pixels give their greys as [0..3 | 4..7].
__attribute__((target("avx2"))) inline __m256i GreyOfEight(__m256i bgra)
{
    const __m256i weights = _mm256_setr_epi16(7471, 38469, 19595, 0, 7471, 38469, 19595, 0, 7471,
                                              38469, 19595, 0, 7471, 38469, 19595, 0);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low =
        _mm256_madd_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(bgra, zero), weights), ones);
    const __m256i high =
        _mm256_madd_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(bgra, zero), weights), ones);
    return _mm256_madd_epi16(_mm256_packs_epi32(low, high), ones);
}

// Thirty-two pixels at a time. Packing works within each half, so the four groups of four
// bytes of each half come out as greys 0-3, 8-11, 16-19, 24-27 | 4-7, 12-15, 20-23, 28-31;
// one permutation puts them in order.
__attribute__((target("avx2"))) size_t MakeGreyPixelsAvx2(const BYTE *bgra, BYTE *grey,
                                                          size_t count)
{
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i *at = reinterpret_cast<const __m256i *>(bgra + i * 4);
        const __m256i first = _mm256_packs_epi32(GreyOfEight(_mm256_loadu_si256(at)),
                                                 GreyOfEight(_mm256_loadu_si256(at + 1)));
        const __m256i second = _mm256_packs_epi32(GreyOfEight(_mm256_loadu_si256(at + 2)),
                                                  GreyOfEight(_mm256_loadu_si256(at + 3)));
        const __m256i bytes = _mm256_packus_epi16(first, second);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(grey + i),
                            _mm256_permutevar8x32_epi32(bytes, order));
    }
    // Leave the upper halves clean for SSE code that follows.
    _mm256_zeroupper();
    return i;
}

// AVX2 needs the processor's instructions and the system's saving of the 256-bit registers
// (XGETBV: the SSE and AVX state bits).
bool ProcessorHasAvx2()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const bool osxsave = (c & bit_OSXSAVE) != 0, avx = (c & bit_AVX) != 0;
    if (!osxsave || !avx)
        return false;
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 6) != 6)
        return false;
    if (__get_cpuid_max(0, nullptr) < 7)
        return false;
    __cpuid_count(7, 0, a, b, c, d);
    return (b & bit_AVX2) != 0;
}

// One pixel at a time with the tables, on any processor. Truncating each product on its own
// makes white 254, not 255.
void MakeGreyPixelsWithTables(const BYTE *bgra, BYTE *grey, size_t count)
{
    for (size_t i = 0; i < count; ++i, bgra += 4)
        grey[i] = static_cast<BYTE>(kGreyWeights.blue[bgra[0]] + kGreyWeights.green[bgra[1]] +
                                    kGreyWeights.red[bgra[2]]);
}

}  // namespace

bool GreyPathAvailable(GreyPath path)
{
    static const bool sse2 = IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != 0;
    static const bool avx2 = sse2 && ProcessorHasAvx2();
    switch (path) {
    case GreyPath::Tables:
        return true;
    case GreyPath::Sse2:
        return sse2;
    case GreyPath::Avx2:
        return avx2;
    }
    return false;
}

const char *GreyPathName(GreyPath path)
{
    switch (path) {
    case GreyPath::Tables:
        return "tables";
    case GreyPath::Sse2:
        return "SSE2";
    case GreyPath::Avx2:
        return "AVX2";
    }
    return "?";
}

void MakeGreyPixelsWith(GreyPath path, const BYTE *bgra, BYTE *grey, size_t count)
{
    size_t done = 0;
    if (path == GreyPath::Avx2)
        done = MakeGreyPixelsAvx2(bgra, grey, count);
    // What the wider unit leaves over (fewer than thirty-two pixels) goes sixteen at a time.
    if (path == GreyPath::Avx2 || path == GreyPath::Sse2)
        done += MakeGreyPixelsSse2(bgra + done * 4, grey + done, count - done);
    MakeGreyPixelsWithTables(bgra + done * 4, grey + done, count - done);
}

GreyPath WidestGreyPath()
{
    static const GreyPath widest = GreyPathAvailable(GreyPath::Avx2)   ? GreyPath::Avx2
                                   : GreyPathAvailable(GreyPath::Sse2) ? GreyPath::Sse2
                                                                       : GreyPath::Tables;
    return widest;
}

void MakeGreyPixels(const BYTE *bgra, BYTE *grey, size_t count)
{
    MakeGreyPixelsWith(WidestGreyPath(), bgra, grey, count);
}

namespace {

// The strip the screen is copied through, about this many bytes: small enough to stay in
// the processor's cache between the copy and the conversion, large enough that the copies
// are few. Under Wine each strip's copy also passes through a buffer of its size that the X11
// driver takes from the C library's heap: at 64 KB that buffer is used again strip after strip
// (about 0.1 MB stays behind after the capture), at a quarter of a megabyte 0.4 MB stayed. Both
// copied a screen faster than one copy of all of it; 32 KB took twice as long.
const int STRIP_BYTES = 64 * 1024;

struct GreyBitmapInfo {
    BITMAPINFOHEADER header;
    RGBQUAD palette[256];
};

HBITMAP CreateDib(const BITMAPINFOHEADER &header, void **bits)
{
    // The palette is read only for an 8-bit header; a 32-bit one ends at its header.
    GreyBitmapInfo info = {header, {}};
    for (int i = 0; i < 256; ++i) {
        const BYTE v = static_cast<BYTE>(i);
        info.palette[i] = {v, v, v, 0};
    }
    *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO *>(&info),
                                      DIB_RGB_COLORS, bits, nullptr, 0);
    if (bitmap && !*bits) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

BITMAPINFOHEADER DibHeader(int width, int height, WORD bits)
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biCompression = BI_RGB;
    header.biClrUsed = bits == 8 ? 256 : 0;
    return header;
}

}  // namespace

HBITMAP MakeGreyBitmap(HDC source, const RECT &area)
{
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0)
        return nullptr;
    void *greyBits = nullptr, *stripBits = nullptr;
    // Bottom-up, rows padded to four bytes.
    HBITMAP grey = CreateDib(DibHeader(w, h, 8), &greyBits);
    if (!grey)
        return nullptr;
    const int rows = w > STRIP_BYTES / 4 ? 1 : std::min(h, STRIP_BYTES / 4 / w);
    // Top-down: strip row r is line r.
    HBITMAP strip = CreateDib(DibHeader(w, -rows, 32), &stripBits);
    HDC mem = strip ? CreateCompatibleDC(source) : nullptr;
    bool copied = mem != nullptr;
    if (mem) {
        HGDIOBJ previous = SelectObject(mem, strip);
        const size_t greyStride = (static_cast<size_t>(w) + 3) & ~size_t(3);
        BYTE *const greyRows = static_cast<BYTE *>(greyBits);
        const BYTE *const stripRows = static_cast<const BYTE *>(stripBits);
        for (int y = 0; y < h && copied; y += rows) {
            const int n = std::min(rows, h - y);
            copied = BitBlt(mem, 0, 0, w, n, source, area.left, area.top + y, SRCCOPY) != FALSE;
            // The copy may still be queued; its pixels are read straight from memory.
            GdiFlush();
            for (int r = 0; r < n && copied; ++r)
                MakeGreyPixels(stripRows + static_cast<size_t>(r) * w * 4,
                               greyRows + static_cast<size_t>(h - 1 - (y + r)) * greyStride, w);
        }
        SelectObject(mem, previous);
        DeleteDC(mem);
    }
    if (strip)
        DeleteObject(strip);
    if (!copied) {
        DeleteObject(grey);
        return nullptr;
    }
    return grey;
}

int CaptureGreyDesktop(HBITMAP &slot, CGreySnapshot **snapshot)
{
    *snapshot = nullptr;
    if (slot)
        DeleteObject(slot);
    slot = nullptr;
    // Read without allocating, so that a capture works when memory is short.
    RECT monitors[MAX_CAPTURED_MONITORS];
    const int count =
        std::min(MonitorRects(monitors, MAX_CAPTURED_MONITORS), MAX_CAPTURED_MONITORS);
    HDC screen = GetDC(nullptr);
    CGreySnapshot *made = nullptr;
    bool complete = screen != nullptr;
    for (int i = 0; i < count && complete; ++i) {
        slot = MakeGreyBitmap(screen, monitors[i]);
        if (!slot) {
            complete = false;
            break;
        }
        // Made after the first bitmap: without memory for it, that bitmap waits in the slot.
        if (!made)
            made = new (std::nothrow) CGreySnapshot;
        if (!made || !made->Add(monitors[i], slot)) {
            complete = false;
            break;
        }
        slot = nullptr;
    }
    if (screen)
        ReleaseDC(nullptr, screen);
    if (!complete) {
        delete made;
        return -1;
    }
    *snapshot = made;
    return 0;
}
