/*
 * Activates a window while briefly sharing input state with the foreground thread.
 */
#include "framework/foreground.h"

bool TakeForeground(HWND window)
{
    const DWORD self = GetCurrentThreadId();
    HWND foreground = GetForegroundWindow();
    const DWORD other = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    // No join when this thread already owns the foreground window: a thread cannot attach to
    // itself.
    const bool joined = other && other != self && AttachThreadInput(self, other, TRUE);
    BringWindowToTop(window);
    SetForegroundWindow(window);
    SetFocus(window);
    if (joined)
        AttachThreadInput(self, other, FALSE);
    return GetForegroundWindow() == window;
}
