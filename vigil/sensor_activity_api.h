#pragma once
// The system's sensor activity monitor (Windows 10 2004 and later, in mfsensorgroup.dll), as
// the platform headers do not declare it: the interfaces the camera's look uses, in their
// vtable order, with their documented identifiers. The monitor calls the callback from a
// thread of its own with a report of every sensor device in use and, for each, the processes
// that use it.
#include <windows.h>

#include <unknwn.h>

struct IMFSensorProcessActivity : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetProcessId(ULONG *processId) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStreamingState(BOOL *streaming) = 0;
    // An MFSensorDeviceMode: controller or shared.
    virtual HRESULT STDMETHODCALLTYPE GetStreamingMode(int *mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetReportTime(FILETIME *time) = 0;
};

// One sensor device's part of a report.
struct IMFSensorActivityReport : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetFriendlyName(LPWSTR name, ULONG size, ULONG *written) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSymbolicLink(LPWSTR link, ULONG size, ULONG *written) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProcessCount(ULONG *count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProcessActivity(ULONG index,
                                                         IMFSensorProcessActivity **activity) = 0;
};

struct IMFSensorActivitiesReport : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetCount(ULONG *count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetActivityReport(ULONG index,
                                                        IMFSensorActivityReport **report) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    GetActivityReportByDeviceName(LPCWSTR symbolicName, IMFSensorActivityReport **report) = 0;
};

struct IMFSensorActivitiesReportCallback : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnActivitiesReport(IMFSensorActivitiesReport *report) = 0;
};

struct IMFSensorActivityMonitor : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Start() = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
};

__CRT_UUID_DECL(IMFSensorProcessActivity, 0x39DC7F4A, 0xB141, 0x4719, 0x81, 0x3C, 0xA7, 0xF4, 0x61,
                0x62, 0xA2, 0xB8)
__CRT_UUID_DECL(IMFSensorActivityReport, 0x3E8C4BE1, 0xA8C2, 0x4528, 0x90, 0xDE, 0x28, 0x51, 0xBD,
                0xE5, 0xFE, 0xAD)
__CRT_UUID_DECL(IMFSensorActivitiesReport, 0x683F7A5E, 0x4A19, 0x43CD, 0xB1, 0xA9, 0xDB, 0xF4, 0xAB,
                0x3F, 0x77, 0x77)
__CRT_UUID_DECL(IMFSensorActivitiesReportCallback, 0xDE5072EE, 0xDBE3, 0x46DC, 0x8A, 0x87, 0xB6,
                0xF6, 0x31, 0x19, 0x47, 0x51)
__CRT_UUID_DECL(IMFSensorActivityMonitor, 0xD0CEF145, 0xB3F4, 0x4340, 0xA2, 0xE5, 0x7A, 0x50, 0x80,
                0xCA, 0x05, 0xCB)

// MFCreateSensorActivityMonitor: the monitor, holding a reference to `callback`, not started.
typedef HRESULT(WINAPI *MFCreateSensorActivityMonitorCall)(IMFSensorActivitiesReportCallback *,
                                                           IMFSensorActivityMonitor **);
