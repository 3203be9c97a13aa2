#pragma once
// The length of one second on the countdown timers of the daemon's two windows (the
// prompt's ten seconds, the rest window's minutes and seconds), in milliseconds. It is 1000
// in the product; the daemon's test build shortens it, as it shortens the scheduler's step,
// so that hundreds of prompts and rests pass unattended in minutes.
#include <windows.h>

UINT DialogSecondMs();
// Set once at start-up, before the worker runs; 0 is taken as 1000.
void SetDialogSecondMs(UINT milliseconds);
