#include "vigil/full_screen_check.h"

#include "vigil/monitor_list.h"

#include <windows.h>

namespace {

// One and the same window, other than the desktop, under the four test points of one
// monitor: one pixel in from its left and top edges, and its very last column and row.
bool FillsMonitor(const RECT &rc)
{
    const POINT corners[] = {{rc.left + 1, rc.top + 1},
                             {rc.left + 1, rc.bottom - 1},
                             {rc.right - 1, rc.top + 1},
                             {rc.right - 1, rc.bottom - 1}};
    HWND under[4];
    for (int i = 0; i < 4; ++i)
        under[i] = WindowFromPoint(corners[i]);
    for (int i = 1; i < 4; ++i) {
        if (under[i] != under[0])
            return false;
    }
    return under[0] != GetDesktopWindow();
}

}  // namespace

bool IsFullScreenAppInFront()
{
    // A film full screen on any monitor counts, not only on the primary.
    for (const CMonitorArea &m : GetMonitorList()) {
        if (FillsMonitor(m.rcMonitor))
            return true;
    }
    return false;
}
