#include "framework/notify_reflection.h"

namespace {

bool IsReflected(UINT uMsg)
{
    switch (uMsg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_PARENTNOTIFY:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return true;
    default:
        return false;
    }
}

// The child a reflected message comes from, or null when it names none.
HWND NotifyingChild(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_NOTIFY:
        return lParam ? reinterpret_cast<const NMHDR *>(lParam)->hwndFrom : nullptr;
    case WM_PARENTNOTIFY:
        // Mouse and pointer events carry a point, not a window.
        if (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY)
            return reinterpret_cast<HWND>(lParam);
        return nullptr;
    default:
        return reinterpret_cast<HWND>(lParam);
    }
}

}  // namespace

LRESULT ReflectNotification(HWND hWndParent, UINT uMsg, WPARAM wParam, LPARAM lParam,
                            BOOL &bHandled)
{
    HWND child = IsReflected(uMsg) ? NotifyingChild(uMsg, wParam, lParam) : nullptr;
    // lParam of WM_COMMAND is not always a window: Som elements put themselves there, and
    // a pointer must never be taken for a window handle.
    if (!child || !::IsChild(hWndParent, child)) {
        bHandled = FALSE;
        return 1;
    }
    return ::SendMessageW(child, OCM__BASE + uMsg, wParam, lParam);
}

BOOL DefaultReflectionHandler(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT &lResult)
{
    if (uMsg < OCM__BASE || !IsReflected(uMsg - OCM__BASE))
        return FALSE;
    lResult = ::DefWindowProcW(hWnd, uMsg - OCM__BASE, wParam, lParam);
    return TRUE;
}
