#pragma once
// Message maps. A window class lists its handlers between BEGIN_MSG_MAP and END_MSG_MAP; the
// macros expand to its ProcessWindowMessage, which answers whether the message was handled
// and, separately, its result. Entries are tried in the order written. Each entry sets
// bHandled to TRUE before it calls its handler; a handler that clears bHandled lets the
// search go on with the next entry, and a message that no entry keeps goes to the window's
// default processing (the default or superclassed procedure, or the dialog manager).
#include <windows.h>

// What every window and dialog object offers its window procedure.
class CMessageMap {
public:
    virtual ~CMessageMap() = default;
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                      LRESULT &lResult) = 0;
};

// Opens the map of theClass.
#define BEGIN_MSG_MAP(theClass)                                                                    \
public:                                                                                            \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,                  \
                              LRESULT &lResult)                                                    \
    {                                                                                              \
        BOOL bHandled = TRUE;                                                                      \
        (void)hWnd;                                                                                \
        (void)bHandled;

// LRESULT OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
#define MESSAGE_HANDLER(msg, func)                                                                 \
    if (uMsg == (msg)) {                                                                           \
        bHandled = TRUE;                                                                           \
        lResult = func(uMsg, wParam, lParam, bHandled);                                            \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

// LRESULT OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled), for
// msgFirst <= uMsg <= msgLast
#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)                                             \
    if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {                                                 \
        bHandled = TRUE;                                                                           \
        lResult = func(uMsg, wParam, lParam, bHandled);                                            \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

// The WM_COMMAND entries hand the handler the notification code (HIWORD of wParam), the id
// (LOWORD) and lParam, which for a command from a Som element is the element, not a window.
#define ORVANE_COMMAND_ENTRY_(test, func)                                                          \
    if (uMsg == WM_COMMAND && (test)) {                                                            \
        bHandled = TRUE;                                                                           \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);  \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

// LRESULT OnCommand(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL &bHandled), for this id
// with any code
#define COMMAND_ID_HANDLER(id, func) ORVANE_COMMAND_ENTRY_(LOWORD(wParam) == (id), func)

// LRESULT OnCommand(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL &bHandled), for this id
// with this notification code
#define COMMAND_HANDLER(id, code, func)                                                            \
    ORVANE_COMMAND_ENTRY_(LOWORD(wParam) == (id) && HIWORD(wParam) == (code), func)

// LRESULT OnCommand(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL &bHandled), for
// idFirst <= id <= idLast with this notification code
#define COMMAND_RANGE_CODE_HANDLER(idFirst, idLast, code, func)                                    \
    ORVANE_COMMAND_ENTRY_(LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast) &&             \
                              HIWORD(wParam) == (code),                                            \
                          func)

// Hands the message to theChainClass's map (a base such as the Som host, whose
// ProcessWindowMessage has the same arguments); the search ends if that map handled it.
#define CHAIN_MSG_MAP(theChainClass)                                                               \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult))                  \
        return TRUE;

// Sends a notification from a child control back to that control as OCM__BASE + the
// message. Messages that name no child of this window go on down the map.
#define REFLECT_NOTIFICATIONS()                                                                    \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = this->ReflectNotifications(uMsg, wParam, lParam, bHandled);                      \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

// In a control's map: a reflected message that no entry above took gets the default
// window procedure's answer to the original message, as if it had never been reflected.
#define DEFAULT_REFLECTION_HANDLER()                                                               \
    if (this->DefaultReflectionHandler(hWnd, uMsg, wParam, lParam, lResult))                       \
        return TRUE;

// Closes the map: nothing kept the message.
#define END_MSG_MAP()                                                                              \
    return FALSE;                                                                                  \
    }
