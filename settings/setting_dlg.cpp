#include "settings/setting_dlg.h"

#include "settings/settings_changed.h"
#include "settings/settings_store.h"
#include "som/bitmap.h"
#include "som/fonts.h"
#include "som/window_shape.h"

#include <cwchar>
#include <string>

namespace {

const DWORD EDIT_STYLE = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
const UINT INTERVAL_LIMIT = 1;   // 1 to 9 hours
const UINT REST_TIME_LIMIT = 2;  // 1 to 99 minutes
const COLORREF LINK_TEXT_COLOR = 0x0C2730;

// The whole text: a value from the file may be longer than the field lets the user type.
std::wstring TextOf(HWND hWnd)
{
    std::wstring text(::GetWindowTextLengthW(hWnd) + 1, L'\0');
    text.resize(::GetWindowTextW(hWnd, &text[0], static_cast<int>(text.size())));
    return text;
}

void SelectAllAndShowCaret(CWindow &edit)
{
    edit.SendMessage(EM_SETSEL, 0, -1);
    edit.SendMessage(EM_SCROLLCARET);
}

}  // namespace

CSettingDlg::CSettingDlg(const SettingDlgProgram &program, bool *pbOpen)
    : m_pbOpen(pbOpen), m_program(program)
{
}

LRESULT CSettingDlg::OnCreate(UINT, WPARAM, LPARAM, BOOL &)
{
    // Creation order is also hit-testing and painting order.
    CSomWnd *elements[] = {
        &m_txtIntervalLabel, &m_txtHours, &m_txtRestTimeLabel, &m_txtMinutes, &m_imgOk,
        &m_imgCancel,        &m_txtOk,    &m_txtCancel};
    for (CSomWnd *element : elements)
        element->Create(this, SOMWS_VISIBLE | SOMWS_AUTOSIZE, 0);

    m_txtIntervalLabel.SetText(L"间隔时间：");
    m_txtHours.SetText(L"小时");
    m_txtRestTimeLabel.SetText(L"休息时间：");
    m_txtMinutes.SetText(L"分钟");
    m_imgOk.SetImage(m_program.pTick);
    m_imgCancel.SetImage(m_program.pCross);

    // Both captions are links, drawn in the link colours; the colour is for anything else.
    wchar_t markup[64];
    m_txtOk.SetColor(LINK_TEXT_COLOR);
    swprintf(markup, 64, L"{&#a=button:%d}确定", ID_OK);
    m_txtOk.SetText(markup);
    m_txtCancel.SetColor(LINK_TEXT_COLOR);
    swprintf(markup, 64, L"{&#a=button:%d}取消", ID_CANCEL);
    m_txtCancel.SetText(markup);

    CreateEdit(m_editInterval, INTERVAL_LIMIT);
    CreateEdit(m_editRestTime, REST_TIME_LIMIT);

    std::wstring interval, restTime;
    ReadSetting(L"interval", interval);
    ReadSetting(L"resttime", restTime);
    m_editInterval.SetWindowText(interval.empty() ? L"2" : interval.c_str());
    m_editRestTime.SetWindowText(restTime.empty() ? L"5" : restTime.c_str());

    m_bCreated = true;
    // The window takes the background's size; the move brings the WM_SIZE that shapes it
    // and places the children.
    CSomBitmap &background = *m_program.pBackground;
    background.EnsureLoaded();
    MoveWindow(m_ptPos.x, m_ptPos.y, background.FrameWidth(), background.Height(), TRUE);
    ShowWindow(SW_SHOW);
    return 1;
}

void CSettingDlg::CreateEdit(CMyEdit &edit, UINT limit)
{
    RECT empty = {0, 0, 0, 0};
    edit.Create(m_hWnd, &empty, nullptr, EDIT_STYLE);
    // Added after creation: the field keeps the style bits it was made with otherwise.
    edit.ModifyStyle(0, ES_NUMBER);
    edit.SendMessage(EM_LIMITTEXT, limit);
    edit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(SomFonts[SOMFONT_11]), TRUE);
}

LRESULT CSettingDlg::OnSize(UINT, WPARAM wParam, LPARAM lParam, BOOL &)
{
    // Rounded, with one pixel toggled just inside each corner, matching the corners drawn
    // in the background picture.
    if (wParam != SIZE_MINIMIZED)
        SetRoundedWindowShape(m_hWnd, LOWORD(lParam), HIWORD(lParam), RGN_XOR);
    if (m_bCreated)
        PlaceChildren();
    return 1;
}

void CSettingDlg::PlaceChildren()
{
    m_editInterval.MoveWindow(71, 13, 25, 13, TRUE);
    m_editRestTime.MoveWindow(71, 33, 25, 13, TRUE);
    const struct {
        CSomWnd *element;
        int x, y;
    } places[] = {
        {&m_txtIntervalLabel, 13, 13},
        {&m_txtRestTimeLabel, 13, 33},
        {&m_txtHours, 105, 13},
        {&m_txtMinutes, 105, 33},
        {&m_imgCancel, 90, 52},
        {&m_imgOk, 48, 52},
        {&m_txtOk, 63, 50},
        {&m_txtCancel, 106, 50},
    };
    for (const auto &place : places)
        SetWndPos(place.element, place.x, place.y);
}

LRESULT CSettingDlg::OnActivate(UINT, WPARAM wParam, LPARAM, BOOL &)
{
    switch (LOWORD(wParam)) {
    case WA_INACTIVE:
        // Clicking anywhere else discards the edits.
        PostMessage(WM_CLOSE);
        break;
    case WA_ACTIVE:
        m_editInterval.SetFocus();
        SelectAllAndShowCaret(m_editInterval);
        SelectAllAndShowCaret(m_editRestTime);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CSettingDlg::OnClose(UINT, WPARAM, LPARAM, BOOL &)
{
    if (m_pbOpen)
        *m_pbOpen = false;
    ShowWindow(SW_HIDE);
    DestroyWindow();
    return 1;
}

LRESULT CSettingDlg::OnOk(WORD, WORD, HWND, BOOL &)
{
    SaveAndClose();
    return 1;
}

LRESULT CSettingDlg::OnCancel(WORD, WORD, HWND, BOOL &)
{
    PostMessage(WM_CLOSE);
    return 1;
}

void CSettingDlg::SaveAndClose()
{
    const std::wstring interval = TextOf(m_editInterval);
    const std::wstring restTime = TextOf(m_editRestTime);
    const long hours = wcstol(interval.c_str(), nullptr, 10);
    const long minutes = wcstol(restTime.c_str(), nullptr, 10);
    if (!interval.empty() && !restTime.empty() && hours != 0 && minutes != 0) {
        // Saved as typed, leading zeros included; every reader parses the number itself.
        WriteSetting(L"interval", interval.c_str());
        WriteSetting(L"resttime", restTime.c_str());
        NotifyListener();
    }
    PostMessage(WM_CLOSE);
}

void CSettingDlg::NotifyListener()
{
    HWND listener = m_program.listener == SettingDlgProgram::NOTIFY_OWNER
                        ? GetParent()
                        : ::FindWindowW(L"OrvaneViridel", nullptr);
    if (listener)
        ::PostMessageW(listener, WM_SETTINGS_CHANGED, 0, 0);
}

BOOL CSettingDlg::DrawBackground(HDC hdc, const RECT *)
{
    // The whole picture at the origin; the clip region keeps it to the area being painted.
    CSomBitmap &background = *m_program.pBackground;
    if (!background.FrameWidth())
        return FALSE;
    background.DrawFrame(hdc, 0, 0, 0);
    return TRUE;
}
