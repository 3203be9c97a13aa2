#pragma once
// CWebAddressDlg: where the program may not open a web page itself, it shows the page's
// address for the user to open in a browser: a line of explanation, the address in a
// read-only edit box, selected and focused (Ctrl+C copies it, and it can be selected by
// hand), a button that copies it whole, and one that closes the box. DoModal returns once
// the user has closed it.
#include "framework/indirect_dialog_impl.h"
#include "framework/message_map.h"

#include <string>

class CWebAddressDlg : public CIndirectDialogImpl<CWebAddressDlg> {
public:
    enum { ID_EXPLANATION = 100, ID_ADDRESS = 101, ID_COPY = 102 };

    explicit CWebAddressDlg(const wchar_t *url) : m_strUrl(url) {}

    BEGIN_MSG_MAP(CWebAddressDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_ID_HANDLER(ID_COPY, OnCopy)
        COMMAND_ID_HANDLER(IDOK, OnClose)
        COMMAND_ID_HANDLER(IDCANCEL, OnClose)
    END_MSG_MAP()

    void DoInitTemplate();

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL &);
    LRESULT OnCopy(WORD, WORD, HWND, BOOL &);
    LRESULT OnClose(WORD, WORD, HWND, BOOL &);

    // A control of the dialog at a place given in dialog units, in the dialog's font.
    HWND AddControl(const wchar_t *windowClass, const wchar_t *text, DWORD style, int id,
                    RECT place);

    std::wstring m_strUrl;
};
