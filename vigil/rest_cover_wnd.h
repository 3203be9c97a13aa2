#pragma once
// CRestCoverWnd: the rest on a monitor other than the primary. A topmost window over the
// whole monitor that shows its part of the grey desktop copy and nothing else; the panel
// stays on the primary. It never takes the activation, not even from a click, so the
// keyboard stays with the rest window and a click here ends nothing.
#include "framework/message_map.h"
#include "framework/window_impl.h"

class CSomBitmap;

using CRestCoverTraits = CWinTraits<WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE>;

class CRestCoverWnd : public CWindowImpl<CRestCoverWnd, CWindow, CRestCoverTraits> {
public:
    DECLARE_WND_CLASS_EX(L"OrvaneVigilRestCover", 0, COLOR_WINDOWTEXT)

    // The snapshot is not owned; `origin` is the screen position of its top-left pixel.
    CRestCoverWnd(CSomBitmap *snapshot, POINT origin) : m_pSnapshot(snapshot), m_ptOrigin(origin) {}
    ~CRestCoverWnd();
    CRestCoverWnd(const CRestCoverWnd &) = delete;
    CRestCoverWnd &operator=(const CRestCoverWnd &) = delete;

    // Creates the window over `monitor` and shows it without activating it; false when the
    // window cannot be made.
    bool Cover(const RECT &monitor);
    // Moves it over another monitor's rectangle; `origin` is where the snapshot's top-left
    // pixel now lies (the screen's coordinates move when the primary changes).
    void MoveTo(const RECT &monitor, POINT origin);

    BEGIN_MSG_MAP(CRestCoverWnd)
        MESSAGE_HANDLER(WM_MOUSEACTIVATE, OnMouseActivate)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

private:
    LRESULT OnMouseActivate(UINT, WPARAM, LPARAM, BOOL &) { return MA_NOACTIVATE; }
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL &) { return 1; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL &);

    CSomBitmap *m_pSnapshot;
    POINT m_ptOrigin;
};

// The grey copy drawn into the client area of a window that stands at `window` on the
// screen, with black wherever the copy does not reach (a monitor added after it was taken).
void DrawSnapshotPart(HDC hdc, CSomBitmap &snapshot, POINT snapshotOrigin, const RECT &window);
