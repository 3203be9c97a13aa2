#pragma once
// CFullScreenDialog: the rest window. It covers the primary monitor with the grey copy of
// the desktop, shows a small panel in the middle that counts the rest time down as minutes
// and seconds, can fade in four eye-exercise pictures, and links to the settings window;
// every other monitor gets a cover window (CRestCoverWnd) showing its part of the copy. The
// covers follow the monitor list while the rest lasts, and go with the window.
// Without a snapshot (the capture failed) it keeps its template's size on the primary, shows
// no grey and covers nothing else, and counts down all the same.
// It closes when the rest time is over, when it loses activation to anything but its own
// covers (unless the settings window is open), on any change of its own log-on session (the
// screen was locked, for instance; another user's session is theirs) and on Escape. It
// takes the foreground and the keyboard when it appears, also from another program the user
// is typing in; until it has been active, losing activation ends nothing. The snapshot is
// not owned: the scheduler releases it after the run.
#include "framework/indirect_dialog_impl.h"
#include "framework/message_map.h"
#include "som/button.h"
#include "som/image_wnd.h"
#include "som/text_wnd.h"
#include "som/wnd_manager.h"
#include "vigil/monitor_list.h"

#include <memory>
#include <vector>

class CRestCoverWnd;
class CSettingDlg;
class CGreySnapshot;
class CSomBitmap;

// One exercise picture still to be faded in.
struct CExercisePicture {
    CSomBitmap *image;  // from the image table, for the window's DPI; not owned
    int x, y;           // client pixels
    BYTE fade;          // constant opacity of the next draw, out of 255
};

class CFullScreenDialog : public CIndirectDialogImpl<CFullScreenDialog>, public CSomWndManager {
public:
    enum {
        ID_START = 10024,
        ID_SETTINGS = 10026,
        ID_STOP = 10027,
        ID_COUNTDOWN_TIMER = 1001,
        ID_FADE_TIMER = 1002,
        ID_FOREGROUND_TIMER = 1003,
        ID_MONITOR_TIMER = 1004,
        MONITOR_POLL_MS = 500,  // a monitor plugged in is covered well within 2 s
        WM_TAKE_BACK_FOREGROUND = WM_APP + 1,
        FOREGROUND_TRIES = 20,  // one every FOREGROUND_RETRY_MS
        FOREGROUND_RETRY_MS = 100,
        PANEL_CX = 322,  // the panel picture, at 96 DPI as the two below
        PANEL_CY = 202,
        PICTURE_GAP = 45,
        PICTURE_Y = 50,
    };

    // An empty snapshot counts as none.
    CFullScreenDialog(CGreySnapshot *snapshot, int restMinutes);
    ~CFullScreenDialog();

    BEGIN_MSG_MAP(CFullScreenDialog)
        CHAIN_MSG_MAP(CSomWndManager)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_ACTIVATE, OnActivate)
        MESSAGE_HANDLER(WM_WTSSESSION_CHANGE, OnSessionChange)
        MESSAGE_HANDLER(WM_DISPLAYCHANGE, OnDisplayChange)
        MESSAGE_HANDLER(WM_DPICHANGED, OnDpiChanged)
        MESSAGE_HANDLER(WM_TAKE_BACK_FOREGROUND, OnTakeBackForeground)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        COMMAND_HANDLER(IDOK, 0, OnIgnoredCommand)
        COMMAND_RANGE_CODE_HANDLER(IDCANCEL, 11, 0, OnStandardCommand)
        COMMAND_HANDLER(ID_START, 0, OnStartExercise)
        COMMAND_HANDLER(ID_STOP, 0, OnStopExercise)
        COMMAND_HANDLER(ID_SETTINGS, 0, OnSettings)
    END_MSG_MAP()

    void DoInitTemplate();
    BOOL DrawBackground(HDC hdc, const RECT *area) override;

    // For a look from outside the window.
    POINT PanelOrigin() const { return m_ptPanel; }
    const CSomTextWnd &CountdownText() const { return m_txtCountdown; }
    const CSomButton3 &StartButton() const { return m_btnStart; }
    const CSomButton3 &StopButton() const { return m_btnStop; }
    const CSomTextWnd &SettingsLink() const { return m_txtSettings; }
    const std::vector<CExercisePicture> &PictureStack() const { return m_pictures; }
    bool IsSettingsOpen() const { return m_bSettingsOpen; }
    const CSettingDlg *SettingDlg() const { return m_pSettingDlg.get(); }
    // How far the snapshot's pictures lie from where they were taken.
    POINT SnapshotShift() const { return m_ptShift; }
    // The cover windows of the other monitors, in monitor-list order.
    std::vector<HWND> CoverWindows() const;

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnActivate(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnSessionChange(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnDisplayChange(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnDpiChanged(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnTakeBackForeground(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnIgnoredCommand(WORD, WORD, HWND, BOOL &) { return 0; }
    LRESULT OnStandardCommand(WORD, WORD id, HWND, BOOL &);
    LRESULT OnStartExercise(WORD, WORD, HWND, BOOL &);
    LRESULT OnStopExercise(WORD, WORD, HWND, BOOL &);
    LRESULT OnSettings(WORD, WORD, HWND, BOOL &);

    // The size of what the window covers: the primary monitor; nothing without a snapshot.
    SIZE PrimaryArea() const;
    void ComputePanelOrigin();
    // Places the window over the primary monitor and one cover over every other monitor of
    // the list, reusing the covers it has; without a snapshot there is nothing to cover and
    // the window keeps its own size.
    void CoverMonitors(const std::vector<CMonitorArea> &monitors);
    // Asks for the monitor list and covers it again when it has changed.
    void FollowMonitors();
    bool IsCover(HWND window) const;
    void DestroyCovers();
    void PlaceElements();
    // The four exercise pictures still to fade in, for the window's DPI, centred on the
    // primary monitor.
    void PlacePictures();
    void ShowCountdownView();
    void ShowExerciseView();
    void CountdownTick();
    void FadeTick();
    // One attempt to take the foreground and the keyboard; retried on a timer until the
    // window is active or the tries are used up.
    void ForegroundTick();
    // Closes an open settings window and releases its object.
    void CloseSettingDlg();
    // Every way out goes through here, so that an open settings window goes first.
    void End(INT_PTR result);

    CGreySnapshot *m_pSnapshot;            // null, never empty
    POINT m_ptShift = {0, 0};              // how far the monitors moved since the copy
    std::vector<CMonitorArea> m_monitors;  // as last covered
    std::vector<std::unique_ptr<CRestCoverWnd>> m_covers;
    POINT m_ptPanel = {-1, -1};
    int m_nSecondsLeft;
    bool m_bLayoutReady = false;
    bool m_bEnding = false;
    bool m_bSettingsOpen = false;  // cleared by the settings window when it closes
    bool m_bActivated = false;     // it has been the active window
    int m_nForegroundTries = 0;
    std::unique_ptr<CSettingDlg> m_pSettingDlg;
    std::vector<CExercisePicture> m_pictures;  // the back is the top of the stack

    CSomTextWnd m_txtSettings;
    CSomButton3 m_btnStop;
    CSomImageWnd m_imgExerciseOn;
    CSomImageWnd m_imgExerciseOff;
    CSomTextWnd m_txtTip;
    CSomImageWnd m_imgHeader;
    CSomButton3 m_btnStart;
    CSomTextWnd m_txtCaption;
    CSomTextWnd m_txtCountdown;
};
