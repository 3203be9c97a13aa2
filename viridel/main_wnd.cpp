#include "viridel/main_wnd.h"

#include "framework/module_instance.h"
#include "settings/setting_dlg.h"
#include "settings/settings_store.h"
#include "som/bitmap.h"
#include "som/dpi_scale.h"
#include "som/window_shape.h"
#include "viridel/build_settings.h"
#include "viridel/daemon_messages.h"
#include "viridel/image_table.h"
#include "viridel/startup_steps.h"
#include "viridel/web_page.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace {

const wchar_t kTitle[] = L"OrvaneViridel";
const WORD kIconId = 129;
const UINT kBackgroundImage = 130;
const UINT kMinimizeImage = 133;
const int kMinimizeX = 502;
// The timer that finishes the start-up after the first paint; the shortest the system has.
const UINT_PTR kFinishStartupTimer = 1;
// A theme being applied changes the colours in several steps, each with its notice; the
// green comes back once they have settled, within a second of the first.
const UINT_PTR kColourCheckTimer = 2;
const UINT kColourSettleMs = 300;
// Where the settings window opens when the pointer cannot be read.
const POINT kSettingsFallback = {441, 95};

// A number from the settings file: a leading decimal integer, `fallback` for an empty or
// missing value, 0 for text without digits.
int ReadNumber(const CSettingsFile &file, const wchar_t *key, int fallback)
{
    std::wstring text;
    file.Read(key, text);
    if (text.empty())
        return fallback;
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

// "run" or "viridelmode", read through another process's write: a switch shown off by
// mistake misleads the user, and an unseen "run" would leave the daemon unstarted.
bool IsRecordedOn(const CSettingsFile &file, const wchar_t *key)
{
    std::wstring text;
    file.ReadThroughWrites(key, text);
    return text == L"true";
}

// Exactly one element of an on/off pair is visible; ShowWnd repaints only real changes.
void ShowPair(CSomWnd &on, CSomWnd &off, bool showOn)
{
    (showOn ? off : on).ShowWnd(FALSE);
    (showOn ? on : off).ShowWnd(TRUE);
}

const SettingDlgProgram &SettingsWindowProgram()
{
    static const SettingDlgProgram program = {&ViridelImage(131), &ViridelImage(146),
                                              &ViridelImage(147), SettingDlgProgram::NOTIFY_OWNER};
    return program;
}

}  // namespace

CMainWnd::CMainWnd()
{
    m_bLayoutReady = false;
    m_pSettingDlg = nullptr;
}

CMainWnd::~CMainWnd()
{
    CloseSettingsWindow();
    m_prefetch.Discard();
}

void CMainWnd::StartDecodingFirstPaint()
{
    if (m_hWnd || m_prefetch.IsStarted())
        return;
    // Without memory for the lists each picture decodes when it is first drawn.
    try {
        // The pictures that are always shown, then what RefreshView shows for each state of
        // the two switches. The first-paint test holds this list to what the paint draws.
        static const UINT always[] = {kBackgroundImage, kMinimizeImage, 132, 149, 142};
        static const UINT reminderOn[] = {136, 138, 145, 148}, reminderOff[] = {137, 139, 144};
        static const UINT colourOn[] = {134, 140, 145}, colourOff[] = {135, 141, 144};
        std::vector<UINT> ids(std::begin(always), std::end(always));
        const auto add = [&ids](const UINT *first, const UINT *last) {
            for (; first != last; ++first) {
                if (std::find(ids.begin(), ids.end(), *first) == ids.end())
                    ids.push_back(*first);
            }
        };
        // The window's creation shows what was read here, so the pictures decoded are the
        // ones it shows.
        m_startView = ReadView();
        m_bStartViewRead = true;
        if (m_startView.reminderOn)
            add(std::begin(reminderOn), std::end(reminderOn));
        else
            add(std::begin(reminderOff), std::end(reminderOff));
        if (m_startView.colourOn)
            add(std::begin(colourOn), std::end(colourOn));
        else
            add(std::begin(colourOff), std::end(colourOff));
        const UINT dpi = SomSystemDpi();
        std::vector<CSomBitmap *> pictures;
        for (UINT id : ids)
            pictures.push_back(&ViridelImage(id).ForDpi(dpi));
        if (m_prefetch.Start(pictures))
            m_uPrefetchDpi = dpi;
    } catch (const std::bad_alloc &) {
    }
}

