#pragma once
// CWindowImplRoot: what window and dialog objects share. It keeps the message being
// dispatched (saved and restored around nested dispatch, when a handler sends a message to
// its own window) and whether the window has had its last message, and it offers
// notification reflection to the message map.
#include "framework/message_done_sink.h"
#include "framework/message_map.h"
#include "framework/notify_reflection.h"
#include "framework/window.h"

template <class TBase = CWindow> class CWindowImplRoot : public TBase, public CMessageMap {
public:
    using TBase::m_hWnd;

    CWindowImplRoot() = default;
    CWindowImplRoot(const CWindowImplRoot &) = delete;
    CWindowImplRoot &operator=(const CWindowImplRoot &) = delete;

    // The message being handled, or null outside dispatch.
    const MSG *GetCurrentMessage() const { return m_pCurrentMsg; }

    LRESULT ReflectNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
    {
        return ReflectNotification(m_hWnd, uMsg, wParam, lParam, bHandled);
    }
    static BOOL DefaultReflectionHandler(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                         LRESULT &lResult)
    {
        return ::DefaultReflectionHandler(hWnd, uMsg, wParam, lParam, lResult);
    }

protected:
    // Runs once, after the window's last message (WM_NCDESTROY) has been handled and every
    // message around it has unwound; m_hWnd is already null. The object may delete itself.
    virtual void OnFinalMessage(HWND hWnd) {}

    // Dispatches one message to the map, keeping the current message for nested calls. The
    // outermost message's end is told to a base that asks for it (IMessageDoneSink).
    BOOL DispatchToMap(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT &lResult,
                       const MSG *&previous)
    {
        MSG msg = {hWnd, uMsg, wParam, lParam, 0, {0, 0}};
        previous = m_pCurrentMsg;
        m_pCurrentMsg = &msg;
        BOOL handled = this->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult);
        m_pCurrentMsg = previous;
        if (!previous) {
            if (auto *sink = dynamic_cast<IMessageDoneSink *>(this))
                sink->OnMessageDone(hWnd, uMsg);
        }
        return handled;
    }

    // After a dispatch: runs the final-message hook if the window is gone and this was the
    // outermost message. Nothing of the object may be touched after a TRUE result.
    bool FinishIfDestroyed(const MSG *previous)
    {
        if (!m_bDestroyed || previous)
            return false;
        HWND hWnd = m_hWnd;
        m_hWnd = nullptr;
        m_bDestroyed = false;
        OnFinalMessage(hWnd);
        return true;
    }

    const MSG *m_pCurrentMsg = nullptr;
    bool m_bDestroyed = false;
};
