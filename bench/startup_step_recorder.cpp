// The recorder of the bench's timed build of the eye-care program (OrvaneViridelSteps.exe):
// the product's entry and window with this file added. Before any other static initialiser
// runs it installs itself as the program's start-up step recorder, and it notes for each
// step the milliseconds since the process was created, as the system counts them (so the
// loader's share is in the first step), and how many pictures had been decoded by then. At
// exit it writes one line per step, "milliseconds<TAB>pictures<TAB>step", to the file named
// by ORVANE_STARTUP_STEPS_FILE. (The end of the first paint, when the program first waits
// for input, only the process that waits for it can see: the bench adds that step itself.)
#include "som/bitmap.h"
#include "viridel/startup_steps.h"

#include <windows.h>

#include <cstdio>

namespace {

const int kMaxSteps = 64;

struct Step {
    double ms;
    const char *name;
    unsigned decoded;  // pictures decoded by then
};

Step g_steps[kMaxSteps];
LONG g_nSteps = 0;
ULONGLONG g_created = 0;  // 100-ns units since 1601

ULONGLONG Ticks(const FILETIME &time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

void Record(const char *step)
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const LONG at = InterlockedIncrement(&g_nSteps) - 1;
    if (at >= kMaxSteps)
        return;
    g_steps[at] = {static_cast<double>(Ticks(now) - g_created) / 10000.0, step,
                   SomDecodedImageCount()};
}

class CStepRecorder {
public:
    CStepRecorder()
    {
        FILETIME created, exited, kernel, user;
        if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
            return;
        g_created = Ticks(created);
        Record("loader: the program and its libraries");
        g_pfnStartupStepRecorder = Record;
    }
    ~CStepRecorder()
    {
        g_pfnStartupStepRecorder = nullptr;
        wchar_t path[MAX_PATH];
        const DWORD length = GetEnvironmentVariableW(L"ORVANE_STARTUP_STEPS_FILE", path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return;
        FILE *file = _wfopen(path, L"w");
        if (!file)
            return;
        const LONG count = g_nSteps < kMaxSteps ? g_nSteps : kMaxSteps;
        for (LONG i = 0; i < count; ++i)
            std::fprintf(file, "%.3f\t%u\t%s\n", g_steps[i].ms, g_steps[i].decoded,
                         g_steps[i].name);
        std::fclose(file);
    }
};

CStepRecorder Recorder __attribute__((init_priority(101)));

}  // namespace