void CMainWnd::TakeDecodedPictures()
{
    if (!m_uPrefetchDpi)
        return;
    // On another monitor's scale the window draws other variants: these are not needed.
    if (Dpi() == m_uPrefetchDpi)
        m_prefetch.HandOver();
    else
        m_prefetch.Discard();
    m_uPrefetchDpi = 0;
}

LRESULT CMainWnd::OnBeforePaint(UINT, WPARAM, LPARAM, BOOL &bHandled)
{
    TakeDecodedPictures();
    bHandled = FALSE;
    return 0;
}

void CMainWnd::ReadReminderValues()
{
    const CSettingsFile file;
    m_nInterval = ReadNumber(file, L"interval", 2);
    m_nRestTime = ReadNumber(file, L"resttime", 5);
}

CMainWnd::ViewSettings CMainWnd::ReadView()
{
    // One look-up of the file for the four keys.
    const CSettingsFile file;
    ViewSettings view;
    view.reminderOn = IsRecordedOn(file, L"run");
    view.interval = ReadNumber(file, L"interval", 2);
    view.restTime = ReadNumber(file, L"resttime", 5);
    view.colourOn = IsRecordedOn(file, L"viridelmode");
    return view;
}

BOOL CMainWnd::DrawBackground(HDC hdc, const RECT *)
{
    // The whole picture at its natural size; the clip region limits it to the area painted.
    ViridelImage(kBackgroundImage).ForDpi(Dpi()).DrawFrame(hdc, 0, 0, 0);
    return TRUE;
}

BOOL CMainWnd::DrawBackgroundLayer(HDC layer, const RECT *)
{
    // The layer is black: the picture's own pixels are what the blend would leave.
    ViridelImage(kBackgroundImage).ForDpi(Dpi()).CopyFrame(layer, 0, 0, 0);
    return TRUE;
}

LRESULT CMainWnd::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL &)
{
    // No element took the press: any empty spot drags the window, as a caption would.
    if (!IsZoomed())
        SendMessage(WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
    return 0;
}

LRESULT CMainWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL &)
{
    MarkStartupStep("window class, window made");
    SetWindowText(kTitle);
    // The daemon's settings window tells this window about saved values.
    AllowDaemonMessages(m_hWnd);
    MarkStartupStep("title");

    // Nothing is painted while the window is being made: it is still hidden, and its first
    // paint draws it whole. So only the pictures that paint shows are decoded.
    LockUpdate();
    CreateElements();
    m_bLayoutReady = true;
    MarkStartupStep("elements created");

    // The window has the background's size, centred on its monitor's work area: made so
    // (Create), unless its own scale or monitor is not the one that was assumed. A change of
    // size brings a WM_SIZE, which cuts the shape and places the elements; the WM_SIZE that
    // ends the window's creation does the same for a window made at its size.
    RECT now = {};
    GetWindowRect(&now);
    const RECT place =
        PlaceOn(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), Dpi(), {now.left, now.top});
    if (!EqualRect(&now, &place))
        SetWindowPos(nullptr, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceElements();
    MarkStartupStep("window sized, shaped, centred");

    // What was read for the pictures decoded ahead, if they were; else the file as it is now.
    ShowView(m_bStartViewRead ? m_startView : ReadView());
    m_bStartViewRead = false;
    UnlockUpdate();
    MarkStartupStep("view refreshed from the settings");
    if (!SetTimer(kFinishStartupTimer, USER_TIMER_MINIMUM))
        FinishStartup();
    return 0;
}

void CMainWnd::FinishStartup()
{
    if (m_bStartupFinished)
        return;
    m_bStartupFinished = true;
    KillTimer(kFinishStartupTimer);
    TakeDecodedPictures();
    MarkStartupStep("after the paint: timer due");
    // The window draws its own title bar, so its icons show only in the task bar and the
    // window switcher; converting them for the display is a good part of a start, so they
    // come just after the first paint.
    const HINSTANCE instance = ModuleInstance();
    SetIcon(LoadIconW(instance, MAKEINTRESOURCEW(kIconId)), TRUE);
    // The task bar and the window switcher show the small one.
    SetIcon(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON),
                                          GetSystemMetrics(SM_CYSMICON), LR_SHARED)),
            FALSE);
    MarkStartupStep("after the paint: icons");
    ReadReminderValues();
    // The settings window's controls.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    MarkStartupStep("after the paint: times, common controls");
    ReapplyColorMode();
    MarkStartupStep("after the paint: colour re-applied");
    m_pfnProcessStats = LoadStatsFunction();
    MarkStartupStep("after the paint: statistics library searched");
    ReportUsage(L"load");
    MarkStartupStep("after the paint: \"load\" reported");
}

