// OrvaneVigil: the rest-reminder daemon. One copy per log-on session; it works only when
// the eye-care program started it (the marker argument), and then waits for its worker.
#include "framework/command_line.h"
#include "framework/library_search.h"
#include "som/dpi_scale.h"
#include "vigil/dialog_timing.h"
#include "vigil/rest_environment.h"
#include "vigil/rest_scheduler.h"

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

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR arguments, int)
{
    RestrictLibrarySearchToSystem();
    // Never closed: the process's end releases it.
    HANDLE single = CreateMutexW(nullptr, TRUE, L"OrvaneVigil-Single");
    if (single && GetLastError() == ERROR_ALREADY_EXISTS)
        // cppcheck-suppress resourceLeak ; the mutex is held until the process ends
        return 0;

    // Drawn for the display's scale, never enlarged as a bitmap by the system.
    SomDeclareDpiAwareness();
    SetDialogSecondMs(Milliseconds(L"ORVANE_VIGIL_DIALOG_SECOND_MS", 1));
    static CDesktopRestEnvironment environment(Milliseconds(L"ORVANE_VIGIL_STEP_MS", 0));
    if (!CommandLineHasWord(arguments, L"orvaneviridel"))
        return 0;
    // Watched from here on, before the worker's first read; this thread serves the watch
    // while it waits for the worker.
    environment.StartWatchingSettings();
    CViridel *worker = new (std::nothrow) CViridel(environment);
    HANDLE own = nullptr;
    if (!worker || worker->Start(0, 0, nullptr, &own) != 0) {
        delete worker;
        return 0;
    }
    // The worker may already have ended and deleted itself; only our own handle is used from
    // here on.
    if (own) {
        SetThreadPriority(own, THREAD_PRIORITY_IDLE);
        environment.WatchSettingsUntil(own);
    }
    return 0;
}
