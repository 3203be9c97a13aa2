#pragma once
// CSomWnd: a light-weight drawn element living in the client area of a host window. The
// element owns a rectangle, paints itself into a DC whose origin is its top-left corner, and
// reacts to the mouse through the virtual operations below, which its host calls. Points
// handed to an element are relative to its top-left corner. An element is a plain member
// of its window; it knows its host only through ISomWndManager.
#include <windows.h>
#include <commctrl.h>

#include <string>

class ISomWndManager;

// Element flags; no other bit has a meaning.
enum : DWORD {
    SOMWS_VISIBLE = 0x1,      // painted and hit by the mouse
    SOMWS_AUTOSIZE = 0x2,     // takes the size of its content whenever the content is set
    SOMWS_DISABLED = 0x4,     // gets no mouse input; buttons draw their disabled state
    SOMWS_TRANSPARENT = 0x8,  // the host paints the background under it first
};

class CSomWnd {
public:
    CSomWnd() = default;
    CSomWnd(const CSomWnd &) = delete;
    CSomWnd &operator=(const CSomWnd &) = delete;

    // The table of operations, in this order.
    virtual ~CSomWnd();
    virtual void Release();  // destroys and frees the element; never called by the host
    virtual void OnCreate();
    virtual void OnDestroy();
    virtual void OnTimer();
    virtual void OnMove(int x, int y);
    virtual void OnSize(int cx, int cy);
    virtual void OnPaint(HDC hdc, int limit, int part);
    virtual void OnCaptureChanged();
    virtual BOOL OnSetCursor(const POINT *pt);
    virtual BOOL OnLButtonDown(const POINT *pt);
    virtual BOOL OnLButtonUp(const POINT *pt);
    virtual BOOL OnLButtonDblClk(const POINT *pt);
    virtual BOOL OnMouseMove(const POINT *pt);
    virtual void OnMouseEnter(const POINT *pt);
    virtual void OnMouseLeave();
    virtual void OnGetToolTipText(UINT subId, NMTTDISPINFOW *info);

    // Joins the host: fields set, rectangle zeroed, then AddWnd, OnCreate, OnMove(0, 0) and
    // OnSize(0, 0), in that order.
    void Create(ISomWndManager *manager, DWORD flags, DWORD id = 0);
    // Sets or clears the visible bit; a change repaints through the host (hiding repaints
    // the background only).
    void ShowWnd(BOOL show);
    // What the element shows has changed: the one call for it. Every setter that changes
    // what the element draws (its text, font, width limit, picture, frame or state, colour,
    // focus cue) ends here, also when its size stays the same; a new place or size alone
    // goes through the host's SetWndRect, visibility through ShowWnd. The host's cache keeps
    // the old pixels on the screen for good otherwise. `part` (element coordinates, null
    // for all of it) and `partHint` name the part that changed, for an element that paints
    // parts (0: the whole element). Nothing happens while the element is detached.
    void InvalidateWnd(const RECT *part = nullptr, int partHint = 0);

    // What a screen reader is told of the element, beside its table of operations. The name
    // says what a sighted user reads on it (empty for a picture without meaning); the text
    // element and the captioned button keep it equal to their text, the owning window names
    // the others. A change is announced through the host.
    void SetAccName(const wchar_t *name);
    const std::wstring &AccName() const { return m_strAccName; }
    // A ROLE_SYSTEM_ value chosen by the element class; 0 for an element without one.
    DWORD AccRole() const { return m_dwAccRole; }

    DWORD Flags() const { return m_dwFlags; }
    DWORD Id() const { return m_dwId; }
    const RECT &Rect() const { return m_rect; }
    ISomWndManager *Manager() const { return m_pManager; }
    bool IsVisible() const { return (m_dwFlags & SOMWS_VISIBLE) != 0; }
    int Width() const { return m_rect.right - m_rect.left; }
    int Height() const { return m_rect.bottom - m_rect.top; }

protected:
    friend class CSomWndManager;

    DWORD m_dwFlags = 0;
    DWORD m_dwId = 0;
    RECT m_rect = {};
    ISomWndManager *m_pManager = nullptr;
    std::wstring m_strAccName;
    DWORD m_dwAccRole = 0;
};

// What an element knows of its host. The operations, in this order.
class ISomWndManager {
public:
    virtual BOOL AddWnd(CSomWnd *wnd) = 0;
    virtual BOOL RemoveWnd(CSomWnd *wnd) = 0;
    virtual void SetWndCapture(CSomWnd *wnd) = 0;
    virtual void ReleaseWndCapture(CSomWnd *wnd) = 0;
    virtual LRESULT SendHostMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual LRESULT SendCommand(CSomWnd *sender, WORD code, WORD id) = 0;
    virtual BOOL PostHostMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual void SetWndRect(CSomWnd *wnd, int x, int y, int cx, int cy) = 0;
    virtual void SetWndSize(CSomWnd *wnd, int cx, int cy) = 0;
    virtual void SetWndPos(CSomWnd *wnd, int x, int y) = 0;
    virtual void RedrawWnd(CSomWnd *wnd, const RECT *part, BOOL eraseIfHidden, int partHint) = 0;
    virtual UINT AddToolTip(CSomWnd *wnd, UINT subId, const RECT *part) = 0;
    virtual void RemoveToolTips(CSomWnd *wnd) = 0;
    virtual void LockUpdate() = 0;
    virtual void UnlockUpdate() = 0;
    virtual BOOL DrawBackground(HDC hdc, const RECT *area) = 0;
    virtual void DrawWnds(HDC hdc, const RECT *area) = 0;

protected:
    ~ISomWndManager() = default;
};