LRESULT CMainWnd::OnBeforeRequest(UINT, WPARAM, LPARAM, BOOL &bHandled)
{
    FinishStartup();
    bHandled = FALSE;
    return 0;
}

LRESULT CMainWnd::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL &bHandled)
{
    if (wParam == kColourCheckTimer) {
        KillTimer(kColourCheckTimer);
        KeepGreenAfterColourChange();
        return 0;
    }
    if (wParam != kFinishStartupTimer) {
        bHandled = FALSE;
        return 0;
    }
    FinishStartup();
    return 0;
}

LRESULT CMainWnd::OnColoursChanged(UINT message, WPARAM wParam, LPARAM, BOOL &bHandled)
{
    bHandled = FALSE;
    // Before the start-up is finished, its own re-apply looks at the colour.
    if (!m_bStartupFinished || (message == WM_SETTINGCHANGE && wParam != SPI_SETHIGHCONTRAST))
        return 0;
    // Each notice starts the wait afresh.
    SetTimer(kColourCheckTimer, kColourSettleMs);
    return 0;
}

void CMainWnd::CreateElements()
{
    const DWORD shown = SOMWS_VISIBLE | SOMWS_AUTOSIZE;
    const DWORD hidden = SOMWS_AUTOSIZE;
    // The names are what a screen reader says. Each switch plate shows one state, so its
    // name carries the subject and that state; RefreshView shows the plate that is true.
    const struct {
        CSomButton3 *button;
        DWORD flags, id;
        UINT image;
        const wchar_t *name;
    } buttons[] = {
        {&m_btnMin, shown, ID_MINIMIZE, 133, L"最小化"},
        {&m_btnClose, shown, ID_CLOSE, 132, L"关闭"},
        {&m_btnColorOn, hidden, ID_COLOR_ON, 144, L"视力保护色：已关闭"},
        {&m_btnColorOff, hidden, ID_COLOR_OFF, 145, L"视力保护色：已开启"},
        {&m_btnReminderOn, hidden, ID_REMINDER_ON, 144, L"休息提醒：已关闭"},
        {&m_btnReminderOff, hidden, ID_REMINDER_OFF, 145, L"休息提醒：已开启"},
        {&m_btnMore, shown, ID_MORE, 149, L"更多护眼知识"},
    };
    for (const auto &b : buttons) {
        b.button->Create(this, b.flags, b.id);
        b.button->SetImage(&ViridelImage(b.image));
        b.button->SetAccName(b.name);
    }
    // Captions drawn as pictures are named by their words; the pictures of the room only
    // repeat what the switches say, and stay nameless.
    const struct {
        CSomImageWnd *image;
        DWORD flags;
        UINT id;
        const wchar_t *name;
    } images[] = {
        {&m_imgReminderLabelOn, hidden, 138, L"休息提醒"},
        {&m_imgReminderLabelOff, hidden, 139, L"休息提醒"},
        {&m_imgColorLabelOn, hidden, 140, L"视力保护色"},
        {&m_imgColorLabelOff, hidden, 141, L"视力保护色"},
        {&m_imgWindowOpen, hidden, 136, nullptr},
        {&m_imgWindowClosed, hidden, 137, nullptr},
        {&m_imgMonitorGreen, hidden, 134, nullptr},
        {&m_imgMonitorWhite, hidden, 135, nullptr},
        {&m_imgLogo, shown, 142, L"OrvaneViridel"},
        {&m_imgClock, hidden, 148, nullptr},
    };
    for (const auto &i : images) {
        i.image->Create(this, i.flags, 0);
        i.image->SetImage(&ViridelImage(i.id));
        i.image->SetAccName(i.name);
    }
    wchar_t link[64];
    std::swprintf(link, 64, L"{&#a=button:%d}设置", static_cast<int>(ID_SETTINGS));
    m_txtSettings.Create(this, shown, 0);
    m_txtSettings.SetText(link);
    m_txtDescription.Create(this, shown, 0);
    m_txtDescription.SetText(L"{&#color=0x60606a}窗口背景设为豆沙绿色，可缓解视疲劳{&#/color}");
    m_txtSummary.Create(this, shown, 0);
    m_txtSummary.SetText(L"");
}

