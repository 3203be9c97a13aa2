#pragma once
// CWindowImpl: a window whose messages go to the message map of a C++ object. The object is
// attached at the window's very first message and detached after its last; the window
// class comes from the object's class (DECLARE_WND_CLASS and friends) and the default
// styles from its traits. The object pointer lives in the window's GWLP_USERDATA, which is
// therefore the framework's and no window's own.
#include "framework/module_instance.h"
#include "framework/window_impl_root.h"
#include "framework/wnd_class_info.h"
#include "framework/wnd_creation.h"

// The styles a window is created with when its creator passes 0.
template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0> class CWinTraits {
public:
    static DWORD GetWndStyle(DWORD dwStyle) { return dwStyle ? dwStyle : t_dwStyle; }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return dwExStyle ? dwExStyle : t_dwExStyle; }
};

using CControlWinTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0>;

template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImplBaseT : public CWindowImplRoot<TBase> {
public:
    using CWindowImplRoot<TBase>::m_hWnd;

    static DWORD GetWndStyle(DWORD dwStyle) { return TWinTraits::GetWndStyle(dwStyle); }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return TWinTraits::GetWndExStyle(dwExStyle); }

    // Default processing of a message: the default or the superclassed procedure.
    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        return ::CallWindowProcW(m_pfnSuperWindowProc, m_hWnd, uMsg, wParam, lParam);
    }
    // Default processing of the message being handled.
    LRESULT DefWindowProc()
    {
        const MSG *msg = this->m_pCurrentMsg;
        return msg ? DefWindowProc(msg->message, msg->wParam, msg->lParam) : 0;
    }

    // The class procedure of every window of ours: it sees only the first message, attaches
    // the waiting object and hands the window over to WindowProc.
    static LRESULT CALLBACK StartWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto *pThis = static_cast<CWindowImplBaseT *>(CWndCreation::Take());
        if (!pThis)
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        pThis->m_hWnd = hWnd;
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pThis));
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
        return WindowProc(hWnd, uMsg, wParam, lParam);
    }

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto *pThis =
            reinterpret_cast<CWindowImplBaseT *>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        LRESULT lResult = 0;
        const MSG *previous = nullptr;
        BOOL handled = pThis->DispatchToMap(hWnd, uMsg, wParam, lParam, lResult, previous);
        if (!handled)
            lResult = pThis->DefWindowProc(uMsg, wParam, lParam);
        // The last message, handled by the map or not; the final hook waits until every
        // message around it has returned.
        if (uMsg == WM_NCDESTROY)
            pThis->m_bDestroyed = true;
        pThis->FinishIfDestroyed(previous);
        return lResult;
    }

protected:
    HWND CreateImpl(ATOM atom, HWND hWndParent, const RECT *rect, LPCWSTR szWindowName,
                    DWORD dwStyle, DWORD dwExStyle, UINT_PTR menuOrId, LPVOID lpCreateParam)
    {
        if (m_hWnd || !atom)
            return nullptr;
        int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
        if (rect) {
            x = rect->left;
            y = rect->top;
            cx = rect->right - rect->left;
            cy = rect->bottom - rect->top;
        }
        CWndCreation::Begin(this);
        HWND hWnd = ::CreateWindowExW(dwExStyle, MAKEINTATOM(atom), szWindowName, dwStyle, x, y, cx,
                                      cy, hWndParent, reinterpret_cast<HMENU>(menuOrId),
                                      ModuleInstance(), lpCreateParam);
        CWndCreation::End(this);
        return hWnd;
    }

    WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;
};

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits> {
public:
    // A class without its own declaration gets a made-up name and the common defaults.
    DECLARE_WND_CLASS(nullptr)

    // Registers T's window class on first use and creates the window. No rect: the
    // default position and size; style and exStyle 0: the traits' styles. Null when the
    // window could not be made (or this object already has one).
    HWND Create(HWND hWndParent, const RECT *rect = nullptr, LPCWSTR szWindowName = nullptr,
                DWORD dwStyle = 0, DWORD dwExStyle = 0, UINT_PTR menuOrId = 0,
                LPVOID lpCreateParam = nullptr)
    {
        ATOM atom = T::GetWndClassInfo().Register(T::StartWindowProc, &this->m_pfnSuperWindowProc);
        return this->CreateImpl(atom, hWndParent, rect, szWindowName, T::GetWndStyle(dwStyle),
                                T::GetWndExStyle(dwExStyle), menuOrId, lpCreateParam);
    }
};
