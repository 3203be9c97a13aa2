#pragma once
// Ending the programs of the program folder so that their files can be replaced or removed:
// only processes whose program file is the product's file in that folder (by identity,
// whatever the spelling of their image's path), and the eye-care program asked first, by
// WM_CLOSE to its window, as it gives the window colour back as it closes.
#include <windows.h>

#include <string>

// The session a process runs in. Wine runs every process in one session; tests put a call
// here that answers another session for the processes they name.
using SessionOfProcessCall = BOOL(WINAPI *)(DWORD process_id, DWORD *session);
extern SessionOfProcessCall g_pfnSessionOfProcess;

// How many processes ran the file, in the setup program's session and in the others.
struct CEndedPrograms {
    int in_this_session;
    int in_other_sessions;
};

// Ends every process of this session and others whose image is the file name directly in
// folder. When window_class is given, each one of this session gets WM_CLOSE at its window
// of that class first, and close_wait_ms to end by itself; only then is it terminated. A
// process of another session is terminated at once: no window message crosses a session's
// boundary, so nothing gentler reaches it.
CEndedPrograms EndProgramsOf(const std::wstring &folder, const std::wstring &name,
                             const std::wstring &window_class, DWORD close_wait_ms);
