#include "viridel/web_address_dlg.h"

namespace {

// In dialog units.
const short kDialogCx = 260;
const short kDialogCy = 78;

// The whole text on the clipboard, as Unicode text; false when the clipboard was busy.
bool CopyToClipboard(HWND owner, const std::wstring &text)
{
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return false;
    void *target = GlobalLock(memory);
    if (target) {
        CopyMemory(target, text.c_str(), bytes);
        GlobalUnlock(memory);
    }
    const bool open = target && OpenClipboard(owner);
    // The clipboard owns the memory once SetClipboardData has taken it.
    const bool copied = open && EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory);
    if (open)
        CloseClipboard();
    if (!copied)
        // cppcheck-suppress doubleFree ; SetClipboardData took the memory only when it succeeded
        GlobalFree(memory);
    return copied;
}

}  // namespace

void CWebAddressDlg::DoInitTemplate()
{
    // Shown over whatever is in front: the owner may be gone (the program ends after the
    // download page) or may be no window at all.
    m_Template.Create(L"OrvaneViridel", 0, 0, kDialogCx, kDialogCy,
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER |
                          DS_SETFOREGROUND,
                      0, L"MS Shell Dlg", 9);
}

HWND CWebAddressDlg::AddControl(const wchar_t *windowClass, const wchar_t *text, DWORD style,
                                int id, RECT place)
{
    ::MapDialogRect(m_hWnd, &place);
    HWND control = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, place.left,
                                   place.top, place.right - place.left, place.bottom - place.top,
                                   m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ModuleInstance(), nullptr);
    ::SendMessageW(control, WM_SETFONT, ::SendMessageW(m_hWnd, WM_GETFONT, 0, 0), FALSE);
    return control;
}

LRESULT CWebAddressDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL &)
{
    AddControl(L"STATIC", L"无法打开浏览器。请复制下面的网址，粘贴到浏览器的地址栏中打开：",
               SS_LEFT, ID_EXPLANATION, RECT{7, 7, kDialogCx - 7, 27});
    HWND address =
        AddControl(L"EDIT", m_strUrl.c_str(), WS_BORDER | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL,
                   ID_ADDRESS, RECT{7, 30, kDialogCx - 7, 44});
    AddControl(L"BUTTON", L"复制网址", WS_TABSTOP | BS_PUSHBUTTON, ID_COPY,
               RECT{kDialogCx - 7 - 50 - 4 - 50, 54, kDialogCx - 7 - 50 - 4, 68});
    AddControl(L"BUTTON", L"关闭", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK,
               RECT{kDialogCx - 7 - 50, 54, kDialogCx - 7, 68});
    // The address selected and focused: Ctrl+C copies it at once.
    ::SendMessageW(address, EM_SETSEL, 0, -1);
    ::SetFocus(address);
    return FALSE;  // the focus is set
}

LRESULT CWebAddressDlg::OnCopy(WORD, WORD, HWND, BOOL &)
{
    // The button says so, since nothing else shows that the copy happened.
    if (CopyToClipboard(m_hWnd, m_strUrl))
        ::SetDlgItemTextW(m_hWnd, ID_COPY, L"已复制");
    return 0;
}

LRESULT CWebAddressDlg::OnClose(WORD, WORD, HWND, BOOL &)
{
    EndDialog(IDOK);
    return 0;
}
