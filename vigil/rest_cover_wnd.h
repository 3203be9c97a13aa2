#pragma once
// CRestCoverWnd: the rest on a monitor other than the primary. A topmost window over the
// whole monitor that shows its part of the grey desktop copy and nothing else; the panel
// stays on the primary. It never takes the activation, not even from a click, so the
// keyboard stays with the rest window and a click here ends nothing.
#include "framework/message_map.h"
#include "framework/window_impl.h"

class CGreySnapshot;

using CRestCoverTraits = CWinTraits<WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE>;

class CRestCoverWnd : public CWindowImpl<CRestCoverWnd, CWindow, CRestCoverTraits> {
public:
    DECLARE_WND_CLASS_EX(L"OrvaneVigilRestCover", 0, COLOR_WINDOWTEXT)

    // The snapshot is not owned; `shift`: how far its pictures lie from where they were taken.
    CRestCoverWnd(CGreySnapshot *snapshot, POINT shift) : m_pSnapshot(snapshot), m_ptShift(shift) {}
    ~CRestCoverWnd();
    CRestCoverWnd(const CRestCoverWnd &) = delete;
    CRestCoverWnd &operator=(const CRestCoverWnd &) = delete;

    // Creates the window over `monitor` and shows it without activating it; false when the
    // window cannot be made.
    bool Cover(const RECT &monitor);
    // Moves it over another monitor's rectangle; `shift` as above (the screen's coordinates
    // move when the primary changes).
    void MoveTo(const RECT &monitor, POINT shift);

    BEGIN_MSG_MAP(CRestCoverWnd)
        MESSAGE_HANDLER(WM_MOUSEACTIVATE, OnMouseActivate)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

private:
    LRESULT OnMouseActivate(UINT, WPARAM, LPARAM, BOOL &) { return MA_NOACTIVATE; }
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL &) { return 1; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL &);

    CGreySnapshot *m_pSnapshot;
    POINT m_ptShift;
};
