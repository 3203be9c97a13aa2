#include "vigil/desktop_snapshot.h"

#include "som/bitmap.h"
#include "vigil/monitor_list.h"
#include "vigil/rest_scheduler.h"

#include <cpuid.h>
#include <immintrin.h>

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

// Four pixels at a time. For every byte value v, (v * m) >> 16 with these multipliers is
// exactly the truncated double product of its weight (0.114, 0.587, 0.299); the test over
// all colours holds the two ways to the same results.
__attribute__((target("sse2"))) size_t MakeGreyPixelsSse2(BYTE *pixels, size_t count)
{
    const __m128i weights = _mm_setr_epi16(7471, 38469, 19595, 0, 7471, 38469, 19595, 0);
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // Times 0x0101 in the low word and 1 in the high one: grey in the three colour bytes.
    const __m128i spread = _mm_setr_epi16(0x0101, 1, 0x0101, 1, 0x0101, 1, 0x0101, 1);
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i *at = reinterpret_cast<__m128i *>(pixels + i * 4);
        const __m128i bgra = _mm_loadu_si128(at);
        // Sixteen-bit products, then per pixel blue + green and red + 0, then their sum.
        const __m128i low =
            _mm_madd_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(bgra, zero), weights), ones);
        const __m128i high =
            _mm_madd_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(bgra, zero), weights), ones);
        __m128i grey = _mm_madd_epi16(_mm_packs_epi32(low, high), ones);
        grey = _mm_mullo_epi16(_mm_or_si128(grey, _mm_slli_epi32(grey, 16)), spread);
        _mm_storeu_si128(at, _mm_or_si128(grey, opaque));
    }
    return i;
}

// Eight pixels at a time, the same steps as above in both 128-bit halves: unpacking,
// packing and the pairwise sums stay within each half, so the pixels keep their order.
__attribute__((target("avx2"))) size_t MakeGreyPixelsAvx2(BYTE *pixels, size_t count)
{
    const __m256i weights = _mm256_setr_epi16(7471, 38469, 19595, 0, 7471, 38469, 19595, 0, 7471,
                                              38469, 19595, 0, 7471, 38469, 19595, 0);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i spread = _mm256_setr_epi16(0x0101, 1, 0x0101, 1, 0x0101, 1, 0x0101, 1, 0x0101, 1,
                                             0x0101, 1, 0x0101, 1, 0x0101, 1);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i *at = reinterpret_cast<__m256i *>(pixels + i * 4);
        const __m256i bgra = _mm256_loadu_si256(at);
        const __m256i low =
            _mm256_madd_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(bgra, zero), weights), ones);
        const __m256i high =
            _mm256_madd_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(bgra, zero), weights), ones);
        __m256i grey = _mm256_madd_epi16(_mm256_packs_epi32(low, high), ones);
        grey = _mm256_mullo_epi16(_mm256_or_si256(grey, _mm256_slli_epi32(grey, 16)), spread);
        _mm256_storeu_si256(at, _mm256_or_si256(grey, opaque));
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

}  // namespace

void MakeGreyPixelsWithTables(BYTE *pixels, size_t count)
{
    DWORD *p = reinterpret_cast<DWORD *>(pixels);
    for (size_t i = 0; i < count; ++i) {
        const DWORD bgra = p[i];
        // Truncating each product on its own makes white 254, not 255.
        const DWORD grey = kGreyWeights.blue[bgra & 0xFF] + kGreyWeights.green[(bgra >> 8) & 0xFF] +
                           kGreyWeights.red[(bgra >> 16) & 0xFF];
        p[i] = 0xFF000000u | grey * 0x010101u;
    }
}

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

void MakeGreyPixelsWith(GreyPath path, BYTE *pixels, size_t count)
{
    size_t done = 0;
    if (path == GreyPath::Avx2)
        done = MakeGreyPixelsAvx2(pixels, count);
    // What the wider unit leaves over (fewer than eight pixels) goes four at a time.
    if (path == GreyPath::Avx2 || path == GreyPath::Sse2)
        done += MakeGreyPixelsSse2(pixels + done * 4, count - done);
    MakeGreyPixelsWithTables(pixels + done * 4, count - done);
}

GreyPath WidestGreyPath()
{
    static const GreyPath widest = GreyPathAvailable(GreyPath::Avx2)   ? GreyPath::Avx2
                                   : GreyPathAvailable(GreyPath::Sse2) ? GreyPath::Sse2
                                                                       : GreyPath::Tables;
    return widest;
}

void MakeGreyPixels(BYTE *pixels, size_t count)
{
    MakeGreyPixelsWith(WidestGreyPath(), pixels, count);
}

HBITMAP MakeGreyBitmap(HBITMAP colour)
{
    BITMAP info = {};
    if (!GetObjectW(colour, sizeof(info), &info))
        return nullptr;
    const int w = info.bmWidth, h = info.bmHeight;

    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;  // bottom-up
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;

    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    void *bits = nullptr;
    HBITMAP grey = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!grey) {
        DeleteDC(mem);
        return nullptr;
    }
    // The platform converts the colour pixels from the screen's own format straight into
    // the grey bitmap's memory, where they are then turned grey: no buffer of the screen's
    // size is needed besides the two bitmaps, so a large screen cannot fail for want of one.
    GetDIBits(mem, colour, 0, h, bits, &bi, DIB_RGB_COLORS);
    MakeGreyPixels(static_cast<BYTE *>(bits), static_cast<size_t>(w) * h);
    DeleteDC(mem);
    return grey;
}

int CaptureGreyDesktop(CViridel &worker, CSomBitmap **snapshot, POINT *origin)
{
    *snapshot = nullptr;
    // One copy of every monitor at once: their bounding rectangle of the virtual screen,
    // whose top-left lies at negative coordinates when a monitor is left of or above the
    // primary. With one monitor that is the primary screen.
    const RECT bounds = MonitorBounds();
    const int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    if (origin)
        *origin = {bounds.left, bounds.top};
    HDC screen = GetDC(nullptr);

    HDC mem = CreateCompatibleDC(screen);
    HBITMAP colour = CreateCompatibleBitmap(screen, w, h);
    HBITMAP &slot = worker.SnapshotSlot();
    if (slot && slot != colour)
        DeleteObject(slot);
    slot = colour;

    int result = -1;
    HGDIOBJ previous = SelectObject(mem, colour);
    if (BitBlt(mem, 0, 0, w, h, screen, bounds.left, bounds.top, SRCCOPY)) {
        SelectObject(mem, previous);
        HBITMAP grey = MakeGreyBitmap(colour);
        DeleteObject(colour);
        // The grey bitmap waits in the slot until its wrapper owns it.
        slot = grey;
        if (CSomBitmap *wrapper = new (std::nothrow) CSomBitmap(grey)) {
            slot = nullptr;
            *snapshot = wrapper;
            result = 0;
        }
    } else {
        SelectObject(mem, previous);
    }
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return result;
}
