#pragma once
// Display scale in one place. Layout tables are written in the 96-DPI units they are designed
// in; a window's host knows the DPI its window is shown at and turns those units into pixels
// through SomDpi. Every conversion rounds the same way (MulDiv: halves away from zero), so a
// place and a size scaled apart still meet where the design has them meet.
#include <windows.h>

const UINT SOM_BASE_DPI = 96;

struct SomDpi {
    UINT dpi = SOM_BASE_DPI;

    int Scale(int units) const { return MulDiv(units, static_cast<int>(dpi), SOM_BASE_DPI); }
    POINT Scale(POINT p) const { return POINT{Scale(p.x), Scale(p.y)}; }
    SIZE Scale(SIZE s) const { return SIZE{Scale(s.cx), Scale(s.cy)}; }
    RECT Scale(const RECT &r) const
    {
        return RECT{Scale(r.left), Scale(r.top), Scale(r.right), Scale(r.bottom)};
    }
    // The scale in per cent: 100 at 96 DPI, 150 at 144.
    int Percent() const { return MulDiv(static_cast<int>(dpi), 100, SOM_BASE_DPI); }
    bool IsBase() const { return dpi == SOM_BASE_DPI; }
};

// The DPI a window is shown at: GetDpiForWindow where the system has it, else the logical
// pixels per inch of the window's DC. 96 when neither answers. Only hosts ask.
UINT SomWindowDpi(HWND window);
// The DPI of the primary monitor, for a window that does not exist yet.
UINT SomSystemDpi();
// Declares the process per-monitor DPI aware (version 2, else version 1, else system aware).
// A process the system already treats as aware (it answers ERROR_ACCESS_DENIED) counts as
// set. Run once at start-up before any window exists; true when one of them holds.
bool SomDeclareDpiAwareness();
