#include "vigil/grey_snapshot.h"

#include "som/som_resources.h"

#include <immintrin.h>

#include <algorithm>
#include <new>

CGreySnapshot::~CGreySnapshot()
{
    for (const Piece &piece : m_pieces)
        DeleteObject(piece.picture);
}

bool CGreySnapshot::Add(const RECT &monitor, HBITMAP picture)
{
    DIBSECTION dib = {};
    const bool isDib = GetObjectW(picture, sizeof(dib), &dib) == sizeof(dib) && dib.dsBm.bmBits &&
                       dib.dsBmih.biBitCount == 8 && dib.dsBmih.biHeight > 0;
    try {
        m_pieces.push_back({monitor, picture,
                            isDib ? static_cast<const BYTE *>(dib.dsBm.bmBits) : nullptr,
                            isDib ? static_cast<size_t>(dib.dsBm.bmWidthBytes) : 0});
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

void CGreySnapshot::Draw(HDC hdc, const RECT &window, POINT shift, const RECT &area) const
{
    // In screen coordinates from here on.
    RECT wanted = area;
    OffsetRect(&wanted, window.left, window.top);
    const LONGLONG wantedPixels =
        LONGLONG(wanted.right - wanted.left) * (wanted.bottom - wanted.top);
    LONGLONG covered = 0;
    for (const Piece &piece : m_pieces) {
        RECT at = piece.rc, part = {};
        OffsetRect(&at, shift.x, shift.y);
        if (IntersectRect(&part, &at, &wanted))
            covered += LONGLONG(part.right - part.left) * (part.bottom - part.top);
    }
    // The pictures never overlap: they cover all of it when their parts add up to it.
    if (covered < wantedPixels)
        FillRect(hdc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    for (const Piece &piece : m_pieces) {
        RECT at = piece.rc, part = {};
        OffsetRect(&at, shift.x, shift.y);
        if (IntersectRect(&part, &at, &wanted))
            DrawPart(hdc, window, piece, at, part);
    }
}

namespace {

// The strip a large part is widened through, about this many bytes.
const int PAINT_STRIP_BYTES = 256 * 1024;
// Parts of fewer pixels go straight from the grey picture: the countdown's each second.
const LONG DIRECT_PIXELS = 64 * 1024;

// Each grey byte as a 32-bit pixel: blue, green and red the grey, the fourth byte too
// (the screen ignores it).
__attribute__((target("sse2"))) void WidenGreyRow(const BYTE *grey, DWORD *pixels, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i *>(grey + i));
        const __m128i low = _mm_unpacklo_epi8(g, g), high = _mm_unpackhi_epi8(g, g);
        __m128i *out = reinterpret_cast<__m128i *>(pixels + i);
        _mm_storeu_si128(out, _mm_unpacklo_epi16(low, low));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low, low));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(high, high));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(high, high));
    }
    for (; i < count; ++i)
        pixels[i] = grey[i] * 0x01010101u;
}

}  // namespace

void CGreySnapshot::DrawPart(HDC hdc, const RECT &window, const Piece &piece, const RECT &at,
                             const RECT &part)
{
    const int w = part.right - part.left, h = part.bottom - part.top;
    const int x = part.left - at.left, y = part.top - at.top;
    const int pictureHeight = at.bottom - at.top;
    const int toX = part.left - window.left, toY = part.top - window.top;
    // The system widens an 8-bit picture through its palette, a good deal slower than a
    // copy; a large part is widened here, a strip at a time, and copied as 32 bits.
    if (piece.bits && LONG(w) * h >= DIRECT_PIXELS &&
        IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE)) {
        const int rows = w > PAINT_STRIP_BYTES / 4 ? 1 : std::min(h, PAINT_STRIP_BYTES / 4 / w);
        BITMAPINFO bi = {};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -rows, 1, 32, BI_RGB};
        void *stripBits = nullptr;
        HBITMAP strip = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &stripBits, nullptr, 0);
        HDC mem = strip && stripBits ? CreateCompatibleDC(hdc) : nullptr;
        if (mem) {
            HGDIOBJ previous = SelectObject(mem, strip);
            for (int r = 0; r < h; r += rows) {
                const int n = std::min(rows, h - r);
                // The rows of a strip may still be read by the copy before.
                GdiFlush();
                for (int i = 0; i < n; ++i) {
                    const BYTE *line =
                        piece.bits +
                        static_cast<size_t>(pictureHeight - 1 - (y + r + i)) * piece.stride;
                    WidenGreyRow(line + x,
                                 static_cast<DWORD *>(stripBits) + static_cast<size_t>(i) * w, w);
                }
                BitBlt(hdc, toX, toY + r, w, n, mem, 0, 0, SRCCOPY);
            }
            SelectObject(mem, previous);
            DeleteDC(mem);
            DeleteObject(strip);
            return;
        }
        if (strip)
            DeleteObject(strip);
    }
    if (!SomMemDC)
        return;
    HGDIOBJ previous = SelectObject(SomMemDC, piece.picture);
    if (!previous)
        return;
    BitBlt(hdc, toX, toY, w, h, SomMemDC, x, y, SRCCOPY);
    SelectObject(SomMemDC, previous);
}
