#include "som/wnd_manager.h"

#include "som/accessible.h"
#include "som/clickable.h"
#include "som/paint_check.h"
#include "som/som_resources.h"

#include <windowsx.h>

#include <algorithm>
#include <new>

namespace {

POINT RelativeTo(const CSomWnd *wnd, POINT client)
{
    return POINT{client.x - wnd->Rect().left, client.y - wnd->Rect().top};
}

}  // namespace

CSomWndManager::~CSomWndManager()
{
    DisconnectAccessible();
}

UINT CSomWndManager::HostActionMessage()
{
    static const UINT message = RegisterWindowMessageW(L"SomHostAction");
    return message;
}

void CSomWndManager::NotifyWndEvent(CSomWnd *wnd, DWORD event)
{
    // Not part of the element's contract with ISomWndManager: only the toolkit's own host
    // has an accessible object and a keyboard focus to keep in step.
    auto *host = dynamic_cast<CSomWndManager *>(wnd->Manager());
    if (!host || !host->m_hWndHost)
        return;
    const LONG child = host->ChildIdOf(wnd);
    if (!child)
        return;
    host->NoteChange();
    if (event == EVENT_OBJECT_HIDE)
        host->m_focus.OnWndHidden(wnd);
    NotifyWinEvent(event, host->m_hWndHost, OBJID_CLIENT, child);
}

UINT CSomWndManager::DpiOf(const CSomWnd *wnd)
{
    const auto *host = dynamic_cast<const CSomWndManager *>(wnd->Manager());
    return host ? host->m_dpi.dpi : SOM_BASE_DPI;
}

void CSomWndManager::SetDpi(UINT dpi)
{
    if (!dpi || dpi == m_dpi.dpi)
        return;
    m_dpi.dpi = dpi;
    // Elements sized anew only invalidate; the window is painted once it is laid out.
    const BOOL wasImmediate = m_bImmediateUpdate;
    m_bImmediateUpdate = FALSE;
    // By index: an element may add or remove elements.
    for (size_t i = 0; i < m_wnds.size(); ++i) {
        if (auto *aware = dynamic_cast<ISomDpiAware *>(m_wnds[i]))
            aware->OnDpiChanged();
    }
    m_bImmediateUpdate = wasImmediate;
    // The background and every picture and text are drawn for the new DPI.
    InvalidateWindow();
}

void CSomWndManager::InvalidateWindow()
{
    InvalidateBackground(nullptr);
}

void CSomWndManager::InvalidateBackground(const RECT *area)
{
    NoteChange();
    m_painter.InvalidateBackground(area);
    // Without a window, InvalidateRect would invalidate every window on the desktop.
    if (m_hWndHost)
        InvalidateRect(m_hWndHost, area, FALSE);
}

void CSomWndManager::SetPaintCache(BOOL use)
{
    m_painter.SetUse(use != FALSE);
}

LONG CSomWndManager::ChildIdOf(const CSomWnd *wnd) const
{
    auto found = std::find(m_wnds.begin(), m_wnds.end(), wnd);
    return found == m_wnds.end() ? 0 : static_cast<LONG>(found - m_wnds.begin()) + 1;
}

BOOL CSomWndManager::PostClick(CSomWnd *wnd)
{
    return m_hWndHost && PostMessageW(m_hWndHost, HostActionMessage(), HOST_ACTION_CLICK,
                                      reinterpret_cast<LPARAM>(wnd));
}

void CSomWndManager::OnHostAction(WPARAM wParam, LPARAM lParam)
{
    if (wParam == HOST_ACTION_SETTLE_FOCUS) {
        m_focus.Settle();
        return;
    }
    if (wParam == HOST_ACTION_UNLOCK_UPDATE) {
        UnlockUpdate();
        return;
    }
    if (wParam != HOST_ACTION_CLICK)
        return;
    // The element may have gone, or been hidden, since the click was asked for.
    CSomWnd *wnd = reinterpret_cast<CSomWnd *>(lParam);
    if (!ChildIdOf(wnd) || !wnd->IsVisible() || (wnd->Flags() & SOMWS_DISABLED))
        return;
    // The command handler may destroy the window; nothing below touches the manager.
    if (ISomClickable *clickable = dynamic_cast<ISomClickable *>(wnd))
        clickable->Click();
}

