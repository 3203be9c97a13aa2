// OrvaneVigil: the rest-reminder daemon. One copy per log-on session; it works only when
// the eye-care program started it (the marker argument), and then waits for its worker.
#include "framework/command_line.h"
#include "vigil/rest_environment.h"
#include "vigil/viridel.h"

#include <windows.h>

#include <cwchar>
#include <new>
#include <vector>

namespace {

DWORD StepMilliseconds()
{
#ifdef ORVANE_VIGIL_TEST_BUILD
    // The test build's step comes from its environment, so that tests run hours in seconds.
    wchar_t text[32] = {};
    if (GetEnvironmentVariableW(L"ORVANE_VIGIL_STEP_MS", text, 32) > 0) {
        long value = std::wcstol(text, nullptr, 10);
        if (value > 0)
            return static_cast<DWORD>(value);
    }
#endif
    return 1000;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR arguments, int)
{
    // Never closed: the process's end releases it.
    HANDLE single = CreateMutexW(nullptr, TRUE, L"OrvaneVigil-Single");
    if (single && GetLastError() == ERROR_ALREADY_EXISTS)
        return 0;

    static CDesktopRestEnvironment environment(StepMilliseconds());
    std::vector<HANDLE> threads;
    if (CommandLineHasWord(arguments, L"orvaneviridel")) {
        CViridel *worker = new (std::nothrow) CViridel(environment);
        HANDLE own = nullptr;
        if (worker && worker->Start(0, 0, nullptr, &own) == 0) {
            // The worker may already have ended and deleted itself; only our own handle
            // is used from here on.
            if (own) {
                SetThreadPriority(own, THREAD_PRIORITY_IDLE);
                threads.push_back(own);
            }
        } else {
            delete worker;
        }
    }
    if (!threads.empty())
        WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE);
    return 0;
}
