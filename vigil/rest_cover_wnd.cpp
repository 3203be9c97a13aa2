/*
 * Covers one monitor with a borrowed desktop snapshot, drawn at each paint from the window's
 * current screen rectangle and the stored shift.
 */
#include "vigil/rest_cover_wnd.h"

#include "vigil/grey_snapshot.h"

CRestCoverWnd::~CRestCoverWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

bool CRestCoverWnd::Cover(const RECT &monitor)
{
    if (!Create(nullptr, &monitor, L""))
        return false;
    ShowWindow(SW_SHOWNOACTIVATE);
    return true;
}

void CRestCoverWnd::MoveTo(const RECT &monitor, POINT shift)
{
    m_ptShift = shift;
    SetWindowPos(nullptr, monitor.left, monitor.top, monitor.right - monitor.left,
                 monitor.bottom - monitor.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Moving a window need not repaint it, yet the new position and shift can change what it must
    // show.
    Invalidate(FALSE);
}

LRESULT CRestCoverWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL &)
{
    PAINTSTRUCT ps;
    // Called even without a snapshot, since it validates the update region; otherwise WM_PAINT
    // would keep coming.
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    RECT window = {};
    GetWindowRect(&window);
    if (m_pSnapshot)
        m_pSnapshot->Draw(hdc, window, m_ptShift, ps.rcPaint);
    ::EndPaint(m_hWnd, &ps);
    return 0;
}
