// OrvaneVigil: the rest-reminder daemon. One copy per log-on session; it works only when
// the eye-care program started it (the marker argument), and then waits for its worker. The
// log-on command line only sets up the user (vigil/logon_setup.h) and ends, whatever else runs.
#include "framework/command_line.h"
#include "framework/library_search.h"
#include "vigil/dialog_timing.h"
#include "vigil/logon_setup.h"
#include "vigil/rest_environment.h"
#include "vigil/rest_scheduler.h"
#include "vigil/thread_base.h"

#include <windows.h>

#include <cwchar>
#include <new>

namespace {

// A length in milliseconds: 1000 in the product. The test build takes it from its
// environment, so that tests run hours in seconds.
DWORD Milliseconds(const wchar_t *variable, DWORD minimum)
{
#ifdef ORVANE_VIGIL_TEST_BUILD
    wchar_t text[32] = {};
    if (GetEnvironmentVariableW(variable, text, 32) > 0) {
        wchar_t *end = nullptr;
        long value = std::wcstol(text, &end, 10);
        if (end != text && value >= static_cast<long>(minimum))
            return static_cast<DWORD>(value);
    }
#endif
    return 1000;
}

#ifdef ORVANE_VIGIL_TEST_BUILD
// What DuplicateHandle answers in a process that has run out of handles.
BOOL WINAPI RefuseToDuplicate(HANDLE, HANDLE, HANDLE, LPHANDLE, DWORD, BOOL, DWORD)
{
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return FALSE;
}
#endif

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR arguments, int)
{
    RestrictLibrarySearchToSystem();
    if (CommandLineHasWord(arguments, L"logon")) {
        wchar_t self[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
        SetUpUserAtLogon(length > 0 && length < MAX_PATH ? self : nullptr);
        return 0;
    }
    // Never closed: the process's end releases it.
    HANDLE single = CreateMutexW(nullptr, TRUE, L"OrvaneVigil-Single");
    if (single && GetLastError() == ERROR_ALREADY_EXISTS)
        // cppcheck-suppress resourceLeak ; the mutex is held until the process ends
        return 0;

    SetDialogSecondMs(Milliseconds(L"ORVANE_VIGIL_DIALOG_SECOND_MS", 1));
    static CDesktopRestEnvironment environment(Milliseconds(L"ORVANE_VIGIL_STEP_MS", 0));
    if (!CommandLineHasWord(arguments, L"orvaneviridel"))
        return 0;
#ifdef ORVANE_VIGIL_TEST_BUILD
    if (GetEnvironmentVariableW(L"ORVANE_VIGIL_DUPLICATE_HANDLE_FAILS", nullptr, 0) > 0)
        g_pfnDuplicateHandle = RefuseToDuplicate;
#endif
    CViridel *worker = new (std::nothrow) CViridel(environment);
    HANDLE own = nullptr;
    // Started held: it runs at idle priority from its first step, and the settings watch is
    // settled before its first question.
    if (!worker || worker->Start(CREATE_SUSPENDED, 0, nullptr, &own) != 0) {
        delete worker;
        return 0;
    }
    // Nothing of the worker has run yet, so its object and the handle it holds are still
    // there; from the resumption on, the worker may end and delete itself at any moment, and
    // only a handle of our own may be used.
    HANDLE thread = own ? own : worker->ThreadHandle();
    SetThreadPriority(thread, THREAD_PRIORITY_IDLE);
    if (own) {
        // Watched from here on, before the worker's first read; this thread serves the watch
        // while it waits for the worker.
        environment.StartWatchingSettings();
    }
    ResumeThread(thread);
    if (own) {
        // This thread only waits from here on, for as long as the daemon runs.
        ReleaseUnusedStack();
        environment.WatchSettingsUntil(own);
        return 0;
    }
    // No handle to wait on (the process is out of handles): returning would end the process
    // and the worker with it. This thread ends alone instead, and the process lives until its
    // last thread, the worker, ends; the worker then asks the settings watch itself.
    ExitThread(0);
}
