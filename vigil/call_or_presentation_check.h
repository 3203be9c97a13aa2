#pragma once
// CCallOrPresentationCheck: whether the user is in a call or giving a presentation, so that a
// rest that comes due waits for its end instead of covering a shared screen.
//
// A call is a program other than ours using the microphone or the camera. The system keeps a
// record of that for its privacy indicator, per user under ConsentStore (CONSENT_STORE_KEY),
// in the subkeys "microphone" and "webcam": one subkey per Store app (named after its package
// family) and, under "NonPackaged", one per desktop program (named after its path with '#'
// for each '\'). Each holds LastUsedTimeStart and LastUsedTimeStop (REG_QWORD FILETIMEs); the
// program uses the device while the stop is 0 and the start is not. A program that ended or
// crashed mid-call, or a machine that lost power, leaves the stop at 0, so an entry counts
// only when it started after the system's last start and, for a desktop program, a process
// of that image path runs in this log-on session. Systems without the record have no call.
//
// A presentation is on while the shell says so (QUNS_PRESENTATION_MODE); its other answers,
// quiet hours among them, are not reliable enough to hold a rest back.
//
// Whatever cannot be read counts as "not in use": a check never fails and costs no more than
// the registry reads and, when a desktop entry is in use, one look at the process list. It is
// asked only when a rest is due, never while the daemon counts.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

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

private:
    // One device's record: true when a Store app's entry is in use; the paths of desktop
    // programs whose entries are in use go to `desktopPaths`.
    bool DeviceInUse(const wchar_t *device, ULONGLONG systemStart,
                     std::vector<std::wstring> &desktopPaths);
    bool IsOwnProgram(const std::wstring &path) const;
    // A process of one of these image paths runs in this log-on session.
    bool AnyRunsInThisSession(const std::vector<std::wstring> &paths);

    std::wstring m_ownPrograms[2];
};
