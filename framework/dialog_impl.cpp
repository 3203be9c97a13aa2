/*
 * Chooses how a handled message's result reaches the system: as the return value itself, or stored
 * in the window.
 */
#include "framework/dialog_impl.h"

INT_PTR DialogProcAnswer(HWND hWnd, UINT uMsg, LRESULT lResult)
{
    switch (uMsg) {
    case WM_INITDIALOG:  // TRUE: the system gives the focus to the control in wParam
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // A null brush from a WM_CTLCOLOR handler therefore means default handling.
        return static_cast<INT_PTR>(lResult);
    default:
        ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, lResult);
        return TRUE;
    }
}
