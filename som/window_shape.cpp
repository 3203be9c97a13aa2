#include "som/window_shape.h"

void SetRoundedWindowShape(HWND window, int cx, int cy, int innerCorner)
{
    HRGN shape = CreateRoundRectRgn(0, 0, cx + 1, cy + 1, 7, 7);
    const POINT corners[] = {{1, 1}, {cx - 2, 1}, {1, cy - 2}, {cx - 2, cy - 2}};
    for (const POINT &p : corners) {
        HRGN pixel = CreateRectRgn(p.x, p.y, p.x + 1, p.y + 1);
        CombineRgn(shape, shape, pixel, innerCorner);
        DeleteObject(pixel);
    }
    SetWindowRgn(window, shape, TRUE);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
