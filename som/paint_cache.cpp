#include "som/paint_cache.h"

CSomPaintCache::~CSomPaintCache()
{
    Release();
}

bool CSomPaintCache::Fit(HWND window, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return false;
    if (m_hDc && cx == m_cx && cy == m_cy)
        return true;
    Release();
    HDC windowDc = GetDC(window);
    if (!windowDc)
        return false;
    m_hDc = CreateCompatibleDC(windowDc);
    m_hBitmap = m_hDc ? CreateCompatibleBitmap(windowDc, cx, cy) : nullptr;
    ReleaseDC(window, windowDc);
    m_hStale = CreateRectRgn(0, 0, cx, cy);
    m_hScratch = CreateRectRgn(0, 0, 0, 0);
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
        m_hLayerBitmap = m_hLayerDc ? CreateCompatibleBitmap(m_hDc, m_cx, m_cy) : nullptr;
        if (!m_hLayerBitmap) {
            if (m_hLayerDc)
                DeleteDC(m_hLayerDc);
            m_hLayerDc = nullptr;
            return nullptr;
        }
        m_hLayerPrevious = SelectObject(m_hLayerDc, m_hLayerBitmap);
    }
    PatBlt(m_hLayerDc, 0, 0, m_cx, m_cy, BLACKNESS);
    return m_hLayerDc;
}

void CSomPaintCache::SetBackgroundLayer(bool drawn)
{
    SetViewportOrgEx(m_hLayerDc, 0, 0, nullptr);
    SelectClipRgn(m_hLayerDc, nullptr);
    m_eLayer = drawn ? LAYER_READY : LAYER_NONE;
}

void CSomPaintCache::CopyBackground(const RECT &area) const
{
    BitBlt(m_hDc, area.left, area.top, area.right - area.left, area.bottom - area.top, m_hLayerDc,
           area.left, area.top, SRCCOPY);
}

void CSomPaintCache::Release()
{
    if (m_hLayerDc) {
        SelectObject(m_hLayerDc, m_hLayerPrevious);
        DeleteDC(m_hLayerDc);
    }
    if (m_hLayerBitmap)
        DeleteObject(m_hLayerBitmap);
    m_hLayerDc = nullptr;
    m_hLayerBitmap = nullptr;
    m_hLayerPrevious = nullptr;
    m_eLayer = LAYER_STALE;
    if (m_hDc) {
        if (m_hPrevious)
            SelectObject(m_hDc, m_hPrevious);
        DeleteDC(m_hDc);
    }
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
    if (m_hStale)
        DeleteObject(m_hStale);
    if (m_hScratch)
        DeleteObject(m_hScratch);
    m_hDc = nullptr;
    m_hBitmap = nullptr;
    m_hPrevious = nullptr;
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