BOOL CSomWndManager::OnGetObject(WPARAM wParam, LPARAM lParam, LRESULT &result)
{
    // The object id is a 32-bit value, negative for the standard objects.
    if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT) || !m_hWndHost)
        return FALSE;
    if (!m_pAccessible)
        m_pAccessible = CSomAccessible::Create(*this, m_hWndHost);
    if (!m_pAccessible)
        return FALSE;
    const LRESULT answer = LresultFromObject(IID_IAccessible, wParam, m_pAccessible);
    // Without COM on this thread the object cannot be handed out; the system's standard
    // object for the client area answers instead.
    if (FAILED(static_cast<HRESULT>(answer)))
        return FALSE;
    result = answer;
    return TRUE;
}

void CSomWndManager::DisconnectAccessible()
{
    CSomAccessible *accessible = m_pAccessible;
    m_pAccessible = nullptr;
    if (accessible) {
        accessible->Disconnect();
        accessible->Release();
    }
}

void CSomWndManager::OnMessageDone(HWND hWnd, UINT msg)
{
    if (!m_bChanged)
        return;
    m_bChanged = false;
    if (SomPaintCheckOn() && hWnd == m_hWndHost)
        m_painter.CheckAfterMessage(msg);
}

BOOL CSomWndManager::ProcessWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                          LRESULT &result)
{
    // A window's last messages come after the teardown at WM_DESTROY, up to WM_NCDESTROY
    // (a screen reader's WM_GETOBJECT, the children's notifications); they bind nothing and
    // find no host, so no object is made for the dying window.
    if (msg == WM_NCDESTROY && hWnd == m_hWndGoing)
        m_hWndGoing = nullptr;
    if (!m_hWndHost && hWnd != m_hWndGoing && msg != WM_DESTROY && msg != WM_NCDESTROY) {
        m_hWndHost = hWnd;
        m_dpi.dpi = SomWindowDpi(hWnd);
        SetTimer(hWnd, SOM_HOST_TIMER_ID, SOM_HOST_TIMER_MS, nullptr);
    }

    switch (msg) {
    case WM_NOTIFY: {
        const NMHDR *header = reinterpret_cast<const NMHDR *>(lParam);
        if (!header || header->code != TTN_GETDISPINFOW)
            return FALSE;
        NMTTDISPINFOW *info = reinterpret_cast<NMTTDISPINFOW *>(lParam);
        result = 0;
        if (info->uFlags & TTF_IDISHWND)
            return FALSE;
        if (const Tool *tool = FindTool(static_cast<UINT>(info->hdr.idFrom)))
            tool->wnd->OnGetToolTipText(tool->subId, info);
        return TRUE;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        return OnMouseMessage(msg, lParam, result);
    case WM_ERASEBKGND:
        // The background is painted last during WM_PAINT, under whatever no element covers.
        result = 1;
        return TRUE;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        OnPaintMessage(hWnd, reinterpret_cast<HDC>(wParam));
        result = 0;
        return TRUE;
    case WM_SETCURSOR:
        return OnSetCursorMessage(result);
    case WM_TIMER:
        if (wParam != SOM_HOST_TIMER_ID) {
            result = 0;
            return FALSE;
        }
        OnHostTimer();
        result = 1;
        return TRUE;
    case WM_CAPTURECHANGED: {
        result = 0;
        CSomWnd *holder = m_pCapture;
        if (!holder)
            return FALSE;
        // Cleared first: a button's click handler runs inside OnCaptureChanged and may take
        // the capture again, open a modal loop or destroy the window.
        m_pCapture = nullptr;
        holder->OnCaptureChanged();
        return TRUE;
    }
    case WM_SETREDRAW:
        m_bRedrawEnabled = wParam ? TRUE : FALSE;
        result = 0;
        return FALSE;
    // What the cache holds is stale all over, whatever the window's own handler does next
    // (it places the elements, takes the new DPI): a background may follow the window's size
    // anywhere, not only where the window grew; backgrounds and elements may be drawn in
    // system colours; and the system's settings decide the focus rectangle (always shown,
    // its width) and how text is smoothed.
    case WM_DPICHANGED:
        // Everything the window's own handler changes (sizes, places, the window's size) only
        // invalidates; the window is painted once, when the posted unlock runs after it. A
        // window that has locked its updates itself unlocks them itself.
        if (m_bImmediateUpdate &&
            PostMessageW(hWnd, HostActionMessage(), HOST_ACTION_UNLOCK_UPDATE, 0))
            LockUpdate();
        SetDpi(LOWORD(wParam));
        InvalidateWindow();
        return FALSE;
    case WM_SIZE:
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
    case WM_SETTINGCHANGE:
        InvalidateWindow();
        return FALSE;
    case WM_DISPLAYCHANGE:
        // Another colour depth: the next paint makes the cache afresh, in the new format.
        m_painter.ChangeFormat();
        if (m_hWndHost)
            InvalidateRect(m_hWndHost, nullptr, FALSE);
        return FALSE;
    case WM_DESTROY:
        m_hWndGoing = hWnd;
        Teardown();
        result = 0;
        return FALSE;
    case WM_GETOBJECT:
        return OnGetObject(wParam, lParam, result);
    case WM_GETDLGCODE:
    case WM_KEYDOWN:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
    case WM_PARENTNOTIFY:
        return m_focus.ProcessMessage(msg, wParam, lParam, result);
    default:
        if (msg == HostActionMessage()) {
            OnHostAction(wParam, lParam);
            result = 0;
            return TRUE;
        }
        return FALSE;
    }
}

CSomWnd *CSomWndManager::HitTest(POINT client, POINT *relative) const
{
    for (CSomWnd *wnd : m_wnds) {
        const DWORD flags = wnd->Flags();
        if (!(flags & SOMWS_VISIBLE) || (flags & SOMWS_DISABLED))
            continue;
        if (PtInRect(&wnd->Rect(), client)) {
            *relative = RelativeTo(wnd, client);
            return wnd;
        }
    }
    return nullptr;
}

void CSomWndManager::TrackHover(CSomWnd *hit, const POINT &relative)
{
    if (hit == m_pHover)
        return;
    if (CSomWnd *left = m_pHover) {
        m_pHover = nullptr;
        left->OnMouseLeave();
    }
    m_pHover = hit;
    if (hit)
        hit->OnMouseEnter(&relative);
}

void CSomWndManager::TrackHolderHover(CSomWnd *holder, POINT client, const POINT &relative)
{
    const bool inside = PtInRect(&holder->Rect(), client) != FALSE;
    if (inside && !m_pHover) {
        m_pHover = holder;
        holder->OnMouseEnter(&relative);
    } else if (!inside && m_pHover == holder) {
        m_pHover = nullptr;
        holder->OnMouseLeave();
    }
}

BOOL CSomWndManager::OnMouseMessage(UINT msg, LPARAM lParam, LRESULT &result)
{
    // Signed: while an element holds the capture the pointer may be left of or above the
    // client area.
    const POINT client = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};

    BOOL (CSomWnd::*button)(const POINT *) = nullptr;
    switch (msg) {
    case WM_LBUTTONDOWN:
        button = &CSomWnd::OnLButtonDown;
        break;
    case WM_LBUTTONUP:
        button = &CSomWnd::OnLButtonUp;
        break;
    case WM_LBUTTONDBLCLK:
        button = &CSomWnd::OnLButtonDblClk;
        break;
    default:
        break;
    }

    // Hover is brought up to date for the point before a button message too, exactly as a
    // move there would: a press often carries no move with it (an element shown under a
    // still pointer, a second click on a switch that swapped its elements), and a button
    // sends its command on the release only while it is hover.
    if (CSomWnd *holder = m_pCapture) {
        // The holder gets every move and button message, wherever the pointer is.
        const POINT pt = RelativeTo(holder, client);
        TrackHolderHover(holder, client, pt);
        // A release ends in a click whose handler may destroy the window; nothing below
        // touches the manager.
        result = button ? (holder->*button)(&pt) : holder->OnMouseMove(&pt);
        return TRUE;
    }

    POINT pt = {};
    CSomWnd *hit = HitTest(client, &pt);
    TrackHover(hit, pt);
    result = 0;
    // A press no element takes goes on to the window's own handler (a drag by an empty
    // spot).
    if (button)
        return hit ? (hit->*button)(&pt) : FALSE;
    if (hit)
        hit->OnMouseMove(&pt);
    // Moves stay unhandled so that the window's own handlers see them as well.
    return FALSE;
}

