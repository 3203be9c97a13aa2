#include "som/wnd_painter.h"

#include "som/paint_check.h"
#include "som/wnd_manager.h"

#include <algorithm>

void CSomWndPainter::SetUse(bool use)
{
    m_bWanted = use;
    if (!use)
        m_cache.Release();
}

void CSomWndPainter::InvalidateBackground(const RECT *area)
{
    m_cache.MarkStale(area);
    // Kept looks were composed over the old background and under the old settings (the
    // focus rectangle's width, font smoothing); they go with the layer.
    m_cache.MarkBackgroundLayerStale();
    m_cache.ForgetLooks(nullptr);
}

void CSomWndPainter::Release()
{
    m_cache.Release();
    m_failedSize = SIZE{};
}

bool CSomWndPainter::Fit()
{
    HWND hWnd = m_host.HostWindow();
    if (!m_bWanted || !hWnd)
        return false;
    RECT client = {};
    GetClientRect(hWnd, &client);
    if (client.right == m_failedSize.cx && client.bottom == m_failedSize.cy)
        return false;
    if (m_cache.Fit(client.right, client.bottom))
        return true;
    // An empty client area has nothing to keep; any other size is not tried again.
    if (client.right > 0 && client.bottom > 0)
        m_failedSize = SIZE{client.right, client.bottom};
    return false;
}

bool CSomWndPainter::Serve(HDC target, const RECT &area, const CSomWnd *hinted, int hint)
{
    if (!Fit())
        return false;
    Compose(hinted, hint, hinted ? &area : nullptr);
    if (SomPaintCheckOn())
        Check(area, !hinted);
    m_cache.CopyTo(target, area);
    return true;
}

void CSomWndPainter::Compose(const CSomWnd *hinted, int hint, const RECT *hintArea)
{
    if (m_cache.IsBackgroundLayerStale()) {
        RECT client = {0, 0, m_cache.Width(), m_cache.Height()};
        if (HDC layer = m_cache.BeginBackgroundLayer())
            m_cache.SetBackgroundLayer(m_host.DrawBackgroundLayer(layer, &client) != FALSE);
    }
    RECT box = {};
    if (!m_cache.BeginCompose(&box))
        return;
    // The part hint names part of one element; it holds only when nothing else of that
    // element is stale.
    RECT outside = {};
    const bool hintHolds = hinted && hintArea && !SubtractRect(&outside, &box, hintArea);
    HDC cache = m_cache.Dc();
    const CSomKeyboardFocus &focus = m_host.KeyboardFocus();
    // The order of a full paint: each element leaves the clip region once painted, so an
    // element earlier in the list keeps the overlap, and the background drawn last fills
    // what no element covers.
    for (size_t i = 0; i < m_host.WndCount(); ++i) {
        CSomWnd *wnd = m_host.WndAt(i);
        RECT overlap = {};
        if (!wnd->IsVisible() || !IntersectRect(&overlap, &wnd->Rect(), &box))
            continue;
        const int partHint = hintHolds && wnd == hinted ? hint : 0;
        SomLook look = {};
        const bool alone = !partHint && IsLookAlone(wnd, box, &look);
        const bool cue = alone && focus.ShowsCueOn(wnd);
        if (alone && m_cache.RestoreLook(wnd, look, cue, wnd->Rect())) {
            ExcludeClipRect(cache, box.left, box.top, box.right, box.bottom);
            continue;
        }
        ComposeWnd(wnd, cache, box, partHint);
        if (alone)
            m_cache.KeepLook(wnd, look, cue, wnd->Rect());
    }
    RECT left = {};
    if (GetClipBox(cache, &left) != NULLREGION) {
        if (m_cache.BackgroundLayer())
            m_cache.CopyBackground(box);
        else
            m_host.DrawBackground(cache, &box);
    }
    m_cache.EndCompose();
}

bool CSomWndPainter::IsLookAlone(const CSomWnd *wnd, const RECT &box, SomLook *look) const
{
    const auto *key = dynamic_cast<const ISomLookKey *>(wnd);
    if (!key || !EqualRect(&box, &wnd->Rect()) || !m_cache.BackgroundLayer() ||
        !key->CurrentLook(look))
        return false;
    for (size_t i = 0; i < m_host.WndCount(); ++i) {
        const CSomWnd *other = m_host.WndAt(i);
        RECT meet = {};
        if (other != wnd && other->IsVisible() && IntersectRect(&meet, &other->Rect(), &box))
            return false;
    }
    return true;
}

