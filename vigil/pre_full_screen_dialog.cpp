#include "vigil/pre_full_screen_dialog.h"

#include "framework/foreground.h"
#include "som/bitmap.h"
#include "som/window_shape.h"
#include "vigil/dialog_timing.h"
#include "vigil/image_table.h"
#include "vigil/monitor_list.h"

#include <cwchar>

void CPreFullScreenDialog::DoInitTemplate()
{
    // Size and place are replaced in WM_INITDIALOG, once the work area is known. It never
    // takes the activation (nor a click's): the user may be typing, and keys must go on
    // reaching the program they are typing in; Enter must not start a rest by accident.
    // Clicks on it work all the same.
    m_Template.Create(nullptr, 0, 0, 187, 98, WS_POPUP,
                      WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"MS Shell Dlg", 8);
}

BOOL CPreFullScreenDialog::DrawBackground(HDC hdc, const RECT *)
{
    VigilImage(134).ForDpi(Dpi()).DrawFrame(hdc, 0, 0, 0);
    return TRUE;
}

LRESULT CPreFullScreenDialog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL &)
{
    const DWORD flags = SOMWS_VISIBLE | SOMWS_AUTOSIZE;
    m_btnClose.Create(this, flags, ID_CLOSE);
    m_btnClose.SetImage(&VigilImage(136));
    // What a screen reader says; the other elements are named by their own words.
    m_btnClose.SetAccName(L"关闭");
    m_btnRestNow.Create(this, flags, ID_REST_NOW);
    m_btnRestNow.SetImage(&VigilImage(135));
    m_btnRestNow.SetText(L"立即休息");
    m_txtLine1.Create(this, flags);
    m_txtLine2.Create(this, flags);
    m_txtLine3.Create(this, flags);
    m_txtCountdown.Create(this, flags);
    m_txtNotNow.Create(this, flags);

    wchar_t text[256];
    swprintf(text, 256,
             L"{&#color=0x60606a}您已经连续使用电脑{&#font=6}{&#color=0x246ce3} %d "
             L"{&#/color}{&#/font}个小时{&#/color}",
             m_nHours);
    m_txtLine1.SetText(text);
    m_txtLine2.SetText(L"{&#color=0x60606a}了，定时休息可以有效缓解眼睛{&#/color}");
    m_txtLine3.SetText(L"{&#color=0x60606a}干、涩、痒等异常现象！{&#/color}");
    swprintf(text, 256, L"{&#a=button:%d}暂不休息", static_cast<int>(ID_NOT_NOW));
    m_txtNotNow.SetText(text);
    m_bLayoutReady = true;

    // Whoever had the activation keeps it, and gets it back should a window manager hand
    // it to the prompt when the user drags it (some activate a window they move).
    m_hWndUser = ::GetForegroundWindow();

    // Moving sends WM_SIZE, which cuts the window's shape and places the elements.
    PlaceAtWorkAreaCorner();
    // Returns when the fade is done, so the countdown starts on a fully visible prompt.
    AnimateWindow(1000, AW_BLEND);

    ShowSecondsLeft();
    SetTimer(ID_COUNTDOWN_TIMER, DialogSecondMs());
    return 0;
}

LRESULT CPreFullScreenDialog::OnDestroy(UINT, WPARAM, LPARAM, BOOL &bHandled)
{
    // The rest comes next and shows none of them; hours pass before the next prompt.
    UnloadVigilImages({134, 135, 136});
    bHandled = FALSE;
    return 0;
}

void CPreFullScreenDialog::PlaceAtWorkAreaCorner()
{
    // The primary monitor's work area, whatever other monitors there are.
    const RECT work = GetMonitorList().front().rcWork;
    const int cx = Scale(PROMPT_CX), cy = Scale(PROMPT_CY);
    MoveWindow(work.right - cx, work.bottom - cy, cx, cy, TRUE);
}

