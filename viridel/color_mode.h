#pragma once
// The eye-protection colour mode: the system window colour (COLOR_WINDOW) becomes a soft
// green for the running session and in the per-user registry, and goes back to the user's
// previous colour when the mode is switched off. Whether the mode is on is recorded in the
// settings file ("viridelmode"); the colour it replaced is kept there too ("orirgb").
// Where the user's scheme leaves no room for the green (High Contrast, a light window text:
// viridel/color_scheme_check.h) nothing here writes a window colour or records one.
#include <windows.h>

#include <string>

// The green, red 204, green 232, blue 207.
const COLORREF VIRIDEL_GREEN = RGB(204, 232, 207);
const COLORREF VIRIDEL_WHITE = RGB(255, 255, 255);
// The registry's form of a colour ("Control Panel\\Colors"): "R G B" in decimal.
std::wstring RegistryColorText(COLORREF colour);

// What switching the mode asks of the main window once the colour has changed.
class IColorModeView {
public:
    virtual void RefreshView() = 0;
    virtual void ReportUsage(const wchar_t *type) = 0;
    // Tells the user why a click changed nothing.
    virtual void TellUser(const wchar_t *text) = 0;

protected:
    ~IColorModeView() = default;
};

// The main window's commands for the two switch positions; both return 1 (handled). Where
// the scheme leaves no room for the green, a click changes nothing (the recorded mode
// included): the view shows the mode as recorded and the user is told why. Only a light text
// never keeps the user from switching off a green that is in place.
LRESULT TurnColorModeOn(IColorModeView &view);
LRESULT TurnColorModeOff(IColorModeView &view);
// At start-up: while the mode is recorded as on, green comes back (a theme change, another
// program or a fresh log-on may have lost it).
void ReapplyColorMode();
// After the system colours changed (a theme, High Contrast going off): while the mode is
// recorded as on and a window colour other than the green is in place, the green comes back
// and the colour the change brought is remembered. A green already in place is left alone,
// so the system's notice of our own change ends here.
void KeepGreenAfterColourChange();
// For the uninstaller: while the mode is recorded as on, the window colour becomes white;
// not under High Contrast, nor with a light text unless the green is in place.
void RestoreColorForUninstall();