void CSomWndPainter::ComposeWnd(CSomWnd *wnd, HDC cache, const RECT &box, int partHint)
{
    // Off screen already: no paint buffer is needed against flicker. The element is limited
    // to its rectangle, as the paint buffer limits it; when the stale part lies within the
    // rectangle the clip region does that already.
    const RECT r = wnd->Rect();
    RECT overlap = {}, outside = {};
    IntersectRect(&overlap, &r, &box);
    const bool limit = SubtractRect(&outside, &box, &r) != FALSE;
    const int saved = limit ? SaveDC(cache) : 0;
    if (limit)
        IntersectClipRect(cache, r.left, r.top, r.right, r.bottom);
    if (wnd->Flags() & SOMWS_TRANSPARENT) {
        // The host's picture drawn whole is kept to the element by the clip region.
        if (m_cache.BackgroundLayer())
            m_cache.CopyBackground(overlap);
        else
            m_host.DrawBackground(cache, &r);
    }
    SetViewportOrgEx(cache, r.left, r.top, nullptr);
    wnd->OnPaint(cache, -1, partHint);
    if (m_host.KeyboardFocus().ShowsCueOn(wnd)) {
        const RECT cue = {0, 0, r.right - r.left, r.bottom - r.top};
        DrawFocusRect(cache, &cue);
    }
    SetViewportOrgEx(cache, 0, 0, nullptr);
    if (limit)
        RestoreDC(cache, saved);
    ExcludeClipRect(cache, r.left, r.top, r.right, r.bottom);
}

void CSomWndPainter::Check(const RECT &served, bool whole)
{
    const RECT all = {0, 0, m_cache.Width(), m_cache.Height()};
    RECT box = all;
    if (!whole && !IntersectRect(&box, &served, &all))
        return;
    Difference found = {};
    if (MatchesFresh(box, false, found))
        return;
    SomReportStalePaint(m_host.HostWindow(), served, found.box, found.first, found.cached,
                        found.fresh, found.count);
    ComposeAfresh();
}

void CSomWndPainter::CheckAfterMessage(UINT msg)
{
    HWND hWnd = m_host.HostWindow();
    if (!m_cache.IsMade() || !hWnd)
        return;
    // A cache of another size is made afresh at the next paint, all of it stale.
    RECT client = {};
    GetClientRect(hWnd, &client);
    if (client.right != m_cache.Width() || client.bottom != m_cache.Height())
        return;
    Difference found = {};
    if (MatchesFresh(client, true, found))
        return;
    SomReportUnmarkedChange(hWnd, msg, found.box, found.first, found.cached, found.fresh,
                            found.count);
    ComposeAfresh();
}

bool CSomWndPainter::MatchesFresh(const RECT &box, bool leaveStale, Difference &found)
{
    const int cx = box.right - box.left, cy = box.bottom - box.top;
    if (cx <= 0 || cy <= 0)
        return true;
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB};
    void *bits = nullptr;
    HDC scratch = CreateCompatibleDC(nullptr);
    HBITMAP bitmap =
        scratch ? CreateDIBSection(scratch, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        if (scratch)
            DeleteDC(scratch);
        return true;
    }
    HGDIOBJ previous = SelectObject(scratch, bitmap);
    // The cache's pixels first: what a full paint leaves alone (where a host draws no
    // background) keeps them on the screen too.
    BitBlt(scratch, 0, 0, cx, cy, m_cache.Dc(), box.left, box.top, SRCCOPY);
    // The full paint of a host without the cache, in client coordinates.
    SetViewportOrgEx(scratch, -box.left, -box.top, nullptr);
    IntersectClipRect(scratch, box.left, box.top, box.right, box.bottom);
    SomMarkPaintCheckComposing(true);
    m_host.DrawWnds(scratch, &box);
    m_host.DrawBackground(scratch, &box);
    SomMarkPaintCheckComposing(false);
    if (leaveStale) {
        SelectClipRgn(scratch, nullptr);
        SetViewportOrgEx(scratch, 0, 0, nullptr);
        m_cache.CopyStaleTo(scratch);
    }
    GdiFlush();
    const DWORD *fresh = static_cast<const DWORD *>(bits);
    found.count = 0;
    found.box = RECT{box.right, box.bottom, box.left, box.top};
    for (int y = 0; y < cy; ++y) {
        for (int x = 0; x < cx; ++x) {
            const DWORD made = fresh[static_cast<size_t>(y) * cx + x] & 0xFFFFFF;
            const int atX = box.left + x, atY = box.top + y;
            const DWORD kept = m_cache.PixelAt(atX, atY);
            if (made == kept)
                continue;
            if (found.count++ == 0) {
                found.first = POINT{atX, atY};
                found.cached = kept;
                found.fresh = made;
            }
            found.box =
                RECT{std::min<LONG>(found.box.left, atX), std::min<LONG>(found.box.top, atY),
                     std::max<LONG>(found.box.right, atX + 1),
                     std::max<LONG>(found.box.bottom, atY + 1)};
        }
    }
    SelectObject(scratch, previous);
    DeleteObject(bitmap);
    DeleteDC(scratch);
    return found.count == 0;
}

void CSomWndPainter::ComposeAfresh()
{
    InvalidateBackground(nullptr);
    Compose(nullptr, 0, nullptr);
    InvalidateRect(m_host.HostWindow(), nullptr, FALSE);
}
