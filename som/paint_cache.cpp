/*
 * Keeps an off-screen copy of a window's client area and redraws just the parts marked stale. Fit
 * makes the surface. MarkStale gathers changed areas, BeginCompose clips drawing to them,
 * EndCompose declares them current, and CopyTo brings the result to a target DC. A second surface
 * holds the bare background, and the kept looks are pixel blocks composed over it, so replacing
 * the background or releasing the surface discards them.
 */
#include "som/paint_cache.h"

#include <cstring>
#include <new>

namespace {

// A few buttons in a few states each; past that the oldest look goes.
const size_t SOM_MAX_KEPT_LOOKS = 32;

// A memory DC and the bitmap selected into it, given back and cleared (each part may be
// missing: a surface half made).
void FreeSurface(HDC &dc, HBITMAP &bitmap, HGDIOBJ &previous)
{
    // The old bitmap goes back in first, because a bitmap still selected into a DC cannot be
    // deleted.
    if (dc) {
        if (previous)
            SelectObject(dc, previous);
        DeleteDC(dc);
    }
    if (bitmap)
        DeleteObject(bitmap);
    dc = nullptr;
    bitmap = nullptr;
    previous = nullptr;
}

}  // namespace

CSomPaintCache::~CSomPaintCache()
{
    Release();
}

