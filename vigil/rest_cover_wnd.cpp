#include "vigil/rest_cover_wnd.h"

#include "som/bitmap.h"

void DrawSnapshotPart(HDC hdc, CSomBitmap &snapshot, POINT snapshotOrigin, const RECT &window)
{
    const int x = snapshotOrigin.x - window.left, y = snapshotOrigin.y - window.top;
    const RECT client = {0, 0, window.right - window.left, window.bottom - window.top};
    const RECT copy = {x, y, x + snapshot.FrameWidth(), y + snapshot.Height()};
    RECT covered = {};
    IntersectRect(&covered, &client, &copy);
    if (!EqualRect(&covered, &client))
        FillRect(hdc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    snapshot.DrawFrame(hdc, x, y, 0);
}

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

void CRestCoverWnd::MoveTo(const RECT &monitor, POINT origin)
{
    m_ptOrigin = origin;
    SetWindowPos(nullptr, monitor.left, monitor.top, monitor.right - monitor.left,
                 monitor.bottom - monitor.top, SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate(FALSE);
}

LRESULT CRestCoverWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL &)
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    RECT window = {};
    GetWindowRect(&window);
    if (m_pSnapshot)
        DrawSnapshotPart(hdc, *m_pSnapshot, m_ptOrigin, window);
    ::EndPaint(m_hWnd, &ps);
    return 0;
}
