#include "vigil/full_screen_dialog.h"

#include "framework/foreground.h"
#include "settings/setting_dlg.h"
#include "som/bitmap.h"
#include "som/fonts.h"
#include "som/som_resources.h"
#include "vigil/dialog_timing.h"
#include "vigil/grey_snapshot.h"
#include "vigil/image_table.h"
#include "vigil/rest_cover_wnd.h"

#include <wtsapi32.h>

#include <climits>
#include <cwchar>
#include <new>

CFullScreenDialog::CFullScreenDialog(CGreySnapshot *snapshot, int restMinutes)
    // An empty snapshot would cover the primary with nothing to show, so it counts as none.
    // Saturated: a rest of 35,791,395 minutes or more has more seconds than an int holds.
    : m_pSnapshot(snapshot && !snapshot->IsEmpty() ? snapshot : nullptr),
      m_nSecondsLeft(restMinutes > INT_MAX / 60 ? INT_MAX : restMinutes * 60)
{
    // Painted straight onto the window: its background is the grey copy under wherever the
    // window stands, and a cache of a whole monitor (four bytes a pixel) would cost four
    // times what the copy does in memory while a paint of it is already one copy of it.
    SetPaintCache(FALSE);
}

CFullScreenDialog::~CFullScreenDialog() = default;

namespace {

bool SameMonitors(const std::vector<CMonitorArea> &a, const std::vector<CMonitorArea> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!EqualRect(&a[i].rcMonitor, &b[i].rcMonitor) || a[i].bPrimary != b[i].bPrimary)
            return false;
    }
    return true;
}

// The primary's top-left is always (0, 0): when another monitor becomes the primary, every
// monitor moves in the screen's coordinates, and the snapshot must move with them. A monitor
// found in both lists by its name tells how far; without one, nothing moved.
POINT HowFarMonitorsMoved(const std::vector<CMonitorArea> &before,
                          const std::vector<CMonitorArea> &now)
{
    for (const CMonitorArea &b : before) {
        for (const CMonitorArea &n : now) {
            if (b.szDevice[0] && !lstrcmpW(b.szDevice, n.szDevice))
                return {n.rcMonitor.left - b.rcMonitor.left, n.rcMonitor.top - b.rcMonitor.top};
        }
    }
    return {0, 0};
}

}  // namespace

void CFullScreenDialog::DoInitTemplate()
{
    // Without a snapshot the window keeps this size; with one it covers the primary. Not a
    // tool window: under an X window manager a tool window is never given the keyboard
    // focus. Its task-bar button is covered by the window itself.
    m_Template.Create(nullptr, 0, 0, 187, 98, WS_POPUP, WS_EX_TOPMOST, L"MS Shell Dlg", 8);
}

SIZE CFullScreenDialog::PrimaryArea() const
{
    if (!m_pSnapshot || m_monitors.empty())
        return {0, 0};
    const RECT &rc = m_monitors.front().rcMonitor;
    return {rc.right - rc.left, rc.bottom - rc.top};
}

void CFullScreenDialog::ComputePanelOrigin()
{
    if (!m_pSnapshot)
        return;
    const SIZE area = PrimaryArea();
    // The grey copy is in the monitors' own pixels; the panel is scaled.
    m_ptPanel.x = area.cx / 2 - Scale(PANEL_CX) / 2;
    m_ptPanel.y = area.cy / 2 - Scale(PANEL_CY) / 2;
}

BOOL CFullScreenDialog::DrawBackground(HDC hdc, const RECT *area)
{
    if (!m_pSnapshot)
        return FALSE;
    RECT window = {}, box = {};
    GetWindowRect(&window);
    if (area)
        box = *area;
    else
        GetClipBox(hdc, &box);
    m_pSnapshot->Draw(hdc, window, m_ptShift, box);
    if (m_ptPanel.x == -1 && m_ptPanel.y == -1)
        ComputePanelOrigin();
    VigilImage(130).ForDpi(Dpi()).DrawFrame(hdc, m_ptPanel.x, m_ptPanel.y, 0);
    return TRUE;
}

