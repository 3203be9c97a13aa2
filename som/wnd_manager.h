#pragma once
// CSomWndManager: the Som host. A window class derives from its window or dialog base and
// from this class, and passes every message to ProcessWindowMessage before its own
// handlers. The manager keeps the window's elements in a list (index 0 is on top), routes
// mouse input to them, tracks the hover element and the element that holds the mouse
// capture, paints the elements over the window's background and turns their clicks into
// WM_COMMAND. It does not own its elements: they are members of the window.
//
// Fonts, images and the paint buffer are separate process-wide objects; the manager only
// uses the paint buffer.
//
// The window's composed client area is kept in a paint cache, which the host's painter
// composes and serves paints from (som/wnd_painter.h): a change composes only its own area
// again, and WM_PAINT and WM_PRINTCLIENT are one copy from the cache. So every change must
// say so, or the old pixels stay on the screen for good. An element says so with
// CSomWnd::InvalidateWnd (its setters), ShowWnd and the geometry calls; a change to the whole
// window (size, DPI, system colours, theme, settings, display format, background) goes
// through InvalidateWindow, which the host calls itself for the messages that announce them.
// The paint check (som/paint_check.h) compares every paint served with one made afresh, and,
// in a window of the framework (which tells the host when a message is done), the whole cache
// after each message that an element took part in.
//
// For screen readers and keyboard users the manager also answers WM_GETOBJECT with an
// accessible object whose children are the elements (som/accessible.h), raises the win
// events of element changes, and keeps a keyboard focus over the buttons and links
// (som/keyboard_focus.h). None of that adds an operation to the table below.
#include "framework/message_done_sink.h"
#include "som/dpi_scale.h"
#include "som/keyboard_focus.h"
#include "som/paint_cache.h"
#include "som/som_wnd.h"
#include "som/tool_tip_adapter.h"
#include "som/wnd_painter.h"

#include <vector>

class CSomAccessible;

// An element whose size comes from pictures or text, which differ with the DPI. The host
// tells it when its DPI changes, and it takes its size again.
class ISomDpiAware {
public:
    virtual void OnDpiChanged() = 0;

protected:
    ~ISomDpiAware() = default;
};

// An element that shows one of a few looks (a button's states): the host keeps each look
// it has composed over the background and copies it back instead of painting the element
// again. The look must say everything the element's pixels depend on; false when it cannot.
class ISomLookKey {
public:
    virtual bool CurrentLook(SomLook *look) const = 0;

protected:
    ~ISomLookKey() = default;
};

// The host timer: hover is checked and every element ticks on it.
const UINT_PTR SOM_HOST_TIMER_ID = 54321;
const UINT SOM_HOST_TIMER_MS = 100;

class CSomWndManager : public ISomWndManager, public CSomToolTipAdpater, public IMessageDoneSink {
public:
    CSomWndManager() = default;
    // Cuts off an accessible object that a client still holds.
    ~CSomWndManager();
    CSomWndManager(const CSomWndManager &) = delete;
    CSomWndManager &operator=(const CSomWndManager &) = delete;

