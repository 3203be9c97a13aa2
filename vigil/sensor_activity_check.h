#pragma once
// Whether a program other than ours streams from the camera, as the system's sensor activity
// monitor tells: a monitor is made, started, given a short while for its first report, then
// stopped and released; none runs between looks. A report with a streaming process of
// another program of this log-on session is a call; a report without one is none. No report
// in time, or any call that fails, and the caller asks the camera's record instead.
#include <windows.h>

#include "vigil/capture_session_check.h"

#include <functional>

struct IMFSensorActivitiesReportCallback;
struct IMFSensorActivityMonitor;

// How long a look waits for the monitor's first report.
const DWORD SENSOR_FIRST_REPORT_WAIT_MS = 200;

// The system's monitor: its two libraries loaded from the system folder only, and the media
// platform started, at the first CreateMonitor; shut down and unloaded when this goes, which
// must be after every object of the monitor's was released.
class CSensorMonitorLibrary {
public:
    CSensorMonitorLibrary() = default;
    ~CSensorMonitorLibrary();
    CSensorMonitorLibrary(const CSensorMonitorLibrary &) = delete;
    CSensorMonitorLibrary &operator=(const CSensorMonitorLibrary &) = delete;

    // A failure where the system has no monitor (before Windows 10 2004, and under Wine).
    HRESULT CreateMonitor(IMFSensorActivitiesReportCallback *callback,
                          IMFSensorActivityMonitor **monitor);

private:
    HMODULE m_sensorGroup = nullptr;
    HMODULE m_platform = nullptr;
    bool m_started = false;
};

using SensorMonitorCreator =
    std::function<HRESULT(IMFSensorActivitiesReportCallback *, IMFSensorActivityMonitor **)>;

// `isOtherInThisSession` tells whether a process id is another process of this log-on session
// than ours; it is asked on the calling thread, after the monitor has stopped. Every object
// reached through the monitor is released before the answer returns; our callback lives on
// while the monitor (or a report in flight) holds it.
SourceAnswer SensorActivityAnswer(const SensorMonitorCreator &create,
                                  const std::function<bool(DWORD)> &isOtherInThisSession,
                                  DWORD firstReportWaitMs = SENSOR_FIRST_REPORT_WAIT_MS);
