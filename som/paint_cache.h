#pragma once
// CSomPaintCache: a host window's composed client area (background and every element) kept
// off screen, so that a paint is one copy of the invalid part. It remembers which part of
// its pixels no longer shows the window as it is (the stale region); the host composes that
// part again before it copies from the cache. One per host window, sized to its client
// area; made on first use and released with the window.
//
// It also keeps, for elements that say which of a few looks they show (a button's states),
// each look it has composed over the background, and copies it back when the element shows
// that look again: a hover or press repaint is then two copies.
#include <windows.h>

#include <vector>

// What an element shows, as it says itself: the picture it draws and which frame of it.
struct SomLook {
    const void *picture;
    int frame;
};

class CSomPaintCache {
public:
    CSomPaintCache() = default;
    ~CSomPaintCache();
    CSomPaintCache(const CSomPaintCache &) = delete;
    CSomPaintCache &operator=(const CSomPaintCache &) = delete;

    // Makes the surface (a 32-bit DIB section) for a client area of cx x cy unless it has
    // that size already; a new surface is stale all over. False for an empty area or when
    // the surface cannot be made (the host then paints straight onto its window).
    bool Fit(int cx, int cy);
    void Release();
    bool IsMade() const { return m_hDc != nullptr; }
    HDC Dc() const { return m_hDc; }

    // The pixels under `area` (client coordinates; null for all of them) are stale.
    void MarkStale(const RECT *area);
    // Copies the cache's pixels under the stale region into `target` at the same place:
    // what a check must not hold against the cache, since it is composed again before it is
    // shown.
    void CopyStaleTo(HDC target) const;
    // Selects the stale region as the DC's clip region and gives its bounding box; false
    // when nothing is stale. EndCompose clears the clip region and the stale region.
    bool BeginCompose(RECT *box);
    void EndCompose();
    // One copy of `area` (client coordinates, cut to the surface) to the same place of
    // `target`.
    void CopyTo(HDC target, const RECT &area) const;
    // One composed pixel (0x00RRGGBB) within the surface; call GdiFlush first.
    DWORD PixelAt(int x, int y) const
    {
        return m_pBits[static_cast<size_t>(y) * m_cx + x] & 0xFFFFFF;
    }
    int Width() const { return m_cx; }
    int Height() const { return m_cy; }

    // The host's background alone, drawn once over black, so that the background under an
    // element is one copy instead of drawing the host's picture again. Null until the host
    // has drawn it (SetBackgroundLayer) and after it went stale.
    HDC BackgroundLayer() const { return m_eLayer == LAYER_READY ? m_hLayerDc : nullptr; }
    bool IsBackgroundLayerStale() const { return m_eLayer == LAYER_STALE; }
    void MarkBackgroundLayerStale() { m_eLayer = LAYER_STALE; }
    // A black surface for the host to draw its background into, then SetBackgroundLayer
    // with whether it drew one; null when there is no memory for it (the host then draws
    // its background wherever it is needed, and the layer is not tried again until it is
    // marked stale). A host that draws no background keeps no layer.
    HDC BeginBackgroundLayer();
    void SetBackgroundLayer(bool drawn);
    // Copies `area` of the background layer into the cache, within the cache's clip region.
    void CopyBackground(const RECT &area) const;

    // The composed pixels of `rect` (within the surface) as element `wnd` showing `look`
    // (with the focus cue or without) left them over the current background layer: kept,
    // and put back into the cache, which bypasses its clip region. Restore is false when
    // that look is not kept.
    void KeepLook(const void *wnd, const SomLook &look, bool cue, const RECT &rect);
    bool RestoreLook(const void *wnd, const SomLook &look, bool cue, const RECT &rect);
    // Every look kept for `wnd` (null: for every element) is forgotten.
    void ForgetLooks(const void *wnd);

private:
    HDC m_hDc = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hPrevious = nullptr;
    HRGN m_hStale = nullptr;
    HRGN m_hScratch = nullptr;  // one rectangle at a time, kept to spare an allocation per mark
    int m_cx = 0, m_cy = 0;
    bool m_bAnyStale = false;  // false: m_hStale holds nothing of meaning
    // LAYER_NONE: the host draws no background, or there was no memory for the layer.
    enum Layer { LAYER_STALE, LAYER_READY, LAYER_NONE };
    Layer m_eLayer = LAYER_STALE;
    HDC m_hLayerDc = nullptr;
    HBITMAP m_hLayerBitmap = nullptr;
    HGDIOBJ m_hLayerPrevious = nullptr;
    DWORD *m_pBits = nullptr;  // the surface's pixels, top-down rows of m_cx
    struct KeptLook {
        const void *wnd;
        SomLook look;
        bool cue;
        RECT rect;
        std::vector<DWORD> pixels;
    };
    std::vector<KeptLook> m_looks;  // valid over the background layer as it is drawn now
    bool Within(const RECT &rect) const;
};
