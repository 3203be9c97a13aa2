#pragma once
// Marks at the end of each step of the eye-care program's start-up. The program itself records
// nothing: no recorder is installed, and a mark costs one test. The bench's timed build of the
// program installs a recorder before any static initialiser of the program runs, and prints
// how long each step took.
using StartupStepRecorder = void (*)(const char *step);
extern StartupStepRecorder g_pfnStartupStepRecorder;

inline void MarkStartupStep(const char *step)
{
    if (g_pfnStartupStepRecorder)
        g_pfnStartupStepRecorder(step);
}
