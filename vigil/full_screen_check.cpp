#include "vigil/full_screen_check.h"

#include <windows.h>

bool IsFullScreenAppInFront()
{
    const int cx = GetSystemMetrics(SM_CXSCREEN);
    const int cy = GetSystemMetrics(SM_CYSCREEN);
    // One pixel in from the left and top edges, but the very last column and row.
    const POINT corners[] = {{1, 1}, {1, cy - 1}, {cx - 1, 1}, {cx - 1, cy - 1}};
    HWND under[4];
    for (int i = 0; i < 4; ++i)
        under[i] = WindowFromPoint(corners[i]);
    for (int i = 1; i < 4; ++i) {
        if (under[i] != under[0])
            return false;
    }
    return under[0] != GetDesktopWindow();
}
