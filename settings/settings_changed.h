#pragma once
// Posted to the eye-care program's main window after a settings window has saved
// "interval" and "resttime"; no parameters. The listener reads both keys again.
#include <windows.h>

const UINT WM_SETTINGS_CHANGED = WM_USER + 500;
