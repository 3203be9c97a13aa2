/*
 * Builds a rounded region, combines a small square into it near each corner in the caller's mode,
 * and hands the result to the window.
 */
#include "som/window_shape.h"

void SetRoundedWindowShape(HWND window, int cx, int cy, int innerCorner, const SomDpi &dpi)
{
    const int ellipse = dpi.Scale(7);
    // The region stops one pixel short of the right and bottom given, hence the added 1.
    HRGN shape = CreateRoundRectRgn(0, 0, cx + 1, cy + 1, ellipse, ellipse);
    // The pixel just inside each corner, as large as a design pixel is at this scale.
    const int inset = dpi.Scale(1), pixel = dpi.Scale(1);
    // With cx 200 and both values 1, the right squares cover column 198.
    const POINT corners[] = {{inset, inset},
                             {cx - inset - pixel, inset},
                             {inset, cy - inset - pixel},
                             {cx - inset - pixel, cy - inset - pixel}};
    for (const POINT &p : corners) {
        HRGN square = CreateRectRgn(p.x, p.y, p.x + pixel, p.y + pixel);
        CombineRgn(shape, shape, square, innerCorner);
        DeleteObject(square);
    }
    SetWindowRgn(window, shape, TRUE);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
