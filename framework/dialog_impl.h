#pragma once
// CDialogImpl: a dialog whose messages go to the message map of a C++ object, attached at
// the first message the dialog procedure receives and detached after WM_NCDESTROY. A
// message the map does not keep is left to the dialog manager (the procedure answers
// FALSE); for one it keeps, the result goes back through DWLP_MSGRESULT, except for the
// messages whose answer is the procedure's own return value. The dialogs run from
// in-memory templates (CIndirectDialogImpl); none is loaded from a resource. The object
// pointer lives in DWLP_USER, which is therefore the framework's.
#include "framework/window_impl_root.h"
#include "framework/wnd_creation.h"

// What the dialog procedure returns for a message the map handled with lResult.
INT_PTR DialogProcAnswer(HWND hWnd, UINT uMsg, LRESULT lResult);

template <class T, class TBase = CWindow> class CDialogImpl : public CWindowImplRoot<TBase> {
public:
    using CWindowImplRoot<TBase>::m_hWnd;

    // Ends the modal run once the current handler returns; DoModal returns nRetCode.
    BOOL EndDialog(INT_PTR nRetCode) { return ::EndDialog(m_hWnd, nRetCode); }

    // The procedure every dialog of T starts with: it attaches the waiting object at the
    // first message and hands the dialog over to DialogProc.
    static INT_PTR CALLBACK StartDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto *pThis = static_cast<CDialogImpl *>(CWndCreation::Take());
        if (!pThis)
            return FALSE;
        pThis->m_hWnd = hWnd;
        ::SetWindowLongPtrW(hWnd, DWLP_USER, reinterpret_cast<LONG_PTR>(pThis));
        ::SetWindowLongPtrW(hWnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(DialogProc));
        return DialogProc(hWnd, uMsg, wParam, lParam);
    }

    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto *pThis = reinterpret_cast<CDialogImpl *>(::GetWindowLongPtrW(hWnd, DWLP_USER));
        LRESULT lResult = 0;
        const MSG *previous = nullptr;
        BOOL handled = pThis->DispatchToMap(hWnd, uMsg, wParam, lParam, lResult, previous);
        INT_PTR answer = handled ? DialogProcAnswer(hWnd, uMsg, lResult) : FALSE;
        if (uMsg == WM_NCDESTROY)
            pThis->m_bDestroyed = true;
        pThis->FinishIfDestroyed(previous);
        return answer;
    }
};