bool CSomPaintCache::Fit(int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return false;
    if (m_hDc && cx == m_cx && cy == m_cy)
        return true;
    Release();
    BITMAPINFO info = {};
    // The negative height makes the rows run top-down, and 32-bit pixels need no row padding, so
    // pixel (x, y) is at index y * m_cx + x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB};
    void *bits = nullptr;
    m_hDc = CreateCompatibleDC(nullptr);
    m_hBitmap = m_hDc ? CreateDIBSection(m_hDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    m_pBits = static_cast<DWORD *>(bits);
    m_hStale = CreateRectRgn(0, 0, cx, cy);
    m_hScratch = CreateRectRgn(0, 0, 0, 0);
    // The bitmap is not selected yet, so m_hPrevious is still null and Release frees whichever
    // parts were made.
    if (!m_hDc || !m_hBitmap || !m_hStale || !m_hScratch) {
        Release();
        return false;
    }
    m_hPrevious = SelectObject(m_hDc, m_hBitmap);
    m_cx = cx;
    m_cy = cy;
    m_bAnyStale = true;
    return true;
}

HDC CSomPaintCache::BeginBackgroundLayer()
{
    if (!m_hDc)
        return nullptr;
    if (!m_hLayerDc) {
        m_hLayerDc = CreateCompatibleDC(m_hDc);
        // The bitmap is made to match m_hDc, since a fresh memory DC holds a monochrome bitmap and
        // would yield another one.
        m_hLayerBitmap = m_hLayerDc ? CreateCompatibleBitmap(m_hDc, m_cx, m_cy) : nullptr;
        if (!m_hLayerBitmap) {
            FreeSurface(m_hLayerDc, m_hLayerBitmap, m_hLayerPrevious);
            m_looks.clear();
            m_eLayer = LAYER_NONE;
            return nullptr;
        }
        m_hLayerPrevious = SelectObject(m_hLayerDc, m_hLayerBitmap);
    }
    PatBlt(m_hLayerDc, 0, 0, m_cx, m_cy, BLACKNESS);
    return m_hLayerDc;
}

void CSomPaintCache::SetBackgroundLayer(bool drawn)
{
    // Every look kept was composed over the old background.
    m_looks.clear();
    m_eLayer = drawn ? LAYER_READY : LAYER_NONE;
    if (!drawn) {
        FreeSurface(m_hLayerDc, m_hLayerBitmap, m_hLayerPrevious);
        return;
    }
    // Undoes any origin or clip left by the drawing, as CopyBackground reads the layer in client
    // coordinates.
    SetViewportOrgEx(m_hLayerDc, 0, 0, nullptr);
    SelectClipRgn(m_hLayerDc, nullptr);
}

void CSomPaintCache::CopyBackground(const RECT &area) const
{
    BitBlt(m_hDc, area.left, area.top, area.right - area.left, area.bottom - area.top, m_hLayerDc,
           area.left, area.top, SRCCOPY);
}

void CSomPaintCache::Release()
{
    FreeSurface(m_hLayerDc, m_hLayerBitmap, m_hLayerPrevious);
    m_eLayer = LAYER_STALE;
    FreeSurface(m_hDc, m_hBitmap, m_hPrevious);
    if (m_hStale)
        DeleteObject(m_hStale);
    if (m_hScratch)
        DeleteObject(m_hScratch);
    m_pBits = nullptr;
    // Swapping with an empty vector also gives back the capacity, which clear() would keep.
    std::vector<KeptLook>().swap(m_looks);
    m_hStale = nullptr;
    m_hScratch = nullptr;
    m_cx = m_cy = 0;
    m_bAnyStale = false;
}

void CSomPaintCache::MarkStale(const RECT *area)
{
    // Nothing is kept before the surface is made; a new surface is stale all over.
    if (!m_hDc)
        return;
    // The mark is cut to the surface: on 200 x 100, an area of (150, 50)-(250, 150) becomes (150,
    // 50)-(200, 100), and one wholly outside marks nothing.
    const RECT all = {0, 0, m_cx, m_cy};
    RECT part = all;
    if (area && !IntersectRect(&part, area, &all))
        return;
    // Mostly nothing is stale yet: one element's repaint sets the region in one call.
    if (!m_bAnyStale) {
        SetRectRgn(m_hStale, part.left, part.top, part.right, part.bottom);
        m_bAnyStale = true;
        return;
    }
    SetRectRgn(m_hScratch, part.left, part.top, part.right, part.bottom);
    CombineRgn(m_hStale, m_hStale, m_hScratch, RGN_OR);
}

bool CSomPaintCache::BeginCompose(RECT *box)
{
    // Every mark lies within the surface.
    if (!m_hDc || !m_bAnyStale || GetRgnBox(m_hStale, box) == NULLREGION)
        return false;
    SelectClipRgn(m_hDc, m_hStale);
    return true;
}

void CSomPaintCache::EndCompose()
{
    // The region keeps its old shape; the cleared flag makes the next MarkStale overwrite it
    // instead of adding to it.
    SelectClipRgn(m_hDc, nullptr);
    m_bAnyStale = false;
}

void CSomPaintCache::CopyTo(HDC target, const RECT &area) const
{
    const RECT all = {0, 0, m_cx, m_cy};
    RECT copy = {};
    if (m_hDc && IntersectRect(&copy, &area, &all))
        BitBlt(target, copy.left, copy.top, copy.right - copy.left, copy.bottom - copy.top, m_hDc,
               copy.left, copy.top, SRCCOPY);
}

bool CSomPaintCache::Within(const RECT &rect) const
{
    return m_pBits && rect.left >= 0 && rect.top >= 0 && rect.right <= m_cx &&
           rect.bottom <= m_cy && rect.left < rect.right && rect.top < rect.bottom;
}

void CSomPaintCache::KeepLook(const void *wnd, const SomLook &look, bool cue, const RECT &rect)
{
    if (!Within(rect))
        return;
    // An element has at most one entry per picture, frame and cue, so a look kept at a new place
    // or size replaces the earlier one.
    for (auto it = m_looks.begin(); it != m_looks.end(); ++it) {
        if (it->wnd == wnd && it->look.picture == look.picture && it->look.frame == look.frame &&
            it->cue == cue) {
            m_looks.erase(it);
            break;
        }
    }
    // Entries stand in the order they were kept and a restore does not move them, so the front one
    // is the oldest kept, not the least recently used.
    if (m_looks.size() >= SOM_MAX_KEPT_LOOKS)
        m_looks.erase(m_looks.begin());
    const int cx = rect.right - rect.left, cy = rect.bottom - rect.top;
    try {
        m_looks.push_back({wnd, look, cue, rect, std::vector<DWORD>(static_cast<size_t>(cx) * cy)});
    } catch (const std::bad_alloc &) {
        return;  // kept nothing: the element is painted again next time
    }
    // GDI may batch its drawing; it must reach the bitmap before the pixels are read directly.
    GdiFlush();
    DWORD *to = m_looks.back().pixels.data();
    // On a surface 400 wide, a rect of (10, 20)-(110, 60) starts at index 20 * 400 + 10 = 8010 and
    // copies 40 rows of 100 pixels.
    for (int y = rect.top; y < rect.bottom; ++y, to += cx)
        std::memcpy(to, m_pBits + static_cast<size_t>(y) * m_cx + rect.left, cx * sizeof(DWORD));
}

bool CSomPaintCache::RestoreLook(const void *wnd, const SomLook &look, bool cue, const RECT &rect)
{
    if (!Within(rect))
        return false;
    for (const KeptLook &kept : m_looks) {
        if (kept.wnd != wnd || kept.look.picture != look.picture || kept.look.frame != look.frame ||
            kept.cue != cue || !EqualRect(&kept.rect, &rect))
            continue;
        const int cx = rect.right - rect.left;
        // Pending drawing must land first, or it could later overwrite the pixels restored here.
        GdiFlush();
        const DWORD *from = kept.pixels.data();
        for (int y = rect.top; y < rect.bottom; ++y, from += cx)
            std::memcpy(m_pBits + static_cast<size_t>(y) * m_cx + rect.left, from,
                        cx * sizeof(DWORD));
        return true;
    }
    return false;
}

void CSomPaintCache::ForgetLooks(const void *wnd)
{
    if (!wnd) {
        m_looks.clear();
        return;
    }
    // Runs from the back, so an erase shifts only entries already checked.
    for (size_t i = m_looks.size(); i-- > 0;) {
        if (m_looks[i].wnd == wnd)
            m_looks.erase(m_looks.begin() + static_cast<long>(i));
    }
}

void CSomPaintCache::CopyStaleTo(HDC target) const
{
    if (!m_hDc || !m_bAnyStale)
        return;
    // Saving the DC lets the caller get its own clip region back after the copy.
    const int saved = SaveDC(target);
    SelectClipRgn(target, m_hStale);
    BitBlt(target, 0, 0, m_cx, m_cy, m_hDc, 0, 0, SRCCOPY);
    RestoreDC(target, saved);
}