LRESULT CFullScreenDialog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL &)
{
    // First: the panel's place depends on the primary monitor, and a paint may come as soon
    // as the elements exist.
    if (m_pSnapshot)
        m_monitors = GetMonitorList();
    const DWORD shown = SOMWS_VISIBLE | SOMWS_AUTOSIZE, hidden = SOMWS_AUTOSIZE;
    wchar_t text[128];
    m_txtSettings.Create(this, shown);
    swprintf(text, 128, L"{&#a=button:%d}设置", static_cast<int>(ID_SETTINGS));
    m_txtSettings.SetText(text);
    m_btnStop.Create(this, hidden, ID_STOP);
    m_btnStop.SetImage(&VigilImage(146));
    // What a screen reader says of the two buttons; the texts are named by their own words
    // (the countdown's name follows it every second), the bars are decoration.
    m_btnStop.SetAccName(L"关闭眼保健操");
    m_imgExerciseOn.Create(this, hidden);
    m_imgExerciseOn.SetImage(&VigilImage(145));
    m_imgExerciseOff.Create(this, hidden);
    m_imgExerciseOff.SetImage(&VigilImage(147));
    m_txtTip.Create(this, shown);
    m_txtTip.SetText(L"{&#color=0x60606a}预防近视，坚持做眼保健操。{&#/color}");
    m_imgHeader.Create(this, shown);
    m_imgHeader.SetImage(&VigilImage(149));
    m_btnStart.Create(this, shown, ID_START);
    m_btnStart.SetImage(&VigilImage(131));
    m_btnStart.SetAccName(L"开启眼保健操");
    m_txtCaption.Create(this, shown);
    m_txtCaption.SetText(L"{&#color=0x2a9131}离休息结束还有{&#/color}");
    m_txtCountdown.Create(this, shown);
    m_txtCountdown.SetFont(SomFonts[SOMFONT_16_BOLD]);

    if (m_pSnapshot && m_ptPanel.x == -1 && m_ptPanel.y == -1)
        ComputePanelOrigin();
    PlaceElements();
    ShowCountdownView();
    CoverMonitors(m_monitors);
    m_bLayoutReady = true;

    CountdownTick();
    SetTimer(ID_COUNTDOWN_TIMER, DialogSecondMs());
    // This session's lock, unlock, disconnect or remote-control change ends the rest; other
    // users' log-ons and locks (a terminal server, fast user switching) are theirs.
    WTSRegisterSessionNotification(m_hWnd, NOTIFY_FOR_THIS_SESSION);
    // Not every system tells a running program that a monitor came or went (the display
    // change message may never arrive), so the list is also asked for on a timer.
    if (m_pSnapshot)
        SetTimer(ID_MONITOR_TIMER, MONITOR_POLL_MS);
    // Shown here rather than by the dialog loop, so that the first attempt to take the
    // foreground finds the window on screen.
    ShowWindow(SW_SHOW);
    ForegroundTick();
    return 0;
}

void CFullScreenDialog::ForegroundTick()
{
    if (TakeForeground(m_hWnd) || ++m_nForegroundTries >= FOREGROUND_TRIES)
        KillTimer(ID_FOREGROUND_TIMER);
    else
        SetTimer(ID_FOREGROUND_TIMER, FOREGROUND_RETRY_MS);
}

