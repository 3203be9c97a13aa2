#include "vigil/monitor_list.h"

#include <algorithm>
#include <cstring>

namespace {

MonitorListSource g_source = nullptr;

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, RECT *, LPARAM list)
{
    MONITORINFOEXW info = {};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) {
        CMonitorArea area = {
            info.rcMonitor, info.rcWork, (info.dwFlags & MONITORINFOF_PRIMARY) != 0, {}};
        // Both names are arrays of CCHDEVICENAME; the copy keeps its terminator whatever
        // the system filled in.
        memcpy(area.szDevice, info.szDevice, sizeof area.szDevice);
        area.szDevice[CCHDEVICENAME - 1] = L'\0';
        reinterpret_cast<std::vector<CMonitorArea> *>(list)->push_back(area);
    }
    return TRUE;
}

// Fills a fixed array, the primary at its front.
struct MonitorRectsFill {
    RECT *rects;
    int capacity;
    int count;
};

// cppcheck-suppress constParameter ; the system's callback type names a RECT *
BOOL CALLBACK AddMonitorRect(HMONITOR monitor, HDC, RECT *rc, LPARAM param)
{
    auto *fill = reinterpret_cast<MonitorRectsFill *>(param);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    const bool primary = GetMonitorInfoW(monitor, &info) && (info.dwFlags & MONITORINFOF_PRIMARY);
    const int at = fill->count++;
    if (fill->capacity <= 0)
        return TRUE;
    if (primary) {
        // The others move one place back (the last one off the end when the array is full).
        for (int i = std::min(at, fill->capacity - 1); i > 0; --i)
            fill->rects[i] = fill->rects[i - 1];
        fill->rects[0] = *rc;
    } else if (at < fill->capacity) {
        fill->rects[at] = *rc;
    }
    return TRUE;
}

std::vector<CMonitorArea> SystemMonitorList()
{
    std::vector<CMonitorArea> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

}  // namespace

std::vector<CMonitorArea> GetMonitorList()
{
    std::vector<CMonitorArea> monitors = g_source ? g_source() : SystemMonitorList();
    // The primary first; the others keep the system's order.
    std::stable_partition(monitors.begin(), monitors.end(),
                          [](const CMonitorArea &m) { return m.bPrimary; });
    if (!monitors.empty()) {
        monitors.front().bPrimary = true;  // a list without a primary: its first stands in
    } else {
        RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        RECT work = screen;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        monitors.insert(monitors.begin(), {screen, work, true, {}});
    }
    return monitors;
}

int MonitorRects(RECT *rects, int capacity)
{
    if (g_source) {
        const std::vector<CMonitorArea> monitors = GetMonitorList();
        for (size_t i = 0; i < monitors.size() && static_cast<int>(i) < capacity; ++i)
            rects[i] = monitors[i].rcMonitor;
        return static_cast<int>(monitors.size());
    }
    MonitorRectsFill fill = {rects, capacity, 0};
    EnumDisplayMonitors(nullptr, nullptr, AddMonitorRect, reinterpret_cast<LPARAM>(&fill));
    if (fill.count == 0) {
        fill.count = 1;
        if (capacity > 0)
            rects[0] = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return fill.count;
}

void SetMonitorListSource(MonitorListSource source)
{
    g_source = source;
}
