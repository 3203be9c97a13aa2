#pragma once
// Notification reflection: a parent hands the notifications its child controls send it
// back to the sender, as OCM__BASE + the message, so that a control class can handle its
// own notifications in its own message map.
#include <windows.h>

#ifndef OCM__BASE
#define OCM__BASE (WM_USER + 0x1c00)
#endif
#ifndef OCM_COMMAND
#define OCM_COMMAND (OCM__BASE + WM_COMMAND)
#endif
#ifndef OCM_NOTIFY
#define OCM_NOTIFY (OCM__BASE + WM_NOTIFY)
#endif
#ifndef OCM_PARENTNOTIFY
#define OCM_PARENTNOTIFY (OCM__BASE + WM_PARENTNOTIFY)
#endif
#ifndef OCM_CTLCOLOREDIT
#define OCM_CTLCOLOREDIT (OCM__BASE + WM_CTLCOLOREDIT)
#endif
#ifndef OCM_CTLCOLORSTATIC
#define OCM_CTLCOLORSTATIC (OCM__BASE + WM_CTLCOLORSTATIC)
#endif

// Reflected are WM_COMMAND, WM_NOTIFY, WM_PARENTNOTIFY for a child's creation or
// destruction, and the WM_CTLCOLOR* family; the result is the child's answer. bHandled is
// cleared (result 1) for every other message and when the message names no child window of
// hWndParent: a WM_COMMAND from a menu, an accelerator or a Som element is the parent's own.
LRESULT ReflectNotification(HWND hWndParent, UINT uMsg, WPARAM wParam, LPARAM lParam,
                            BOOL &bHandled);

// For a message in the reflected range: lResult is the default window procedure's answer to
// the original message, and the result is TRUE. FALSE for every other message.
BOOL DefaultReflectionHandler(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT &lResult);
