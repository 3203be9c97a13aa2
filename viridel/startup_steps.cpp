/*
 * Holds the hook that start-up marks test and call.
 */
#include "viridel/startup_steps.h"

// Constant-initialised, so no initialiser overwrites a recorder installed early.
StartupStepRecorder g_pfnStartupStepRecorder = nullptr;