LRESULT CPreFullScreenDialog::OnDpiChanged(UINT, WPARAM wParam, LPARAM lParam, BOOL &)
{
    // Moved to a monitor of another scale: laid out again at the new DPI in the rectangle
    // the system suggests.
    SetDpi(LOWORD(wParam));
    const RECT *suggested = reinterpret_cast<const RECT *>(lParam);
    const int cx = Scale(PROMPT_CX), cy = Scale(PROMPT_CY);
    RECT now = {};
    GetWindowRect(&now);
    const bool resized = now.right - now.left != cx || now.bottom - now.top != cy;
    if (suggested)
        SetWindowPos(nullptr, suggested->left, suggested->top, cx, cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (!resized) {
        SetRoundedWindowShape(m_hWnd, cx, cy, RGN_DIFF, DpiScale());
        PlaceElements();
    }
    Invalidate(FALSE);
    return 0;
}

void CPreFullScreenDialog::ShowSecondsLeft()
{
    wchar_t text[128];
    swprintf(text, 128, L"{&#font=6}{&#color=0x246ce3} %d {&#/color}{&#/font}秒后进入休息模式",
             m_nSecondsLeft);
    m_txtCountdown.SetText(text);
    --m_nSecondsLeft;
}

LRESULT CPreFullScreenDialog::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL &bHandled)
{
    if (wParam != ID_COUNTDOWN_TIMER) {
        bHandled = FALSE;
        return 0;
    }
    if (m_nSecondsLeft == 0) {
        KillTimer(ID_COUNTDOWN_TIMER);
        m_bRanOut = true;
        EndDialog(0);
        return 0;
    }
    ShowSecondsLeft();
    return 0;
}

LRESULT CPreFullScreenDialog::OnSize(UINT, WPARAM wParam, LPARAM lParam, BOOL &)
{
    if (wParam == SIZE_MINIMIZED)
        return 0;
    // Rounded corners, with the one pixel just inside each corner cut away as well.
    SetRoundedWindowShape(m_hWnd, LOWORD(lParam), HIWORD(lParam), RGN_DIFF, DpiScale());
    if (m_bLayoutReady)
        PlaceElements();
    return 0;
}

void CPreFullScreenDialog::PlaceElements()
{
    const struct {
        CSomWnd *element;
        int x, y;
    } places[] = {
        {&m_btnClose, 270, 0},    {&m_btnRestNow, 232, 166}, {&m_txtLine1, 126, 85},
        {&m_txtLine2, 126, 106},  {&m_txtLine3, 126, 125},   {&m_txtCountdown, 8, 175},
        {&m_txtNotNow, 178, 175},
    };
    for (const auto &p : places)
        PlaceWnd(p.element, p.x, p.y);
}

LRESULT CPreFullScreenDialog::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL &bHandled)
{
    HWND before = ::GetForegroundWindow();
    if (before != m_hWnd)
        m_hWndUser = before;
    // No element took the press: drag the window as if by its caption. When the move
    // ends the press goes on to the default handling.
    m_bMoving = true;
    SendMessage(WM_SYSCOMMAND, SC_MOVE | HTCAPTION);
    m_bMoving = false;
    // A window manager that carries out the move may activate the window it moved, at
    // once or a moment later; the user's window gets the activation back.
    m_dwGiveBackUntil = ::GetTickCount() + GIVE_BACK_MS;
    if (::GetForegroundWindow() == m_hWnd)
        PostMessage(WM_GIVE_BACK_ACTIVATION);
    bHandled = FALSE;
    return 0;
}

LRESULT CPreFullScreenDialog::OnActivate(UINT, WPARAM wParam, LPARAM, BOOL &bHandled)
{
    bHandled = FALSE;
    const bool justMoved = static_cast<LONG>(m_dwGiveBackUntil - ::GetTickCount()) > 0;
    if (LOWORD(wParam) != WA_INACTIVE && !m_bMoving && justMoved)
        PostMessage(WM_GIVE_BACK_ACTIVATION);
    return 0;
}

LRESULT CPreFullScreenDialog::OnGiveBackActivation(UINT, WPARAM, LPARAM, BOOL &)
{
    // The user may have moved on in the meantime; only what the prompt holds goes back.
    if (::GetForegroundWindow() == m_hWnd && m_hWndUser && ::IsWindow(m_hWndUser))
        TakeForeground(m_hWndUser);
    return 0;
}

LRESULT CPreFullScreenDialog::OnRestNow(WORD, WORD, HWND, BOOL &)
{
    EndDialog(0);
    return 0;
}

LRESULT CPreFullScreenDialog::OnSkip(WORD, WORD, HWND, BOOL &)
{
    EndDialog(1);
    return 0;
}