    // The message entry: TRUE when the message is handled, with its result in `result`.
    BOOL ProcessWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result);
    // The window's handlers are done with a message: the paint check's turn, when an element
    // took part in it.
    void OnMessageDone(HWND hWnd, UINT msg) override;

    BOOL AddWnd(CSomWnd *wnd) override;
    BOOL RemoveWnd(CSomWnd *wnd) override;
    void SetWndCapture(CSomWnd *wnd) override;
    void ReleaseWndCapture(CSomWnd *wnd) override;
    LRESULT SendHostMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT SendCommand(CSomWnd *sender, WORD code, WORD id) override;
    BOOL PostHostMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void SetWndRect(CSomWnd *wnd, int x, int y, int cx, int cy) override;
    void SetWndSize(CSomWnd *wnd, int cx, int cy) override;
    void SetWndPos(CSomWnd *wnd, int x, int y) override;
    void RedrawWnd(CSomWnd *wnd, const RECT *part, BOOL eraseIfHidden, int partHint) override;
    UINT AddToolTip(CSomWnd *wnd, UINT subId, const RECT *part) override;
    void RemoveToolTips(CSomWnd *wnd) override;
    void LockUpdate() override;
    void UnlockUpdate() override;
    // Default: fills with the window class's background brush; FALSE without one. Hosts
    // draw their background picture at the client origin and let the clip region limit it.
    BOOL DrawBackground(HDC hdc, const RECT *area) override;
    // The background alone into `layer`, the paint cache's surface of the client area, which
    // is black when this is called: DrawBackground by default. A host whose background is a
    // picture drawn at the client origin may copy it there (CSomBitmap::CopyFrame), which
    // over black gives the very pixels of the blend.
    virtual BOOL DrawBackgroundLayer(HDC layer, const RECT *client);
    void DrawWnds(HDC hdc, const RECT *area) override;

    HWND HostWindow() const { return m_hWndHost; }

    // The one path for a change to the whole window: its size, DPI, system colours, theme,
    // system settings (WM_SETTINGCHANGE: keyboard cues, the focus rectangle's width, font
    // smoothing), its background. Everything is composed and drawn again at the next paint,
    // and the window is invalidated. The host calls it itself for the messages that announce
    // such changes; a window calls it when its background changes by itself.
    void InvalidateWindow();
    // What the host draws under `area` (client coordinates; null for the whole client area,
    // as InvalidateWindow) changed by itself: composed again at the next paint, and the
    // window is invalidated there.
    void InvalidateBackground(const RECT *area);
    // Without the cache (off) the host paints straight onto its window, as a window must
    // whose background moves with it on the screen or whose size makes a copy too costly;
    // turning it off releases the cache at once. On by default.
    void SetPaintCache(BOOL use);
    BOOL UsesPaintCache() const { return m_painter.Uses() ? TRUE : FALSE; }

    // The DPI the host's window is shown at, learned when the host binds to its window (96
    // before that), and the conversion of the window's 96-DPI layout units to its pixels.
    UINT Dpi() const { return m_dpi.dpi; }
    const SomDpi &DpiScale() const { return m_dpi; }
    int Scale(int units) const { return m_dpi.Scale(units); }
    // Places the element at (x, y) in 96-DPI units of the window's layout.
    void PlaceWnd(CSomWnd *wnd, int x, int y) { SetWndPos(wnd, Scale(x), Scale(y)); }
    // A new DPI for the window: the elements take their sizes at it again; placing them and
    // sizing the window is the window's part. The host does it itself at WM_DPICHANGED,
    // before the window's own handler, and locks updates (LockUpdate) until that handler is
    // done (UnlockUpdate, posted): the window is laid out once and painted once, at its new
    // size.
    void SetDpi(UINT dpi);
    // The DPI of the element's host: what the element draws its pictures and text for. 96
    // for an element that is not in a host of this class (a test's stand-in manager).
    static UINT DpiOf(const CSomWnd *wnd);

    // Tells accessibility clients that the element changed (EVENT_OBJECT_SHOW, _HIDE,
    // _STATECHANGE, _NAMECHANGE) and keeps the keyboard focus in step. Elements call it;
    // it reaches only a host of this class that has its window, so a test's stand-in
    // manager sees nothing of it.
    static void NotifyWndEvent(CSomWnd *wnd, DWORD event);
    size_t WndCount() const { return m_wnds.size(); }
    CSomWnd *WndAt(size_t index) const { return m_wnds[index]; }
    // The element's child id in the accessible object: its place in the list plus one; 0
    // for an element that is not listed.
    LONG ChildIdOf(const CSomWnd *wnd) const;
    CSomKeyboardFocus &KeyboardFocus() { return m_focus; }
    const CSomKeyboardFocus &KeyboardFocus() const { return m_focus; }
    // Clicks the element once the current message is done, if it is then still listed,
    // shown and enabled: a screen reader's default action, which must not run a command
    // (that may open a modal loop or destroy the window) inside the client's call.
    BOOL PostClick(CSomWnd *wnd);
    // The message the host posts to itself (registered once per process), with one of these
    // in WPARAM.
    static UINT HostActionMessage();
    enum HostAction : WPARAM {
        HOST_ACTION_CLICK = 1,          // LPARAM: the element
        HOST_ACTION_SETTLE_FOCUS = 2,   // the focused element was hidden
        HOST_ACTION_UNLOCK_UPDATE = 3,  // the window has handled its new DPI
    };

protected:
    // Paints one element into `target`: the background under it first when `background`
    // is set, then (when `visible`) the element itself; `exclude` takes its rectangle out
    // of the target's clip region afterwards.
    void PaintWnd(CSomWnd *wnd, HDC target, BOOL visible, BOOL background, BOOL exclude,
                  int partHint);

private:
    void MarkStale(const RECT *area) { m_painter.MarkStale(area); }
    // An element changed or said that it did, or a window-wide change came: the paint check
    // compares the whole window once the message is done.
    void NoteChange() { m_bChanged = true; }

    // The first visible, enabled element containing the client point, and the point
    // relative to it; null when none.
    CSomWnd *HitTest(POINT client, POINT *relative) const;
    // Hover becomes `hit` (null for none): the old hover element is told that it was left,
    // then the new one that it was entered at `relative`.
    void TrackHover(CSomWnd *hit, const POINT &relative);
    // While an element holds the capture only it can be hover: it is entered when the client
    // point comes back into its rectangle and left when the point is outside.
    void TrackHolderHover(CSomWnd *holder, POINT client, const POINT &relative);
    BOOL OnMouseMessage(UINT msg, LPARAM lParam, LRESULT &result);
    BOOL OnSetCursorMessage(LRESULT &result);
    void OnHostTimer();
    void OnPaintMessage(HWND hWnd, HDC given);
    BOOL OnGetObject(WPARAM wParam, LPARAM lParam, LRESULT &result);
    void OnHostAction(WPARAM wParam, LPARAM lParam);
    void DisconnectAccessible();
    void Teardown();

    SomDpi m_dpi;
    BOOL m_bRedrawEnabled = TRUE;
    BOOL m_bImmediateUpdate = TRUE;
    HWND m_hWndHost = nullptr;
    HWND m_hWndGoing = nullptr;  // from WM_DESTROY to WM_NCDESTROY: binds no more
    std::vector<CSomWnd *> m_wnds;
    CSomWnd *m_pCapture = nullptr;
    CSomWnd *m_pHover = nullptr;
    CSomKeyboardFocus m_focus{*this};
    CSomAccessible *m_pAccessible = nullptr;  // made at the first WM_GETOBJECT; one reference
    CSomWndPainter m_painter{*this};
    bool m_bChanged = false;  // since the last message done
};
