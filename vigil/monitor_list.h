#pragma once
// The monitors of the desktop, the one place that asks the system for them. The rest window
// covers every monitor from this list, the capture copies each of them, the
// prompt stands in the primary's work area and the full-screen test looks at each monitor.
#include <windows.h>

#include <vector>

struct CMonitorArea {
    RECT rcMonitor;  // in virtual-screen coordinates; left of or above the primary is negative
    RECT rcWork;     // the monitor less its task bars
    bool bPrimary;
    wchar_t szDevice[CCHDEVICENAME];  // the system's name of the monitor; may be empty
};

// Every monitor, the primary first. Never empty: without an answer from the system it holds
// the primary screen as the screen metrics give it.
std::vector<CMonitorArea> GetMonitorList();

// The monitors' rectangles, the primary first, into `rects` (at most `capacity` of them);
// the result is how many monitors there are, which may be more. It allocates nothing (unless
// a test's list stands in), so the capture works when memory is short. At least one: without
// an answer from the system, the primary screen as the screen metrics give it.
int MonitorRects(RECT *rects, int capacity);

// Tests put a list of their own in place of the system's (a monitor added or taken away
// during a rest); null gives the system's back.
using MonitorListSource = std::vector<CMonitorArea> (*)();
void SetMonitorListSource(MonitorListSource source);