void CFullScreenDialog::CoverMonitors(const std::vector<CMonitorArea> &monitors)
{
    m_monitors = monitors;
    if (!m_pSnapshot || monitors.empty())
        return;
    const RECT &primary = monitors.front().rcMonitor;
    MoveWindow(primary.left, primary.top, primary.right - primary.left,
               primary.bottom - primary.top, TRUE);
    if (m_bLayoutReady) {
        // The primary may have changed: the panel follows it to the middle of the new one.
        ComputePanelOrigin();
        PlaceElements();
        Invalidate(FALSE);
    }
    const size_t others = monitors.size() - 1;
    while (m_covers.size() > others)
        m_covers.pop_back();
    for (size_t i = 0; i < others; ++i) {
        const RECT &rc = monitors[i + 1].rcMonitor;
        if (i < m_covers.size()) {
            m_covers[i]->MoveTo(rc, m_ptShift);
            continue;
        }
        // Without memory or a window for it, that monitor stays uncovered; the rest goes on.
        std::unique_ptr<CRestCoverWnd> cover(new (std::nothrow)
                                                 CRestCoverWnd(m_pSnapshot, m_ptShift));
        if (!cover || !cover->Cover(rc))
            break;
        m_covers.push_back(std::move(cover));
    }
}

void CFullScreenDialog::FollowMonitors()
{
    std::vector<CMonitorArea> monitors = GetMonitorList();
    if (SameMonitors(monitors, m_monitors))
        return;
    const POINT moved = HowFarMonitorsMoved(m_monitors, monitors);
    m_ptShift.x += moved.x;
    m_ptShift.y += moved.y;
    CoverMonitors(monitors);
}

bool CFullScreenDialog::IsCover(HWND window) const
{
    for (const auto &cover : m_covers) {
        if (window && cover->m_hWnd == window)
            return true;
    }
    return false;
}

std::vector<HWND> CFullScreenDialog::CoverWindows() const
{
    std::vector<HWND> windows;
    for (const auto &cover : m_covers)
        windows.push_back(cover->m_hWnd);
    return windows;
}

void CFullScreenDialog::DestroyCovers()
{
    m_covers.clear();
}

void CFullScreenDialog::PlaceElements()
{
    const struct {
        CSomWnd *element;
        int x, y;
    } places[] = {
        {&m_txtSettings, 230, 150},   {&m_btnStop, 226, 124},   {&m_imgExerciseOn, 66, 127},
        {&m_imgExerciseOff, 66, 127}, {&m_txtTip, 66, 149},     {&m_imgHeader, 66, 25},
        {&m_btnStart, 226, 124},      {&m_txtCaption, 116, 58}, {&m_txtCountdown, 130, 81},
    };
    for (const auto &p : places)
        SetWndPos(p.element, m_ptPanel.x + Scale(p.x), m_ptPanel.y + Scale(p.y));
}

void CFullScreenDialog::ShowCountdownView()
{
    m_imgExerciseOn.ShowWnd(FALSE);
    m_imgExerciseOff.ShowWnd(TRUE);
    m_btnStop.ShowWnd(FALSE);
    m_btnStart.ShowWnd(TRUE);
}

void CFullScreenDialog::ShowExerciseView()
{
    m_imgExerciseOff.ShowWnd(FALSE);
    m_imgExerciseOn.ShowWnd(TRUE);
    m_btnStart.ShowWnd(FALSE);
    m_btnStop.ShowWnd(TRUE);
}

void CFullScreenDialog::CountdownTick()
{
    if (m_nSecondsLeft == 0) {
        KillTimer(ID_COUNTDOWN_TIMER);
        End(0);
        return;
    }
    wchar_t text[128];
    swprintf(text, 128, L"{&#color=0x246ce3}%.2d : %.2d{&#/color}", m_nSecondsLeft / 60,
             m_nSecondsLeft % 60);
    m_txtCountdown.SetText(text);
    --m_nSecondsLeft;
}

