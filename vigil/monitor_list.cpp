#include "vigil/monitor_list.h"

#include <algorithm>

namespace {

MonitorListSource g_source = nullptr;

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, RECT *, LPARAM list)
{
    MONITORINFOEXW info = {};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) {
        CMonitorArea area = {
            info.rcMonitor, info.rcWork, (info.dwFlags & MONITORINFOF_PRIMARY) != 0, {}};
        lstrcpynW(area.szDevice, info.szDevice, CCHDEVICENAME);
        reinterpret_cast<std::vector<CMonitorArea> *>(list)->push_back(area);
    }
    return TRUE;
}

BOOL CALLBACK AddToBounds(HMONITOR, HDC, RECT *monitor, LPARAM bounds)
{
    RECT *b = reinterpret_cast<RECT *>(bounds);
    UnionRect(b, b, monitor);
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

RECT MonitorBounds()
{
    RECT bounds = {};
    if (g_source) {
        for (const CMonitorArea &m : g_source())
            UnionRect(&bounds, &bounds, &m.rcMonitor);
    } else {
        EnumDisplayMonitors(nullptr, nullptr, AddToBounds, reinterpret_cast<LPARAM>(&bounds));
    }
    if (IsRectEmpty(&bounds))
        bounds = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return bounds;
}

void SetMonitorListSource(MonitorListSource source)
{
    g_source = source;
}
