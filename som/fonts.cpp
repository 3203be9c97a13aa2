#include "som/fonts.h"

#include "som/som_resources.h"

#include <cwchar>

HFONT SomFonts[SOMFONT_COUNT];

void CreateSomFonts()
{
    for (HFONT &font : SomFonts)
        font = nullptr;
    LOGFONTW description = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(description), &description);
    std::wcsncpy(description.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
    description.lfFaceName[LF_FACESIZE - 1] = L'\0';

    // The smallest normal entry keeps the default GUI font's own weight.
    description.lfHeight = -11;
    SomFonts[SOMFONT_11] = CreateFontIndirectW(&description);
    description.lfWeight = FW_BOLD;
    SomFonts[SOMFONT_11_BOLD] = CreateFontIndirectW(&description);

    const struct {
        LONG height;
        int normal, bold;
    } sizes[] = {
        {-12, SOMFONT_12, SOMFONT_12_BOLD},
        {-13, SOMFONT_13, SOMFONT_13_BOLD},
        {-16, SOMFONT_16, SOMFONT_16_BOLD},
    };
    for (const auto &size : sizes) {
        description.lfHeight = size.height;
        description.lfWeight = FW_NORMAL;
        SomFonts[size.normal] = CreateFontIndirectW(&description);
        description.lfWeight = FW_BOLD;
        SomFonts[size.bold] = CreateFontIndirectW(&description);
    }
}

void DestroySomFonts()
{
    for (int i = SOMFONT_COUNT - 1; i >= 0; --i) {
        if (SomFonts[i])
            DeleteObject(SomFonts[i]);
        SomFonts[i] = nullptr;
    }
}

int MeasureText(HFONT font, int length, const wchar_t *text, SIZE *size)
{
    // A null font selects nothing; the text is then measured in the DC's current font.
    HGDIOBJ previous = SelectObject(SomMemDC, font);
    const int count = length < 0 ? static_cast<int>(std::wcslen(text)) : length;
    SIZE extent = {};
    const BOOL measured = GetTextExtentPoint32W(SomMemDC, text, count, &extent);
    if (previous)
        SelectObject(SomMemDC, previous);
    if (!measured)
        extent = SIZE{};
    if (size)
        *size = extent;
    return extent.cx;
}