BOOL CSomWndManager::OnSetCursorMessage(LRESULT &result)
{
    // The message's own parameters say nothing about the point; the cursor position does.
    POINT client = {};
    GetCursorPos(&client);
    ScreenToClient(m_hWndHost, &client);
    POINT pt = {};
    CSomWnd *target = m_pCapture;
    if (target)
        pt = RelativeTo(target, client);
    else
        target = HitTest(client, &pt);
    if (!target) {
        result = 0;
        return FALSE;
    }
    const BOOL set = target->OnSetCursor(&pt);
    result = set;
    return set;
}

void CSomWndManager::OnHostTimer()
{
    // Stands in for mouse-leave tracking and for the move a still pointer never sends: the
    // pointer may jump out of the window or onto a child control, and an element may be
    // shown, hidden or disabled under a pointer that does not move. Hover follows what the
    // pointer is over now. A capture holder is told about leaving by the moves it receives
    // instead.
    if (!m_pCapture) {
        POINT cursor = {};
        GetCursorPos(&cursor);
        RECT client = {};
        GetClientRect(m_hWndHost, &client);
        MapWindowPoints(m_hWndHost, nullptr, reinterpret_cast<POINT *>(&client), 2);
        CSomWnd *hit = nullptr;
        POINT pt = {};
        if (PtInRect(&client, cursor) && WindowFromPoint(cursor) == m_hWndHost) {
            ScreenToClient(m_hWndHost, &cursor);
            hit = HitTest(cursor, &pt);
        }
        TrackHover(hit, pt);
    }
    // By index: an element's tick may add or remove elements.
    for (size_t i = 0; i < m_wnds.size(); ++i)
        m_wnds[i]->OnTimer();
}

