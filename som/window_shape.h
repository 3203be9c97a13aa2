#pragma once
// The shape of every Som window: a rectangle with corners rounded by 7 x 7 ellipses, whose
// background pictures draw one more pixel at each corner. The windows differ in what
// happens to the single pixel just inside each corner: the prompt and the main window cut
// it away, the settings window toggles it (both give the same outline on the corners the
// round rectangle leaves).
#include "som/dpi_scale.h"

#include <windows.h>

// Gives the window its shape for a client area of cx x cy and repaints all of it at once.
// innerCorner: RGN_DIFF or RGN_XOR. At another DPI than 96 the ellipses and the corner
// pixels are scaled as the pictures are. The window owns the region from then on.
void SetRoundedWindowShape(HWND window, int cx, int cy, int innerCorner,
                           const SomDpi &dpi = SomDpi{});
