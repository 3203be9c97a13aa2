#pragma once
// CMainWnd: the eye-care program's window. A borderless 582 x 382 picture (at 96 DPI; its
// size and every place below scale with the display) with rounded corners, drawn entirely by Som
// elements: the colour-mode switch with its monitor picture, the rest-reminder switch with its
// window picture and summary, the settings link, the health-tips books and the minimise and close
// buttons. The window keeps no copy of the two states: every change brings the elements into line
// with the settings file (RefreshView).
#include "framework/message_map.h"
#include "framework/window_impl.h"
#include "settings/settings_changed.h"
#include "som/button.h"
#include "som/image_wnd.h"
#include "som/picture_prefetch.h"
#include "som/text_wnd.h"
#include "som/wnd_manager.h"
#include "viridel/color_mode.h"
#include "viridel/reminder_switch.h"
#include "viridel/usage_stats.h"

class CSettingDlg;

using CMainWndTraits =
    CWinTraits<WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX,
               WS_EX_APPWINDOW | WS_EX_WINDOWEDGE>;

class CMainWnd : public CWindowImpl<CMainWnd, CWindow, CMainWndTraits>,
                 public CSomWndManager,
                 public IColorModeView,
                 public IReminderView {
public:
    enum {
        ID_MINIMIZE = 1005,
        ID_CLOSE = 1006,
        ID_COLOR_ON = 1007,
        ID_COLOR_OFF = 1008,
        ID_REMINDER_ON = 1009,
        ID_REMINDER_OFF = 1010,
        ID_SETTINGS = 1011,
        ID_MORE = 1013,
    };

    DECLARE_WND_CLASS(L"OrvaneViridel")

    // No window yet, and nothing read: the window's creation shows what the settings file
    // holds, and the rest of the start-up follows the first paint (FinishStartup).
    CMainWnd();
    ~CMainWnd() override;

    BEGIN_MSG_MAP(CMainWnd)
        // The pictures decoded ahead are handed over before anything is drawn.
        MESSAGE_HANDLER(WM_PAINT, OnBeforePaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnBeforePaint)
        CHAIN_MSG_MAP(CSomWndManager)
        // Whatever the user or another program asks of the window finds the start-up done.
        MESSAGE_HANDLER(WM_COMMAND, OnBeforeRequest)
        MESSAGE_HANDLER(WM_SETTINGS_CHANGED, OnBeforeRequest)
        MESSAGE_HANDLER(WM_CLOSE, OnBeforeRequest)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        // A theme or High Contrast may have replaced the green (the host repaints as well).
        MESSAGE_HANDLER(WM_SYSCOLORCHANGE, OnColoursChanged)
        MESSAGE_HANDLER(WM_THEMECHANGED, OnColoursChanged)
        MESSAGE_HANDLER(WM_SETTINGCHANGE, OnColoursChanged)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_DPICHANGED, OnDpiChanged)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        MESSAGE_HANDLER(WM_SETTINGS_CHANGED, OnSettingsChanged)
        COMMAND_HANDLER(ID_MINIMIZE, 0, OnMinimize)
        COMMAND_HANDLER(ID_CLOSE, 0, OnCloseButton)
        COMMAND_HANDLER(ID_COLOR_ON, 0, OnColorOn)
        COMMAND_HANDLER(ID_COLOR_OFF, 0, OnColorOff)
        COMMAND_HANDLER(ID_REMINDER_ON, 0, OnReminderOn)
        COMMAND_HANDLER(ID_REMINDER_OFF, 0, OnReminderOff)
        COMMAND_HANDLER(ID_SETTINGS, 0, OnSettings)
        COMMAND_HANDLER(ID_MORE, 0, OnMore)
    END_MSG_MAP()

    // Makes the window at its size and place: the background's size at the system's scale,
    // centred on the primary monitor's work area, where a window at the default place lands.
    // Its creation moves it only where its own scale or monitor differs.
    HWND Create(HWND hWndParent);

    BOOL DrawBackground(HDC hdc, const RECT *area) override;
    BOOL DrawBackgroundLayer(HDC layer, const RECT *client) override;

    // Shows each on/off pair as the settings file has it now.
    void RefreshView() override;

    // Before the window is made: starts decoding, on a helper thread, the pictures that its
    // first paint will show at the system's DPI, as the settings file has the two switches
    // now; the first paint (or whatever comes first of the start-up's end, a change of DPI or
    // the window's end) takes them over. Without it each picture decodes when first drawn.
    void StartDecodingFirstPaint();

    // The start-up that the first paint does not need, once: the interval and rest time
    // read, the common controls registered, the colour mode re-applied, the statistics
    // function looked up (with its library's signature check) and "load" reported, in that
    // order. A timer set at creation runs it once the window has been shown and painted
    // (timer messages come after every paint); any command, settings message or close that
    // comes first runs it before its own work.
    void FinishStartup();
    bool IsStartupFinished() const { return m_bStartupFinished; }

    // For the switches.
    void ReportUsage(const wchar_t *type) override { ReportUsage(type, L""); }
    void TellUser(const wchar_t *text) override;
    void ReportUsage(const wchar_t *type, const wchar_t *extra) override;
    int Interval() const override { return m_nInterval; }
    int RestTime() const override { return m_nRestTime; }
    HWND OwnerWindow() const override { return m_hWnd; }