void CSomWndManager::OnPaintMessage(HWND hWnd, HDC given)
{
    PAINTSTRUCT ps = {};
    HDC hdc = given;
    RECT area = {};
    if (given) {
        GetClipBox(given, &area);
    } else {
        hdc = BeginPaint(hWnd, &ps);
        area = ps.rcPaint;
    }
    if (!m_painter.Serve(hdc, area)) {
        // Each painted element leaves the clip region, so the background drawn last fills
        // only what no visible element covers, and an element earlier in the list stays on
        // top.
        DrawWnds(hdc, &area);
        DrawBackground(hdc, &area);
    }
    if (!given)
        EndPaint(hWnd, &ps);
}

void CSomWndManager::Teardown()
{
    // A client still holding the accessible object gets errors from now on, never an
    // element; the child controls leave the Tab cycle.
    DisconnectAccessible();
    m_focus.Teardown();
    KillTimer(m_hWndHost, SOM_HOST_TIMER_ID);
    // Hover goes first, so a button pressed at this moment loses hover before it learns
    // that the capture is gone, and sends no command.
    if (CSomWnd *left = m_pHover) {
        m_pHover = nullptr;
        left->OnMouseLeave();
    }
    if (CSomWnd *holder = m_pCapture) {
        m_pCapture = nullptr;
        holder->OnCaptureChanged();
    }
    for (size_t i = 0; i < m_wnds.size(); ++i) {
        CSomWnd *wnd = m_wnds[i];
        wnd->OnDestroy();
        wnd->m_dwFlags = 0;
        wnd->m_dwId = 0;
        wnd->m_rect = RECT{};
        wnd->m_pManager = nullptr;
    }
    m_bRedrawEnabled = TRUE;
    m_bImmediateUpdate = TRUE;
    m_painter.Release();
    m_hWndHost = nullptr;
    m_dpi = SomDpi{};
    std::vector<CSomWnd *>().swap(m_wnds);
}

BOOL CSomWndManager::AddWnd(CSomWnd *wnd)
{
    NoteChange();
    try {
        m_wnds.push_back(wnd);
    } catch (const std::bad_alloc &) {
        return FALSE;
    }
    return TRUE;
}

