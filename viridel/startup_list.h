#pragma once
// The start-up list of Task Manager and Settings: the user can disable the reminder's log-on
// entry there. The entry itself stays; the system marks it disabled in a value of the same
// name under STARTUP_APPROVED_RUN_KEY, whose first byte is 3 while disabled and 2 while
// enabled. The format is not documented, so anything but a readable value with an odd first
// byte counts as enabled. The program reads the mark and never writes it: the choice there is
// the user's.
#include <windows.h>

const wchar_t STARTUP_APPROVED_RUN_KEY[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// The start-up list marks the log-on entry "OrvaneVigil" of `user` (a per-user root) disabled.
bool IsDaemonAutoRunDisabledInStartupList(HKEY user);
// For the uninstall: the mark goes with the log-on entry.
void RemoveDaemonStartupListMark(HKEY user);
