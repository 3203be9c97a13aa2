#pragma once
// CSettingDlg: the small pop-up in which the user edits the rest reminder's interval (hours)
// and rest time (minutes). It opens at m_ptPos, owned by the window that opens it, saves
// both values to the settings file on "确定", tells the eye-care program's main window, and
// closes itself as soon as it loses activation. Both programs show it; they differ only in
// the description handed to the constructor (their images, and whom they tell).
#include "framework/message_map.h"
#include "framework/window_impl.h"
#include "settings/my_edit.h"
#include "som/image_wnd.h"
#include "som/text_wnd.h"
#include "som/wnd_manager.h"

class CSomBitmap;

// What one program's copy of the window shows and whom it tells about saved values. The
// images belong to the program's image table.
struct SettingDlgProgram {
    enum Listener {
        // The daemon: the eye-care program's main window, found by its class name, if it runs.
        NOTIFY_MAIN_WINDOW_BY_CLASS,
        // The eye-care program: the window that owns the settings window.
        NOTIFY_OWNER,
    };
    CSomBitmap *pBackground;  // 140 x 70; also the window's size
    CSomBitmap *pTick;        // 12 x 12, beside "确定"
    CSomBitmap *pCross;       // 12 x 12, beside "取消"
    Listener listener;
};

using CSettingDlgTraits =
    CWinTraits<WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU, WS_EX_TOOLWINDOW>;

class CSettingDlg : public CWindowImpl<CSettingDlg, CWindow, CSettingDlgTraits>,
                    public CSomWndManager {
public:
    enum { ID_OK = 1005, ID_CANCEL = 1006 };

    DECLARE_WND_CLASS(L"OrvaneViridelSetting")

    // pbOpen: the owner's flag that a settings window is open, cleared on WM_CLOSE; the
    // daemon passes it, the eye-care program has none.
    explicit CSettingDlg(const SettingDlgProgram &program, bool *pbOpen = nullptr);

    BEGIN_MSG_MAP(CSettingDlg)
        CHAIN_MSG_MAP(CSomWndManager)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_ACTIVATE, OnActivate)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        COMMAND_HANDLER(ID_OK, 0, OnOk)
        COMMAND_HANDLER(ID_CANCEL, 0, OnCancel)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    BOOL DrawBackground(HDC hdc, const RECT *area) override;

    bool m_bCreated = false;
    POINT m_ptPos = {0, 0};  // screen position of the top-left corner; set before Create
    CMyEdit m_editInterval;
    CMyEdit m_editRestTime;
    CSomTextWnd m_txtIntervalLabel;
    CSomTextWnd m_txtRestTimeLabel;
    CSomTextWnd m_txtHours;
    CSomTextWnd m_txtMinutes;
    CSomImageWnd m_imgOk;
    CSomImageWnd m_imgCancel;
    CSomTextWnd m_txtOk;
    CSomTextWnd m_txtCancel;
    bool *m_pbOpen;

private:
    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled);
    LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled);
    LRESULT OnActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled);
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled);
    LRESULT OnOk(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL &bHandled);
    LRESULT OnCancel(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL &bHandled);

    void CreateEdit(CMyEdit &edit, UINT limit);
    void PlaceChildren();
    void SaveAndClose();
    void NotifyListener();

    SettingDlgProgram m_program;
};
