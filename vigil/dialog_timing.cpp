/*
 * Holds one process-wide tick length, read when a countdown starts.
 */
#include "vigil/dialog_timing.h"

namespace {

UINT g_uDialogSecondMs = 1000;

}  // namespace

UINT DialogSecondMs()
{
    return g_uDialogSecondMs;
}

void SetDialogSecondMs(UINT milliseconds)
{
    // A timer already running keeps its old interval.
    g_uDialogSecondMs = milliseconds ? milliseconds : 1000;
}