BOOL CSomWndManager::RemoveWnd(CSomWnd *wnd)
{
    // The element is told exactly once that it lost the capture: through WM_CAPTURECHANGED
    // when the system capture goes, or here when it does not.
    if (wnd == m_pCapture) {
        ReleaseWndCapture(wnd);
        if (wnd == m_pCapture) {
            m_pCapture = nullptr;
            wnd->OnCaptureChanged();
        }
    }
    if (wnd == m_pHover) {
        m_pHover = nullptr;
        wnd->OnMouseLeave();
    }
    NoteChange();
    m_focus.OnWndRemoved(wnd);
    m_painter.ForgetWnd(wnd);
    auto found = std::find(m_wnds.begin(), m_wnds.end(), wnd);
    if (found == m_wnds.end())
        return FALSE;
    m_wnds.erase(found);
    // Nothing is repainted now, but the next paint must not show it.
    if (wnd->IsVisible())
        MarkStale(&wnd->Rect());
    return TRUE;
}

void CSomWndManager::SetWndCapture(CSomWnd *wnd)
{
    if (CSomWnd *previous = m_pCapture) {
        m_pCapture = nullptr;
        previous->OnCaptureChanged();
    }
    m_pCapture = wnd;
    // SetCapture on the window that already holds the capture would report a change.
    if (GetCapture() != m_hWndHost)
        SetCapture(m_hWndHost);
}

void CSomWndManager::ReleaseWndCapture(CSomWnd *wnd)
{
    // The system sends WM_CAPTURECHANGED before ReleaseCapture returns; the holder is told
    // there.
    if (wnd == m_pCapture)
        ReleaseCapture();
}

LRESULT CSomWndManager::SendHostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(m_hWndHost, msg, wParam, lParam);
}

LRESULT CSomWndManager::SendCommand(CSomWnd *sender, WORD code, WORD id)
{
    return SendMessageW(m_hWndHost, WM_COMMAND, MAKEWPARAM(id, code),
                        reinterpret_cast<LPARAM>(sender));
}

BOOL CSomWndManager::PostHostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return PostMessageW(m_hWndHost, msg, wParam, lParam);
}

void CSomWndManager::SetWndRect(CSomWnd *wnd, int x, int y, int cx, int cy)
{
    const RECT old = wnd->m_rect;
    const RECT now = {x, y, x + cx, y + cy};
    NoteChange();
    if (EqualRect(&old, &now))
        return;
    // Without a window, InvalidateRect would invalidate every window on the desktop.
    const bool paint = wnd->IsVisible() && m_hWndHost;
    if (paint) {
        MarkStale(&old);
        InvalidateRect(m_hWndHost, &old, FALSE);
    }
    wnd->m_rect = now;
    if (old.left != now.left || old.top != now.top)
        wnd->OnMove(x, y);
    if (old.right - old.left != cx || old.bottom - old.top != cy)
        wnd->OnSize(cx, cy);
    if (paint) {
        MarkStale(&now);
        InvalidateRect(m_hWndHost, &now, FALSE);
        if (m_bImmediateUpdate)
            UpdateWindow(m_hWndHost);
    }
}

void CSomWndManager::SetWndSize(CSomWnd *wnd, int cx, int cy)
{
    SetWndRect(wnd, wnd->m_rect.left, wnd->m_rect.top, cx, cy);
}

void CSomWndManager::SetWndPos(CSomWnd *wnd, int x, int y)
{
    SetWndRect(wnd, x, y, wnd->Width(), wnd->Height());
}

