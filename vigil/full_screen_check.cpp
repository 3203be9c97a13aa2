#include "vigil/full_screen_check.h"

#include "vigil/monitor_list.h"

#include <windows.h>

#include <cwchar>

namespace {

// The window under all four test points of one monitor (one pixel in from its left and top
// edges, and its very last column and row), or null when they differ.
HWND WindowOverTestPoints(const RECT &rc)
{
    const POINT corners[] = {{rc.left + 1, rc.top + 1},
                             {rc.left + 1, rc.bottom - 1},
                             {rc.right - 1, rc.top + 1},
                             {rc.right - 1, rc.bottom - 1}};
    HWND under = WindowFromPoint(corners[0]);
    for (int i = 1; i < 4; ++i) {
        if (WindowFromPoint(corners[i]) != under)
            return nullptr;
    }
    return under;
}

bool HasClass(HWND hWnd, const wchar_t *name)
{
    wchar_t className[32] = {};
    return GetClassNameW(hWnd, className, 32) && wcscmp(className, name) == 0;
}

// What the user sees where no program is. A point there lands on a child window (the shell's
// icon view), so the test is made on its top-level window. The shell may move the icon view
// into another window of its thread ("WorkerW", with the wallpaper), so every window of the
// shell window's thread is desktop, the shell window among them.
bool IsDesktop(HWND root)
{
    if (root == GetDesktopWindow())
        return true;
    if (HWND shell = GetShellWindow()) {
        const DWORD shellThread = GetWindowThreadProcessId(shell, nullptr);
        if (shellThread && GetWindowThreadProcessId(root, nullptr) == shellThread)
            return true;
    }
    return HasClass(root, L"Shell_TrayWnd") || HasClass(root, L"Shell_SecondaryTrayWnd");
}

// The program the user is in shows it: it (or its root owner) is the foreground window, or
// it belongs to the foreground window's process. A slide show on a projector stays what the
// audience looks at while the presenter works in the presenter view on the primary.
bool BelongsToTheProgramInFront(HWND under, HWND root)
{
    const HWND front = GetForegroundWindow();
    if (!front)
        return false;
    if (root == front || GetAncestor(under, GA_ROOTOWNER) == front)
        return true;
    DWORD frontProcess = 0, process = 0;
    GetWindowThreadProcessId(front, &frontProcess);
    GetWindowThreadProcessId(root, &process);
    return frontProcess != 0 && process == frontProcess;
}

// A program full screen on a monitor other than the primary: the user looks at it, and it is
// not an ordinary window maximised there.
bool IsFullScreenProgram(HWND under, HWND root, const RECT &monitor)
{
    if (!BelongsToTheProgramInFront(under, root))
        return false;
    const LONG style = GetWindowLongW(root, GWL_STYLE);
    if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME))
        return false;
    RECT rc = {}, covered = {};
    return GetWindowRect(root, &rc) && IntersectRect(&covered, &rc, &monitor) &&
           EqualRect(&covered, &monitor);
}

}  // namespace

bool IsFullScreenAppInFront()
{
    for (const CMonitorArea &m : GetMonitorList()) {
        const HWND under = WindowOverTestPoints(m.rcMonitor);
        if (!under)
            continue;
        const HWND root = GetAncestor(under, GA_ROOT);
        if (IsDesktop(root ? root : under))
            continue;
        if (m.bPrimary || IsFullScreenProgram(under, root, m.rcMonitor))
            return true;
    }
    return false;
}
