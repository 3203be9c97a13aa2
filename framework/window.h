#pragma once
// CWindow: a window handle and the calls our windows make on it. It owns nothing: copying
// it copies the handle, and destroying the object leaves the window alone.
#include <windows.h>

class CWindow {
public:
    HWND m_hWnd = nullptr;

    CWindow(HWND hWnd = nullptr) : m_hWnd(hWnd) {}
    operator HWND() const { return m_hWnd; }

    void Attach(HWND hWnd) { m_hWnd = hWnd; }
    HWND Detach()
    {
        HWND hWnd = m_hWnd;
        m_hWnd = nullptr;
        return hWnd;
    }

    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    // Nothing here is touched after the call: a window object clears its own handle after
    // the last message, and may even delete itself then. A plain CWindow keeps the stale
    // handle.
    BOOL DestroyWindow() { return ::DestroyWindow(m_hWnd); }

    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageW(m_hWnd, msg, wParam, lParam);
    }
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessageW(m_hWnd, msg, wParam, lParam);
    }

    BOOL ShowWindow(int cmdShow) { return ::ShowWindow(m_hWnd, cmdShow); }
    BOOL MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE)
    {
        return ::MoveWindow(m_hWnd, x, y, cx, cy, repaint);
    }
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
    }
    BOOL GetClientRect(RECT *rect) const { return ::GetClientRect(m_hWnd, rect); }
    BOOL GetWindowRect(RECT *rect) const { return ::GetWindowRect(m_hWnd, rect); }
    BOOL ScreenToClient(POINT *pt) const { return ::ScreenToClient(m_hWnd, pt); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND SetFocus() { return ::SetFocus(m_hWnd); }

    BOOL SetWindowText(LPCWSTR text) { return ::SetWindowTextW(m_hWnd, text); }
    int GetWindowText(LPWSTR buffer, int count) const
    {
        return ::GetWindowTextW(m_hWnd, buffer, count);
    }
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }

    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
    // Takes the bits of remove out of the style and puts those of add in; TRUE when it changed.
    BOOL ModifyStyle(DWORD remove, DWORD add)
    {
        DWORD style = GetStyle();
        DWORD newStyle = (style & ~remove) | add;
        if (style == newStyle)
            return FALSE;
        ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(newStyle));
        return TRUE;
    }

    void SetFont(HFONT font, BOOL redraw = TRUE)
    {
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw, 0));
    }
    HICON SetIcon(HICON icon, BOOL big = TRUE)
    {
        return reinterpret_cast<HICON>(
            SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
    }
    // The window owns the region from then on.
    int SetWindowRgn(HRGN region, BOOL redraw = FALSE)
    {
        return ::SetWindowRgn(m_hWnd, region, redraw);
    }
    BOOL RedrawWindow(const RECT *update = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return ::RedrawWindow(m_hWnd, update, region, flags);
    }
    BOOL Invalidate(BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    // Returns once the animation is over.
    BOOL AnimateWindow(DWORD time, DWORD flags) { return ::AnimateWindow(m_hWnd, time, flags); }
    HDC GetDC() { return ::GetDC(m_hWnd); }
    int ReleaseDC(HDC dc) { return ::ReleaseDC(m_hWnd, dc); }

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse) { return ::SetTimer(m_hWnd, id, elapse, nullptr); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
};
