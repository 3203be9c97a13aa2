#pragma once
// CPreFullScreenDialog: the small prompt that fades in at the bottom-right corner of the
// work area when a rest is due. It says how long the user has been working, counts ten
// seconds down and then lets the rest begin; the user may start it at once or skip it. It
// appears without taking the activation, so a typing user keeps the keyboard.
// DoModal returns 0 to start the rest now and 1 to skip it; RanOut then tells a countdown that
// ran out from the user's "立即休息" or Enter.
#include "framework/indirect_dialog_impl.h"
#include "framework/message_map.h"
#include "som/button.h"
#include "som/text_wnd.h"
#include "som/wnd_manager.h"

class CPreFullScreenDialog : public CIndirectDialogImpl<CPreFullScreenDialog>,
                             public CSomWndManager {
public:
    enum {
        ID_CLOSE = 10023,
        ID_REST_NOW = 10024,
        ID_NOT_NOW = 10025,
        ID_COUNTDOWN_TIMER = 1001,
        WM_GIVE_BACK_ACTIVATION = WM_APP + 1,
        GIVE_BACK_MS = 1000,  // after a drag, activation is given back for this long
        PROMPT_CX = 322,      // the size of the background picture at 96 DPI
        PROMPT_CY = 202,
    };

    explicit CPreFullScreenDialog(int hours) : m_nHours(hours) {}

    BEGIN_MSG_MAP(CPreFullScreenDialog)
        CHAIN_MSG_MAP(CSomWndManager)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_DPICHANGED, OnDpiChanged)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_MOUSEACTIVATE, OnMouseActivate)
        MESSAGE_HANDLER(WM_ACTIVATE, OnActivate)
        MESSAGE_HANDLER(WM_GIVE_BACK_ACTIVATION, OnGiveBackActivation)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        COMMAND_HANDLER(IDOK, 0, OnRestNow)
        COMMAND_HANDLER(ID_REST_NOW, 0, OnRestNow)
        COMMAND_HANDLER(ID_CLOSE, 0, OnSkip)
        COMMAND_HANDLER(ID_NOT_NOW, 0, OnSkip)
        COMMAND_RANGE_CODE_HANDLER(IDCANCEL, 11, 0, OnSkip)
    END_MSG_MAP()

    void DoInitTemplate();
    BOOL DrawBackground(HDC hdc, const RECT *area) override;

    // What the countdown element shows, for a look from outside the window.
    const CSomTextWnd &CountdownText() const { return m_txtCountdown; }
    const CSomButton4 &RestNowButton() const { return m_btnRestNow; }
    const CSomButton3 &CloseButton() const { return m_btnClose; }
    const CSomTextWnd &NotNowLink() const { return m_txtNotNow; }
    const CSomTextWnd &FirstLine() const { return m_txtLine1; }
    // The countdown ended it, not the user.
    bool RanOut() const { return m_bRanOut; }

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnDpiChanged(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL &);
    // A click works without taking the activation from the program the user types in.
    LRESULT OnMouseActivate(UINT, WPARAM, LPARAM, BOOL &) { return MA_NOACTIVATE; }
    LRESULT OnActivate(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnGiveBackActivation(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnRestNow(WORD, WORD, HWND, BOOL &);
    LRESULT OnSkip(WORD, WORD, HWND, BOOL &);

    void ShowSecondsLeft();
    void PlaceElements();
    // Flush with the work area's bottom-right corner, in the picture's size at the DPI.
    void PlaceAtWorkAreaCorner();

    int m_nHours;
    int m_nSecondsLeft = 10;
    HWND m_hWndUser = nullptr;  // the window the user was in (when it appeared, or pressed)
    bool m_bMoving = false;     // inside the move loop of a drag
    DWORD m_dwGiveBackUntil = 0;
    bool m_bLayoutReady = false;
    bool m_bRanOut = false;
    CSomButton3 m_btnClose;
    CSomButton4 m_btnRestNow;
    CSomTextWnd m_txtLine1, m_txtLine2, m_txtLine3, m_txtCountdown, m_txtNotNow;
};
