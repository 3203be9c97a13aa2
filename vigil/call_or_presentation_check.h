#pragma once
// CCallOrPresentationCheck: whether the user is in a call or giving a presentation, so that a
// rest that comes due waits for its end instead of covering a shared screen.
//
// A call is a program other than ours using the microphone or the camera. Each device is
// asked of its own source first: the microphone of the audio engine (an active capture
// session of another process of this log-on session, CaptureSessionsAnswer), the camera of
// the system's sensor activity monitor (a streaming process of another program of this log-on
// session in its first report, SensorActivityAnswer). Where the source cannot answer (it is
// missing, fails, does not report in time, or for the microphone there is no active capture
// endpoint), the privacy indicator's record stands in for that device: per user under
// ConsentStore (CONSENT_STORE_KEY), in the subkeys "microphone" and "webcam": one subkey per
// Store app (named after its package family) and, under "NonPackaged", one per desktop program
// (named after its path with '#' for each '\').
// Each holds LastUsedTimeStart and LastUsedTimeStop (REG_QWORD FILETIMEs); the program uses
// the device while the stop is 0 and the start is not. A program that ended or crashed
// mid-call, or a machine that lost power, leaves the stop at 0, and the system's last start
// is a weak bound (with fast start-up a shut-down does not restart the count), so an entry
// counts only when it started after the system's last start and a process of it runs in this
// log-on session: of that image path for a desktop program, of that package family for a
// Store app. Systems without the record have no call.
//
// A presentation is on while the shell says so (QUNS_PRESENTATION_MODE); its other answers,
// quiet hours among them, are not reliable enough to hold a rest back.
//
// Whatever cannot be read counts as "not in use": a check never fails and costs no more than
// the audio engine's session lists, the camera monitor's first report (at most
// SENSOR_FIRST_REPORT_WAIT_MS), the registry reads and, when an entry is in use, one look at
// the process list. It is asked only when a rest is due, never while the daemon counts.
#include <windows.h>

#include <shellapi.h>

#include "vigil/capture_session_check.h"
#include "vigil/sensor_activity_check.h"

#include <string>
#include <vector>

struct IMMDeviceEnumerator;

const wchar_t CONSENT_STORE_KEY[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore";

class CCallOrPresentationCheck {
public:
    // Entries of OrvaneVigil.exe and OrvaneViridel.exe in `ownFolder` never count (the record
    // names a program by its path, so our own programs are recognised by theirs). By default
    // the folder of the running program.
    CCallOrPresentationCheck();
    explicit CCallOrPresentationCheck(const std::wstring &ownFolder);
    virtual ~CCallOrPresentationCheck() = default;

    bool IsCallOrPresentationOn();
    // A program other than ours uses the microphone or the camera.
    bool IsCallOn();
    bool IsPresentationOn();

protected:
    // The platform's answers the check rests on, one call each, so that tests can give the
    // answers Wine never gives (Wine runs every process in one session, has no presentation
    // mode, and its system start is the host's).
    // The system's last start as a FILETIME: now minus the time since the start.
    virtual ULONGLONG SystemStartTime();
    // The log-on session of a process (ProcessIdToSessionId); false when it cannot be told.
    virtual bool SessionOfProcess(DWORD processId, DWORD *session);
    virtual HRESULT QueryNotificationState(QUERY_USER_NOTIFICATION_STATE *state);
    // The audio engine's device enumerator, created at each look (CoCreateInstance); where
    // this fails the microphone's record decides.
    virtual HRESULT CreateDeviceEnumerator(IMMDeviceEnumerator **enumerator);
    // The camera's sensor activity monitor, made at each look through `library`
    // (MFCreateSensorActivityMonitor); where this fails (the system has no monitor, as before
    // Windows 10 2004 and under Wine) the camera's record decides.
    virtual HRESULT CreateSensorActivityMonitor(CSensorMonitorLibrary &library,
                                                IMFSensorActivitiesReportCallback *callback,
                                                IMFSensorActivityMonitor **monitor);
    // The package family of a process (GetPackageFamilyName); false for a process of no
    // package, one that cannot be opened, and systems without packages.
    virtual bool PackageFamilyOfProcess(DWORD processId, std::wstring *family);

private:
    bool MicrophoneInUse();
    SourceAnswer CameraSensorAnswer();
    // Only where the device's own source cannot answer: its record.
    bool RecordInUseFallback(const wchar_t *device);
    // One device's record: the package families of Store apps and the paths of desktop
    // programs whose entries are in use.
    void EntriesInUse(const wchar_t *device, ULONGLONG systemStart,
                      std::vector<std::wstring> &families, std::vector<std::wstring> &paths);
    bool IsOwnProgram(const std::wstring &path) const;
    // Another process than ours, of this log-on session.
    bool IsOtherProcessOfThisSession(DWORD processId);
    // A process of one of these image paths or package families runs in this log-on session.
    bool AnyRunsInThisSession(const std::vector<std::wstring> &families,
                              const std::vector<std::wstring> &paths);

    std::wstring m_ownPrograms[2];
};