void CSomWndManager::RedrawWnd(CSomWnd *wnd, const RECT *part, BOOL eraseIfHidden, int partHint)
{
    NoteChange();
    // GetDC without a window would paint onto the screen.
    if (!m_hWndHost)
        return;
    const BOOL visible = wnd->IsVisible() ? TRUE : FALSE;
    BOOL background = (wnd->Flags() & SOMWS_TRANSPARENT) ? TRUE : FALSE;
    if (!visible) {
        if (!eraseIfHidden)
            return;
        background = TRUE;
    }
    RECT area = wnd->Rect();
    if (part) {
        RECT moved = *part;
        OffsetRect(&moved, wnd->Rect().left, wnd->Rect().top);
        if (!IntersectRect(&area, &moved, &wnd->Rect()))
            return;
    }
    // Also while redraw is off: the window shows the element's state once it is painted
    // again.
    MarkStale(&area);
    if (!m_bRedrawEnabled)
        return;
    if (!m_bImmediateUpdate) {
        InvalidateRect(m_hWndHost, &area, FALSE);
        return;
    }
    // Composed again in the cache (the elements that overlap it as well, in their order)
    // and copied to the window at once. Without the cache this one element is painted at
    // once; where an element earlier in the list overlaps it, this one shows on top until
    // the next full paint.
    HDC hdc = GetDC(m_hWndHost);
    if (!m_painter.Serve(hdc, area, wnd, partHint)) {
        IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
        PaintWnd(wnd, hdc, visible, background, FALSE, partHint);
    }
    ReleaseDC(m_hWndHost, hdc);
}

void CSomWndManager::PaintWnd(CSomWnd *wnd, HDC target, BOOL visible, BOOL background, BOOL exclude,
                              int partHint)
{
    const RECT r = wnd->Rect();
    const int cx = r.right - r.left;
    const int cy = r.bottom - r.top;
    HDC surface = target;
    if (background) {
        // A transparent element that fits is composed off screen, background and element
        // together, and reaches the window in one copy without flicker.
        if (HDC buffer = visible ? SomPaintBuffer.Fit(cx, cy) : nullptr) {
            surface = buffer;
            SetViewportOrgEx(surface, -r.left, -r.top, nullptr);
        }
        DrawBackground(surface, &r);
    }
    if (visible) {
        // The focus rectangle goes over the element's own pixels, inside its rectangle.
        const RECT cue = {0, 0, cx, cy};
        const bool focusCue = m_focus.ShowsCueOn(wnd);
        if (surface == target) {
            POINT origin = {};
            OffsetViewportOrgEx(target, r.left, r.top, &origin);
            wnd->OnPaint(target, -1, partHint);
            if (focusCue)
                DrawFocusRect(target, &cue);
            SetViewportOrgEx(target, origin.x, origin.y, nullptr);
        } else {
            SetViewportOrgEx(surface, 0, 0, nullptr);
            wnd->OnPaint(surface, -1, partHint);
            if (focusCue)
                DrawFocusRect(surface, &cue);
            BitBlt(target, r.left, r.top, cx, cy, surface, 0, 0, SRCCOPY);
        }
    }
    if (exclude)
        ExcludeClipRect(target, r.left, r.top, r.right, r.bottom);
}

UINT CSomWndManager::AddToolTip(CSomWnd *wnd, UINT subId, const RECT *part)
{
    return AddTool(wnd, subId, part);
}

void CSomWndManager::RemoveToolTips(CSomWnd *wnd)
{
    RemoveTools(wnd);
}

void CSomWndManager::LockUpdate()
{
    m_bImmediateUpdate = FALSE;
}

void CSomWndManager::UnlockUpdate()
{
    m_bImmediateUpdate = TRUE;
    if (m_bRedrawEnabled && m_hWndHost)
        UpdateWindow(m_hWndHost);
}

BOOL CSomWndManager::DrawBackground(HDC hdc, const RECT *area)
{
    HBRUSH brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(m_hWndHost, GCLP_HBRBACKGROUND));
    if (!brush)
        return FALSE;
    RECT box = {};
    if (area)
        box = *area;
    else
        GetClipBox(hdc, &box);
    FillRect(hdc, &box, brush);
    return TRUE;
}

BOOL CSomWndManager::DrawBackgroundLayer(HDC layer, const RECT *client)
{
    return DrawBackground(layer, client);
}

void CSomWndManager::DrawWnds(HDC hdc, const RECT *area)
{
    for (size_t i = 0; i < m_wnds.size(); ++i) {
        CSomWnd *wnd = m_wnds[i];
        RECT overlap = {};
        if (wnd->IsVisible() && IntersectRect(&overlap, &wnd->Rect(), area))
            PaintWnd(wnd, hdc, TRUE, (wnd->Flags() & SOMWS_TRANSPARENT) ? TRUE : FALSE, TRUE, 0);
    }
}
