#include "vigil/sensor_activity_check.h"

#include "vigil/com_reference.h"
#include "vigil/sensor_activity_api.h"

#include <new>
#include <vector>

namespace {

// The media platform's version this program is built for, and its start without sockets.
const ULONG MEDIA_PLATFORM_VERSION = 0x00020070;
const DWORD MEDIA_PLATFORM_LITE = 1;

typedef HRESULT(WINAPI *MFStartupCall)(ULONG, DWORD);
typedef HRESULT(WINAPI *MFShutdownCall)();

template <typename Call> Call ProcOf(HMODULE module, const char *name)
{
    return reinterpret_cast<Call>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

// What the reports so far said: the processes that stream from a device, and whether any part
// of a report could not be read.
struct SensorReports {
    bool reported = false;
    bool unreadable = false;
    std::vector<DWORD> streaming;
};

// One device's part: its streaming processes added to `streaming`; false when a part of it
// could not be read.
bool ReadDevice(IMFSensorActivityReport *device, std::vector<DWORD> &streaming)
{
    ULONG count = 0;
    if (FAILED(device->GetProcessCount(&count)))
        return false;
    bool whole = true;
    for (ULONG i = 0; i < count; ++i) {
        CReleasing<IMFSensorProcessActivity> process;
        BOOL isStreaming = FALSE;
        ULONG id = 0;
        if (FAILED(device->GetProcessActivity(i, &process)) ||
            FAILED(process->GetStreamingState(&isStreaming))) {
            whole = false;
            continue;
        }
        if (!isStreaming)
            continue;
        if (FAILED(process->GetProcessId(&id)))
            whole = false;
        else
            streaming.push_back(id);
    }
    return whole;
}

// Our side of the monitor. It is called on the monitor's thread, and may be called while the
// look stops the monitor or after it gave up waiting: it only copies each report into its own
// state under its lock, and lives while anyone holds a reference to it.
class CSensorReportCallback : public IMFSensorActivitiesReportCallback {
public:
    // Null where no event could be had.
    static CSensorReportCallback *Create()
    {
        CSensorReportCallback *callback = new (std::nothrow) CSensorReportCallback();
        if (callback && !callback->m_firstReport) {
            callback->Release();
            return nullptr;
        }
        return callback;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (iid != __uuidof(IUnknown) && iid != __uuidof(IMFSensorActivitiesReportCallback)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *out = static_cast<IMFSensorActivitiesReportCallback *>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override
    {
        return static_cast<ULONG>(InterlockedIncrement(&m_refs));
    }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE OnActivitiesReport(IMFSensorActivitiesReport *report) override
    {
        bool unreadable = true;
        std::vector<DWORD> streaming;
        ULONG count = 0;
        try {
            if (report && SUCCEEDED(report->GetCount(&count))) {
                unreadable = false;
                for (ULONG i = 0; i < count; ++i) {
                    CReleasing<IMFSensorActivityReport> device;
                    if (FAILED(report->GetActivityReport(i, &device)) ||
                        !ReadDevice(device.Get(), streaming))
                        unreadable = true;
                }
            }
        } catch (const std::bad_alloc &) {
            unreadable = true;
        }
        AcquireSRWLockExclusive(&m_lock);
        m_reports.reported = true;
        m_reports.unreadable = m_reports.unreadable || unreadable;
        try {
            m_reports.streaming.insert(m_reports.streaming.end(), streaming.begin(),
                                       streaming.end());
        } catch (const std::bad_alloc &) {
            m_reports.unreadable = true;
        }
        ReleaseSRWLockExclusive(&m_lock);
        SetEvent(m_firstReport);
        return S_OK;
    }

    // True when the first report came within `ms`.
    bool WaitForFirstReport(DWORD ms) const
    {
        return WaitForSingleObject(m_firstReport, ms) == WAIT_OBJECT_0;
    }
    SensorReports Reports()
    {
        AcquireSRWLockExclusive(&m_lock);
        SensorReports copy;
        try {
            copy = m_reports;
        } catch (const std::bad_alloc &) {
            copy.unreadable = true;
        }
        ReleaseSRWLockExclusive(&m_lock);
        return copy;
    }

private:
    CSensorReportCallback() : m_firstReport(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    virtual ~CSensorReportCallback()
    {
        if (m_firstReport)
            CloseHandle(m_firstReport);
    }

    volatile LONG m_refs = 1;
    HANDLE m_firstReport;
    SRWLOCK m_lock = SRWLOCK_INIT;
    SensorReports m_reports;
};

}  // namespace

CSensorMonitorLibrary::~CSensorMonitorLibrary()
{
    if (m_started)
        ProcOf<MFShutdownCall>(m_platform, "MFShutdown")();
    if (m_sensorGroup)
        FreeLibrary(m_sensorGroup);
    if (m_platform)
        FreeLibrary(m_platform);
}

HRESULT CSensorMonitorLibrary::CreateMonitor(IMFSensorActivitiesReportCallback *callback,
                                             IMFSensorActivityMonitor **monitor)
{
    *monitor = nullptr;
    // The monitor's own library first: where it is missing, the platform is never loaded. A
    // system without the search flags (Windows 7 without its update) refuses the load, and
    // has no monitor either.
    if (!m_sensorGroup)
        m_sensorGroup = LoadLibraryExW(L"mfsensorgroup.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!m_sensorGroup)
        return HRESULT_FROM_WIN32(GetLastError());
    const auto create =
        ProcOf<MFCreateSensorActivityMonitorCall>(m_sensorGroup, "MFCreateSensorActivityMonitor");
    if (!create)
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    if (!m_platform)
        m_platform = LoadLibraryExW(L"mfplat.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!m_platform)
        return HRESULT_FROM_WIN32(GetLastError());
    const auto startup = ProcOf<MFStartupCall>(m_platform, "MFStartup");
    if (!startup || !ProcOf<MFShutdownCall>(m_platform, "MFShutdown"))
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    if (!m_started) {
        const HRESULT started = startup(MEDIA_PLATFORM_VERSION, MEDIA_PLATFORM_LITE);
        if (FAILED(started))
            return started;
        m_started = true;
    }
    return create(callback, monitor);
}

SourceAnswer SensorActivityAnswer(const SensorMonitorCreator &create,
                                  const std::function<bool(DWORD)> &isOtherInThisSession,
                                  DWORD firstReportWaitMs)
{
    CSensorReportCallback *callback = CSensorReportCallback::Create();
    if (!callback)
        return SOURCE_CANNOT_TELL;
    bool reportedInTime = false;
    IMFSensorActivityMonitor *monitor = nullptr;
    if (SUCCEEDED(create(callback, &monitor)) && monitor) {
        if (SUCCEEDED(monitor->Start())) {
            reportedInTime = callback->WaitForFirstReport(firstReportWaitMs);
            // Stopped before it is released: a stopped monitor calls back no more. A report
            // that arrives meanwhile still lands in the callback, which outlives it.
            monitor->Stop();
        }
        monitor->Release();
    }
    const SensorReports reports = callback->Reports();
    callback->Release();
    if (!reportedInTime)
        return SOURCE_CANNOT_TELL;
    // A call found in any part of a report is one, whatever the other parts answer; "none"
    // holds only when every part was read.
    for (const DWORD id : reports.streaming) {
        if (isOtherInThisSession(id))
            return SOURCE_IN_USE;
    }
    return reports.unreadable ? SOURCE_CANNOT_TELL : SOURCE_NOT_IN_USE;
}
