#pragma once
// The test display of two monitors, as the test itself finds it (not through the daemon's
// monitor list), and a desktop of four known colours across both: on each monitor a topmost
// popup over all of it but its bottom row (a window over all of it would be a full-screen
// program; one window across both would be moved onto one monitor by a window manager), in
// two equal vertical stripes, so four stripes from left to right.
#include <windows.h>

#include <vector>

struct TestMonitor {
    RECT rc;
    RECT work;
    bool primary;
};

// The system's monitors, the primary first.
std::vector<TestMonitor> TestMonitors();
// The one that is not the primary (the test display has two).
TestMonitor OtherMonitor();
TestMonitor PrimaryMonitor();

struct FourColour {
    const char *name;
    COLORREF colour;
    BYTE grey;
};
extern const FourColour FourColours[4];

class CFourColourDesktop {
public:
    CFourColourDesktop();
    ~CFourColourDesktop();
    CFourColourDesktop(const CFourColourDesktop &) = delete;
    CFourColourDesktop &operator=(const CFourColourDesktop &) = delete;
    // A screen point in the middle of stripe `index`, `y` from the top of the screen.
    static POINT StripePoint(int index, int y);

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    std::vector<HWND> m_windows;
};

// The grey that a screen pixel shows.
COLORREF ScreenColour(POINT pt);
// The X server's coordinates of a screen point: the X screen starts at the leftmost monitor.
POINT XPoint(POINT screen);