void CFullScreenDialog::FadeTick()
{
    if (m_pictures.empty()) {
        KillTimer(ID_FADE_TIMER);
        return;
    }
    CExercisePicture &top = m_pictures.back();
    CSomBitmap &image = *top.image;
    image.EnsureLoaded();
    // Straight onto the window: the pictures are not part of its painting, so any
    // repaint takes them away again.
    HDC hdc = ::GetDC(m_hWnd);
    HGDIOBJ previous = SelectObject(SomMemDC, image.Handle());
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, top.fade, AC_SRC_ALPHA};
    GdiAlphaBlend(hdc, top.x, top.y, image.FrameWidth(), image.Height(), SomMemDC, 0, 0,
                  image.FrameWidth(), image.Height(), blend);
    SelectObject(SomMemDC, previous);
    ::ReleaseDC(m_hWnd, hdc);
    top.fade += 2;
    if (top.fade >= 120) {
        // The picture stays on screen and the next one starts. Nothing draws this one again
        // until the exercise starts again (a repaint takes it away), so it is given back: a
        // rest holds one exercise picture at a time.
        m_pictures.pop_back();
        image.Unload();
    }
}

LRESULT CFullScreenDialog::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL &bHandled)
{
    if (wParam == ID_COUNTDOWN_TIMER)
        CountdownTick();
    else if (wParam == ID_FADE_TIMER)
        FadeTick();
    else if (wParam == ID_FOREGROUND_TIMER)
        ForegroundTick();
    else if (wParam == ID_MONITOR_TIMER)
        FollowMonitors();
    else
        bHandled = FALSE;
    return 0;
}

LRESULT CFullScreenDialog::OnSize(UINT, WPARAM wParam, LPARAM, BOOL &)
{
    if (wParam != SIZE_MINIMIZED && m_bLayoutReady)
        PlaceElements();
    return 0;
}

LRESULT CFullScreenDialog::OnActivate(UINT, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    bHandled = FALSE;  // the dialog manager still sets the focus
    if (LOWORD(wParam) != WA_INACTIVE) {
        m_bActivated = true;
    } else if (IsCover(reinterpret_cast<HWND>(lParam))) {
        // The activation moved to our own cover of another monitor: the user is still
        // resting. The keyboard comes back to the panel.
        PostMessage(WM_TAKE_BACK_FOREGROUND);
    } else if (m_bActivated && !m_bSettingsOpen) {
        // Before it ever was active, the user has not left it: the activation is still on
        // its way, and some other window losing it is no reason to end the rest.
        End(0);
    }
    return 0;
}

LRESULT CFullScreenDialog::OnTakeBackForeground(UINT, WPARAM, LPARAM, BOOL &)
{
    if (!m_bEnding)
        TakeForeground(m_hWnd);
    return 0;
}

LRESULT CFullScreenDialog::OnDisplayChange(UINT, WPARAM, LPARAM, BOOL &bHandled)
{
    if (m_pSnapshot)
        FollowMonitors();
    bHandled = FALSE;
    return 0;
}

LRESULT CFullScreenDialog::OnDpiChanged(UINT, WPARAM wParam, LPARAM, BOOL &)
{
    // Its monitor has another scale now. The window keeps covering the monitor (the grey copy
    // is in the monitor's own pixels, so the suggested rectangle is not taken); the panel, its
    // elements and the exercise pictures are laid out again at the new DPI. The pictures are
    // drawn straight onto the window, so the repaint takes them away: during the exercise
    // they fade in again at the new size.
    SetDpi(LOWORD(wParam));
    if (m_bLayoutReady) {
        ComputePanelOrigin();
        PlaceElements();
        if (m_btnStop.IsVisible()) {
            PlacePictures();
            SetTimer(ID_FADE_TIMER, 5);
        }
    }
    Invalidate(FALSE);
    return 0;
}

LRESULT CFullScreenDialog::OnSessionChange(UINT, WPARAM, LPARAM lParam, BOOL &)
{
    // The notice names the session it is about; one that names another changes nothing. A
    // session that cannot be told ends the rest, as any notice did.
    DWORD own = 0;
    if (ProcessIdToSessionId(GetCurrentProcessId(), &own) && static_cast<DWORD>(lParam) != own)
        return 0;
    End(0);
    return 0;
}