HWND CMainWnd::Create(HWND hWndParent)
{
    // A window at the default place lies at the origin, on the primary monitor, and has the
    // system's scale until its monitor says otherwise.
    const POINT origin = {0, 0};
    const RECT place =
        PlaceOn(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), SomSystemDpi(), origin);
    return CWindowImpl::Create(hWndParent, &place);
}

RECT CMainWnd::PlaceOn(HMONITOR monitor, UINT dpi, POINT fallback)
{
    CSomBitmap &background = ViridelImage(kBackgroundImage).ForDpi(dpi);
    const int cx = background.FrameWidth(), cy = background.Height();
    MONITORINFO info = {sizeof info};
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return RECT{fallback.x, fallback.y, fallback.x + cx, fallback.y + cy};
    const RECT &work = info.rcWork;
    int x = work.left + (work.right - work.left) / 2 - cx / 2;
    int y = work.top + (work.bottom - work.top) / 2 - cy / 2;
    if (x + cx > work.right)
        x = work.right - cx;
    if (y + cy > work.bottom)
        y = work.bottom - cy;
    if (x < work.left)
        x = work.left;
    if (y < work.top)
        y = work.top;
    return RECT{x, y, x + cx, y + cy};
}

LRESULT CMainWnd::OnDpiChanged(UINT, WPARAM wParam, LPARAM lParam, BOOL &)
{
    // Moved to a monitor of another scale: the pictures, text and places of the new DPI, at
    // the place the system suggests, in the background's size at that DPI.
    TakeDecodedPictures();
    SetDpi(LOWORD(wParam));
    const RECT *suggested = reinterpret_cast<const RECT *>(lParam);
    CSomBitmap &background = ViridelImage(kBackgroundImage).ForDpi(Dpi());
    const int cx = background.FrameWidth(), cy = background.Height();
    RECT now = {};
    GetWindowRect(&now);
    const bool resized = now.right - now.left != cx || now.bottom - now.top != cy;
    if (suggested)
        SetWindowPos(nullptr, suggested->left, suggested->top, cx, cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    // Without a change of size no WM_SIZE comes to re-lay the window out.
    if (!resized && !::IsIconic(m_hWnd)) {
        SetRoundedWindowShape(m_hWnd, cx, cy, RGN_DIFF, DpiScale());
        PlaceElements();
    }
    Invalidate(FALSE);
    return 0;
}

LRESULT CMainWnd::OnSize(UINT, WPARAM wParam, LPARAM lParam, BOOL &)
{
    // Rounded corners, with the one pixel just inside each corner cut away as well.
    if (wParam != SIZE_MINIMIZED)
        SetRoundedWindowShape(m_hWnd, LOWORD(lParam), HIWORD(lParam), RGN_DIFF, DpiScale());
    if (m_bLayoutReady)
        PlaceElements();
    return 0;
}

void CMainWnd::PlaceElements()
{
    // The close button sits right of the minimise button, whatever width its picture has.
    const int closeX = Scale(kMinimizeX) + ViridelImage(kMinimizeImage).ForDpi(Dpi()).FrameWidth();
    SetWndPos(&m_btnClose, closeX, 0);
    const struct {
        CSomWnd *element;
        int x, y;
    } places[] = {
        {&m_btnMin, kMinimizeX, 0},       {&m_imgLogo, 9, 6},
        {&m_imgColorLabelOn, 30, 48},     {&m_imgColorLabelOff, 30, 48},
        {&m_imgReminderLabelOn, 315, 48}, {&m_imgReminderLabelOff, 315, 48},
        {&m_imgWindowOpen, 351, 126},     {&m_imgWindowClosed, 351, 126},
        {&m_imgMonitorGreen, 45, 153},    {&m_imgMonitorWhite, 45, 153},
        {&m_txtDescription, 30, 75},      {&m_txtSummary, 315, 75},
        {&m_txtSettings, 493, 75},        {&m_btnColorOn, 136, 45},
        {&m_btnColorOff, 136, 45},        {&m_btnReminderOn, 400, 45},
        {&m_btnReminderOff, 400, 45},     {&m_imgClock, 469, 289},
        {&m_btnMore, 331, 304},
    };
    for (const auto &p : places)
        PlaceWnd(p.element, p.x, p.y);
}

void CMainWnd::RefreshView()
{
    ShowView(ReadView());
}

void CMainWnd::ShowView(const ViewSettings &view)
{
    wchar_t summary[256];
    std::swprintf(summary, 256,
                  L"{&#color=0x60606a}{&#color=0x0000ff}%d {&#/color}小时休息一次，休息"
                  L"{&#color=0x0000ff} %d {&#/color}分钟{&#/color}",
                  view.interval, view.restTime);
    m_txtSummary.SetText(summary);

    if (view.reminderOn) {
        ShowPair(m_imgWindowOpen, m_imgWindowClosed, true);
        ShowPair(m_imgReminderLabelOn, m_imgReminderLabelOff, true);
        ShowPair(m_btnReminderOff, m_btnReminderOn, true);
        // While the reminder runs, the clock stands where the settings link was.
        ShowPair(m_imgClock, m_txtSettings, true);
        EnsureDaemonRunning(m_hWnd);
    } else {
        m_imgClock.ShowWnd(FALSE);
        ShowPair(m_imgWindowOpen, m_imgWindowClosed, false);
        ShowPair(m_imgReminderLabelOn, m_imgReminderLabelOff, false);
        ShowPair(m_btnReminderOff, m_btnReminderOn, false);
        m_txtSettings.ShowWnd(TRUE);
    }

    ShowPair(m_imgMonitorGreen, m_imgMonitorWhite, view.colourOn);
    ShowPair(m_imgColorLabelOn, m_imgColorLabelOff, view.colourOn);
    ShowPair(m_btnColorOff, m_btnColorOn, view.colourOn);
}

void CMainWnd::TellUser(const wchar_t *text)
{
    MessageBoxW(m_hWnd, text, kTitle, MB_OK | MB_ICONINFORMATION);
}

void CMainWnd::ReportUsage(const wchar_t *type, const wchar_t *extra)
{
    ::ReportUsage(m_pfnProcessStats, type, extra);
}

LRESULT CMainWnd::OnSettingsChanged(UINT, WPARAM, LPARAM, BOOL &)
{
    ReadReminderValues();
    RefreshView();
    return 1;
}

LRESULT CMainWnd::OnMinimize(WORD, WORD, HWND, BOOL &)
{
    ShowWindow(SW_MINIMIZE);
    return 1;
}

LRESULT CMainWnd::OnCloseButton(WORD, WORD, HWND, BOOL &)
{
    PostMessage(WM_CLOSE);
    return 1;
}

LRESULT CMainWnd::OnSettings(WORD, WORD, HWND, BOOL &)
{
    OpenSettingsWindow();
    return 1;
}

LRESULT CMainWnd::OnMore(WORD, WORD, HWND, BOOL &)
{
    OpenWebPage(ORVANE_HEALTH_TIPS_URL, m_hWnd);
    return 1;
}

void CMainWnd::CloseSettingsWindow()
{
    if (!m_pSettingDlg)
        return;
    if (m_pSettingDlg->IsWindow())
        m_pSettingDlg->DestroyWindow();
    delete m_pSettingDlg;
    m_pSettingDlg = nullptr;
}

void CMainWnd::OpenSettingsWindow()
{
    // One settings window at a time: a second click opens it afresh beside the pointer.
    CloseSettingsWindow();
    m_pSettingDlg = new (std::nothrow) CSettingDlg(SettingsWindowProgram());
    if (!m_pSettingDlg)
        return;
    POINT pointer = kSettingsFallback;
    if (!GetCursorPos(&pointer))
        pointer = kSettingsFallback;
    m_pSettingDlg->m_ptPos = {pointer.x + Scale(10), pointer.y + Scale(15)};
    RECT empty = {0, 0, 0, 0};
    m_pSettingDlg->Create(m_hWnd, &empty);
}

LRESULT CMainWnd::OnClose(UINT, WPARAM, LPARAM, BOOL &)
{
    CloseSettingsWindow();
    ShowWindow(SW_HIDE);
    DestroyWindow();
    PostQuitMessage(0);
    return 0;
}
