#pragma once
// Whether the user's own colour scheme leaves room for the eye-protection green. High
// Contrast decides every colour itself, and a light window text (a custom scheme) cannot be
// read on the green; in both cases the program writes no window colour at all.
#include <windows.h>

enum class GreenVerdict {
    ALLOWED,
    HIGH_CONTRAST,  // High Contrast is on
    LIGHT_TEXT,     // the window text has less than 4.5:1 contrast against the green
};

// Asks the system whether High Contrast is on (SPI_GETHIGHCONTRAST, HCF_HIGHCONTRASTON).
// Wine always answers no, and cannot switch it on; tests put their answer here.
using HighContrastQuery = bool (*)();
extern HighContrastQuery g_pfnIsHighContrastOn;

// The contrast ratio of two colours (1 to 21), from their relative luminances in sRGB.
double ContrastRatio(COLORREF first, COLORREF second);
// The verdict for the running session: High Contrast first, then the window text colour.
GreenVerdict JudgeGreen();
// What the user is told when a click on the colour switch is refused; null for ALLOWED.
const wchar_t *GreenRefusedText(GreenVerdict verdict);