LRESULT CFullScreenDialog::OnDestroy(UINT, WPARAM, LPARAM, BOOL &bHandled)
{
    WTSUnRegisterSessionNotification(m_hWnd);
    KillTimer(ID_MONITOR_TIMER);
    DestroyCovers();
    // The panel's pictures, the exercise and the settings window's (which has gone with its
    // owner): the next rest is hours away.
    UnloadVigilImages({130, 131, 145, 146, 147, 149, 140, 141, 142, 143, 137, 138, 139});
    bHandled = FALSE;
    return 0;
}

LRESULT CFullScreenDialog::OnStandardCommand(WORD, WORD id, HWND, BOOL &)
{
    End(id);
    return 0;
}

LRESULT CFullScreenDialog::OnStartExercise(WORD, WORD, HWND, BOOL &)
{
    SetTimer(ID_FADE_TIMER, 5);
    PlacePictures();
    ShowExerciseView();
    return 0;
}

void CFullScreenDialog::PlacePictures()
{
    CSomBitmap *images[] = {&VigilImage(140).ForDpi(Dpi()), &VigilImage(141).ForDpi(Dpi()),
                            &VigilImage(142).ForDpi(Dpi()), &VigilImage(143).ForDpi(Dpi())};
    const int w = images[0]->FrameWidth();
    const int width = m_pSnapshot ? PrimaryArea().cx : 0;
    const int gap = Scale(PICTURE_GAP);
    const int x0 = (width - 4 * w - 3 * gap) / 2;
    m_pictures.clear();
    // Pushed right to left, so the leftmost picture is on top and fades in first.
    for (int i = 3; i >= 0; --i)
        m_pictures.push_back({images[i], x0 + i * (w + gap), Scale(PICTURE_Y), 0});
}

LRESULT CFullScreenDialog::OnStopExercise(WORD, WORD, HWND, BOOL &)
{
    KillTimer(ID_FADE_TIMER);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ShowCountdownView();
    // The repaint took the pictures away; the one that was fading in is given back too.
    UnloadVigilImages({140, 141, 142, 143});
    return 0;
}

LRESULT CFullScreenDialog::OnSettings(WORD, WORD, HWND, BOOL &)
{
    // Set before the settings window takes the activation, so that losing it here does
    // not end the rest.
    m_bSettingsOpen = true;
    CloseSettingDlg();
    const SettingDlgProgram daemon = {&VigilImage(137), &VigilImage(138), &VigilImage(139),
                                      SettingDlgProgram::NOTIFY_MAIN_WINDOW_BY_CLASS};
    // Without memory for it the settings window does not open, and the flag stays set until
    // the rest ends.
    m_pSettingDlg.reset(new (std::nothrow) CSettingDlg(daemon, &m_bSettingsOpen));
    if (!m_pSettingDlg)
        return 0;
    POINT cursor = {};
    GetCursorPos(&cursor);
    m_pSettingDlg->m_ptPos = {cursor.x + Scale(10), cursor.y + Scale(15)};
    RECT empty = {};
    m_pSettingDlg->Create(m_hWnd, &empty);
    return 0;
}

void CFullScreenDialog::CloseSettingDlg()
{
    if (!m_pSettingDlg)
        return;
    if (m_pSettingDlg->m_hWnd)
        m_pSettingDlg->DestroyWindow();
    m_pSettingDlg.reset();
}

void CFullScreenDialog::End(INT_PTR result)
{
    // Ending hides the window, which takes its activation away while EndDialog runs; that
    // second way out must not replace the result of the first.
    if (m_bEnding)
        return;
    m_bEnding = true;
    CloseSettingDlg();
    // Every monitor is freed at once, not only when the window is destroyed.
    KillTimer(ID_MONITOR_TIMER);
    DestroyCovers();
    EndDialog(result);
}
