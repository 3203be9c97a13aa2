#include "viridel/color_mode.h"

#include "settings/settings_store.h"
#include "viridel/color_scheme_check.h"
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

// The mode is recorded as on, and the user's scheme leaves room for the green.
bool IsGreenDue()
{
    return IsModeRecordedOn() && JudgeGreen() == GreenVerdict::ALLOWED;
}

// Whether the green may be taken away (switched off, or at uninstall). Under High Contrast
// never: the colour written would overrule the scheme, and "orirgb" may predate it. With a
// light text only while the green itself is in place (the text was changed after it): the
// user can always have our green taken away, and otherwise the colour is the scheme's own.
GreenVerdict JudgeTakingGreenAway()
{
    const GreenVerdict verdict = JudgeGreen();
    if (verdict == GreenVerdict::LIGHT_TEXT && GetSysColor(COLOR_WINDOW) == VIRIDEL_GREEN)
        return GreenVerdict::ALLOWED;
    return verdict;
}

// A click the scheme leaves no room for: nothing changes, and the user learns why.
bool RefusedByScheme(IColorModeView &view, GreenVerdict verdict)
{
    if (verdict == GreenVerdict::ALLOWED)
        return false;
    view.RefreshView();
    view.TellUser(GreenRefusedText(verdict));
    return true;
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
    if (RefusedByScheme(view, JudgeGreen()))
        return 1;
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
    if (RefusedByScheme(view, JudgeTakingGreenAway()))
        return 1;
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
    if (!IsGreenDue())
        return;
    const COLORREF now = GetSysColor(COLOR_WINDOW);
    if (now != VIRIDEL_GREEN)
        RememberColor(now);
    SetWindowColor(VIRIDEL_GREEN);
    WriteRegistryColor(VIRIDEL_GREEN);
}

void KeepGreenAfterColourChange()
{
    if (!IsGreenDue())
        return;
    const COLORREF now = GetSysColor(COLOR_WINDOW);
    if (now == VIRIDEL_GREEN)
        return;
    RememberColor(now);
    SetWindowColor(VIRIDEL_GREEN);
    WriteRegistryColor(VIRIDEL_GREEN);
}

void RestoreColorForUninstall()
{
    if (!IsModeRecordedOn() || JudgeTakingGreenAway() != GreenVerdict::ALLOWED)
        return;
    WriteRegistryColor(VIRIDEL_WHITE);
    SetWindowColor(VIRIDEL_WHITE);
}
