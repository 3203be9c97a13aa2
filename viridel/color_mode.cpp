/*
 * Switches the system window colour between green and the colour it replaced. Each change goes two
 * ways: SetSysColors recolours the running session, and the registry text keeps the colour for
 * later log-ons. The settings file carries the state between runs, so switching off, start-up and
 * uninstall can act on what an earlier run recorded.
 */
#include "viridel/color_mode.h"

#include "settings/settings_store.h"
#include "viridel/user_registry.h"

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

const wchar_t kColorsKey[] = L"Control Panel\\Colors";
const wchar_t kWindowValue[] = L"Window";

// Only the exact text "true" counts as on; an empty or different text counts as off.
bool IsModeRecordedOn()
{
    std::wstring mode;
    ReadSettingThroughWrites(L"viridelmode", mode);
    return mode == L"true";
}

void WriteRegistryColor(COLORREF colour)
{
    WriteUserRegString(kColorsKey, kWindowValue, RegistryColorText(colour).c_str());
}

void SetWindowColor(COLORREF colour)
{
    const INT index = COLOR_WINDOW;
    SetSysColors(1, &index, &colour);
}

void RememberColor(COLORREF colour)
{
    // One decimal number, not the registry's three: VIRIDEL_GREEN is stored as 13625548 (204 + 232
    // * 256 + 207 * 65536).
    wchar_t text[16];
    std::swprintf(text, 16, L"%d", static_cast<int>(colour));
    WriteSetting(L"orirgb", text);
}

// The colour "orirgb" holds, or white when none is stored. A text without digits, or a
// number that is no colour reference (negative, or above 0x00FFFFFF), counts as none:
// restoring it would make the window colour black or worse, for the session and for good.
COLORREF RememberedColor()
{
    std::wstring text;
    ReadSettingThroughWrites(L"orirgb", text);
    const wchar_t *start = text.c_str();
    wchar_t *end = nullptr;
    const long long value = std::wcstoll(start, &end, 10);
    if (end == start || value < 0 || value > 0x00FFFFFF)
        return VIRIDEL_WHITE;
    return static_cast<COLORREF>(value);
}

}  // namespace

std::wstring RegistryColorText(COLORREF colour)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"%d %d %d", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

LRESULT TurnColorModeOn(IColorModeView &view)
{
    // Read before SetWindowColor, which would make this call return green.
    const COLORREF before = GetSysColor(COLOR_WINDOW);
    WriteSetting(L"viridelmode", L"true");
    RememberColor(before);
    WriteRegistryColor(VIRIDEL_GREEN);
    SetWindowColor(VIRIDEL_GREEN);
    view.RefreshView();
    view.ReportUsage(L"eyeon");
    return 1;
}

LRESULT TurnColorModeOff(IColorModeView &view)
{
    WriteSetting(L"viridelmode", L"false");
    const COLORREF restore = RememberedColor();
    view.RefreshView();
    WriteRegistryColor(restore);
    SetWindowColor(restore);
    view.ReportUsage(L"eyeoff");
    return 1;
}

void ReapplyColorMode()
{
    if (!IsModeRecordedOn())
        return;
    const COLORREF now = GetSysColor(COLOR_WINDOW);
    // When green is still showing, "orirgb" must stay as it is: saving green over it would lose
    // the colour to go back to.
    if (now != VIRIDEL_GREEN)
        RememberColor(now);
    SetWindowColor(VIRIDEL_GREEN);
    WriteRegistryColor(VIRIDEL_GREEN);
}

void RestoreColorForUninstall()
{
    // With the mode off, the window colour is the user's own and stays untouched.
    if (!IsModeRecordedOn())
        return;
    WriteRegistryColor(VIRIDEL_WHITE);
    SetWindowColor(VIRIDEL_WHITE);
}
