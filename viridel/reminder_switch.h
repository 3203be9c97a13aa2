#pragma once
// The rest-reminder switch. The reminder itself runs in the daemon OrvaneVigil.exe beside
// the program; switching on records the choice with the current interval and rest time,
// replaces any running daemon with a fresh one and registers the daemon to start at every
// log-on. Switching off records the choice and removes the log-on entry; the daemon reads
// "run" once a second and ends by itself.
#include <windows.h>

#include <string>

// What switching the reminder asks of the main window.
class IReminderView {
public:
    virtual int Interval() const = 0;      // hours, as last read from the settings file
    virtual int RestTime() const = 0;      // minutes
    virtual HWND OwnerWindow() const = 0;  // owns the damaged-file message
    virtual void RefreshView() = 0;
    virtual void ReportUsage(const wchar_t *type, const wchar_t *extra) = 0;
    // Tells the user something the switch cannot change.
    virtual void TellUser(const wchar_t *text) = 0;

protected:
    ~IReminderView() = default;
};

// The main window's commands for the two switch positions; both return 1 (handled). Where
// the start-up list of Task Manager and Settings has the log-on entry disabled, switching on
// still starts the daemon, and tells the user that Windows will not start it at log-on.
LRESULT TurnReminderOn(IReminderView &view);
LRESULT TurnReminderOff(IReminderView &view);
// While the reminder is recorded as on: launches a daemon if none runs in this session.
void EnsureDaemonRunning(HWND owner);
// Adds or removes the per-user log-on entry "OrvaneVigil" that starts the daemon at `path`.
void SetDaemonAutoRun(const wchar_t *path, bool add);
// The id of a process of this log-on session whose executable has this file name (letter
// case ignored), or 0. Other sessions' processes are not ours to count or to end.
DWORD FindProcessByName(const wchar_t *name);
// Ends the process with this id and waits a moment for its end, but only while the id still
// names a process of this log-on session whose executable has the file name `exe`. True when
// it was terminated.
bool EndProcessNamed(DWORD processId, const wchar_t *exe);
// The daemon's full path: "OrvaneVigil.exe" in the program's own folder. Empty when the
// program's path cannot be had whole, or the daemon's is too long.
std::wstring DaemonPath();
// The same beside the file of `module` (null: the program).
std::wstring DaemonPathBeside(HMODULE module);
// Opens the maker's download page (viridel/web_page.h), or shows its address in a box owned
// by `owner`, and returns once it has been handed on or the box closed, so the program may
// end right after.
bool OpenDownloadPage(HWND owner = nullptr);
