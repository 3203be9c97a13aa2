#pragma once
// CSomPaintCache: a host window's composed client area (background and every element) kept
// off screen, so that a paint is one copy of the invalid part. It remembers which part of
// its pixels no longer shows the window as it is (the stale region); the host composes that
// part again before it copies from the cache. One per host window, sized to its client
// area; made on first use and released with the window.
#include <windows.h>

class CSomPaintCache {
public:
    CSomPaintCache() = default;
    ~CSomPaintCache();
    CSomPaintCache(const CSomPaintCache &) = delete;
    CSomPaintCache &operator=(const CSomPaintCache &) = delete;

    // Makes the surface for a client area of cx x cy, compatible with `window`'s DC, unless
    // it has that size already; a new surface is stale all over. False for an empty area or
    // when the surface cannot be made (the host then paints straight onto its window).
    bool Fit(HWND window, int cx, int cy);
    void Release();
    bool IsMade() const { return m_hDc != nullptr; }
    HDC Dc() const { return m_hDc; }

    // The pixels under `area` (client coordinates; null for all of them) are stale.
    void MarkStale(const RECT *area);
    // Selects the stale region as the DC's clip region and gives its bounding box; false
    // when nothing is stale. EndCompose clears the clip region and the stale region.
    bool BeginCompose(RECT *box);
    void EndCompose();
    // One copy of `area` (client coordinates, cut to the surface) to the same place of
    // `target`.
    void CopyTo(HDC target, const RECT &area) const;

    // The host's background alone, drawn once over black, so that the background under an
    // element is one copy instead of drawing the host's picture again. Null until the host
    // has drawn it (SetBackgroundLayer) and after it went stale.
    HDC BackgroundLayer() const { return m_eLayer == LAYER_READY ? m_hLayerDc : nullptr; }
    bool IsBackgroundLayerStale() const { return m_eLayer == LAYER_STALE; }
    void MarkBackgroundLayerStale() { m_eLayer = LAYER_STALE; }
    // A black surface for the host to draw its background into, then SetBackgroundLayer
    // with whether it drew one; null when there is no memory for it (the host then draws
    // its background wherever it is needed).
    HDC BeginBackgroundLayer();
    void SetBackgroundLayer(bool drawn);
    // Copies `area` of the background layer into the cache, within the cache's clip region.
    void CopyBackground(const RECT &area) const;

private:
    HDC m_hDc = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hPrevious = nullptr;
    HRGN m_hStale = nullptr;
    HRGN m_hScratch = nullptr;  // one rectangle at a time, kept to spare an allocation per mark
    int m_cx = 0, m_cy = 0;
    bool m_bAnyStale = false;  // false: m_hStale holds nothing of meaning
    enum Layer { LAYER_STALE, LAYER_READY, LAYER_NONE };
    Layer m_eLayer = LAYER_STALE;  // LAYER_NONE: the host draws no background
    HDC m_hLayerDc = nullptr;
    HBITMAP m_hLayerBitmap = nullptr;
    HGDIOBJ m_hLayerPrevious = nullptr;
};