private:
    LRESULT OnBeforeRequest(UINT, WPARAM, LPARAM, BOOL &bHandled);
    LRESULT OnBeforePaint(UINT, WPARAM, LPARAM, BOOL &bHandled);
    // Gives the pictures decoded ahead to their bitmaps, if they are for the window's DPI.
    void TakeDecodedPictures();
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL &bHandled);
    LRESULT OnColoursChanged(UINT, WPARAM, LPARAM, BOOL &bHandled);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnDpiChanged(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnSettingsChanged(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnMinimize(WORD, WORD, HWND, BOOL &);
    LRESULT OnCloseButton(WORD, WORD, HWND, BOOL &);
    LRESULT OnColorOn(WORD, WORD, HWND, BOOL &) { return TurnColorModeOn(*this); }
    LRESULT OnColorOff(WORD, WORD, HWND, BOOL &) { return TurnColorModeOff(*this); }
    LRESULT OnReminderOn(WORD, WORD, HWND, BOOL &) { return TurnReminderOn(*this); }
    LRESULT OnReminderOff(WORD, WORD, HWND, BOOL &) { return TurnReminderOff(*this); }
    LRESULT OnSettings(WORD, WORD, HWND, BOOL &);
    LRESULT OnMore(WORD, WORD, HWND, BOOL &);

    // What the window shows of the settings file.
    struct ViewSettings {
        bool reminderOn = false, colourOn = false;
        int interval = 2, restTime = 5;
    };
    static ViewSettings ReadView();
    void ShowView(const ViewSettings &view);

    void CreateElements();
    // The window's rectangle at `dpi`: the background's size, centred on the work area of
    // `monitor` and kept inside it; at `fallback` when the monitor cannot be read.
    static RECT PlaceOn(HMONITOR monitor, UINT dpi, POINT fallback);
    void PlaceElements();
    void ReadReminderValues();
    void OpenSettingsWindow();
    void CloseSettingsWindow();

    // Elements, in the order they join the host (its hit-test and paint order).
    CSomButton3 m_btnMin, m_btnClose;
    CSomButton3 m_btnColorOn, m_btnColorOff, m_btnReminderOn, m_btnReminderOff;
    CSomButton3 m_btnMore;
    CSomImageWnd m_imgReminderLabelOn, m_imgReminderLabelOff;
    CSomImageWnd m_imgColorLabelOn, m_imgColorLabelOff;
    CSomImageWnd m_imgWindowOpen, m_imgWindowClosed;
    CSomImageWnd m_imgMonitorGreen, m_imgMonitorWhite;
    CSomImageWnd m_imgLogo, m_imgClock;
    CSomTextWnd m_txtSettings, m_txtDescription, m_txtSummary;

    bool m_bLayoutReady = false;  // until every element exists, WM_SIZE places none
    bool m_bStartupFinished = false;
    int m_nInterval = 2;
    int m_nRestTime = 5;
    CSettingDlg *m_pSettingDlg = nullptr;
    PFN_PROCESS_STATS m_pfnProcessStats = nullptr;  // loaded once, never released
    // Read before the window was made, for the pictures decoded ahead; its creation shows it.
    ViewSettings m_startView;
    bool m_bStartViewRead = false;
    CSomPicturePrefetch m_prefetch;
    UINT m_uPrefetchDpi = 0;
};
