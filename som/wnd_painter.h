#pragma once
// CSomWndPainter: composes a host's client area (the background, then every element over it,
// in the order of a full paint) into the host's paint cache, and serves paints from it: a
// change composes only its own area again, and WM_PAINT, WM_PRINTCLIENT and an element's
// repaint are one copy from the cache. It keeps, for elements that say which look they show
// (ISomLookKey), each look composed over the background and puts it back when the element
// shows it again. With the paint check on (som/paint_check.h) every paint it serves is also
// composed afresh and compared.
//
// One per host; the host keeps routing and dispatch, and tells the painter what became
// stale: MarkStale for an element's area, InvalidateAll for the whole window.
#include "som/paint_cache.h"

#include <windows.h>

class CSomWnd;
class CSomWndManager;

class CSomWndPainter {
public:
    explicit CSomWndPainter(CSomWndManager &host) : m_host(host) {}
    CSomWndPainter(const CSomWndPainter &) = delete;
    CSomWndPainter &operator=(const CSomWndPainter &) = delete;

    // Off: the host paints straight onto its window; the cache is released at once.
    void SetUse(bool use);
    bool Uses() const { return m_bWanted; }

    // The pixels under `area` (client coordinates; null for all) no longer show the window.
    void MarkStale(const RECT *area) { m_cache.MarkStale(area); }
    // What the host draws under `area` (null: the whole window, whose size, DPI, system
    // colours, theme or settings changed) may look different: composed again, the
    // background drawn again, and no kept look is put back.
    void InvalidateBackground(const RECT *area);
    // Another colour depth: the surfaces are made afresh in the new format.
    void ChangeFormat() { Release(); }
    // The element leaves the host: its kept looks go.
    void ForgetWnd(const CSomWnd *wnd) { m_cache.ForgetLooks(wnd); }
    void Release();

    // Brings the cache up to date and copies `area` (client coordinates) of it to `target`;
    // false when the host paints without the cache (then nothing is drawn). `hinted` is
    // composed with part hint `hint` when the stale part lies within `area`.
    bool Serve(HDC target, const RECT &area, const CSomWnd *hinted = nullptr, int hint = 0);

    // The paint check where a handler is done with its changes (after a message of the
    // window that an element's setter took part in): the whole cache against a fresh
    // composition, leaving out what is marked stale. A change that never said so differs
    // here, although no paint would ever serve it. `msg` is named in the report.
    void CheckAfterMessage(UINT msg);

private:
    // The cache surface for the client area; false when there is none (the host paints
    // without it). A size whose surface could not be made is not tried again until the
    // window takes another size or the display another format.
    bool Fit();
    void Compose(const CSomWnd *hinted, int hint, const RECT *hintArea);
    // One element into the cache, where it meets the stale part's box: its background first
    // when it is transparent, limited to its rectangle; then its rectangle leaves the clip
    // region.
    void ComposeWnd(CSomWnd *wnd, HDC cache, const RECT &box, int partHint);
    // An element's look can be kept or put back when its whole rectangle is being composed
    // (the stale part is that rectangle) and no other visible element meets it.
    bool IsLookAlone(const CSomWnd *wnd, const RECT &box, SomLook *look) const;
    // The paint check, as a paint of `served` is served: the cache against the client area
    // composed afresh, all of it for a window's paint (WM_PAINT, WM_PRINTCLIENT), where the
    // window's handlers are done with their changes, the served part for an element's
    // repaint, which may come between two changes of one handler (the focus leaving one
    // element, then reaching another).
    void Check(const RECT &served, bool whole);
    // The cache's pixels in `box` (client coordinates, within the cache) against the same
    // part composed afresh; with `leaveStale` the stale part is taken as it is. False when
    // they differ, with the first difference in `found`.
    struct Difference {
        RECT box;
        POINT first;
        DWORD cached, fresh;
        int count;
    };
    bool MatchesFresh(const RECT &box, bool leaveStale, Difference &found);
    // After a reported difference: composed afresh, so one fault is reported once.
    void ComposeAfresh();

    CSomWndManager &m_host;
    CSomPaintCache m_cache;
    bool m_bWanted = true;
    SIZE m_failedSize = {};  // the client size whose surface could not be made
};
