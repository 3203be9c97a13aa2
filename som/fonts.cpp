#include "som/fonts.h"

#include "som/som_resources.h"

#include "som/dpi_scale.h"

#include <cwchar>
#include <mutex>
#include <new>
#include <vector>

HFONT SomFonts[SOMFONT_COUNT];

namespace {

// The eight entries made again for one DPI other than 96.
struct ScaledFonts {
    UINT dpi;
    HFONT fonts[SOMFONT_COUNT];
};

// Windows on several threads (the daemon's) may ask at once.
std::mutex ScaledFontsLock;

std::vector<ScaledFonts> &FontsForOtherDpis()
{
    static std::vector<ScaledFonts> sets;
    return sets;
}

}  // namespace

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
    std::lock_guard<std::mutex> hold(ScaledFontsLock);
    for (ScaledFonts &set : FontsForOtherDpis()) {
        for (int i = SOMFONT_COUNT - 1; i >= 0; --i) {
            if (set.fonts[i])
                DeleteObject(set.fonts[i]);
        }
    }
    FontsForOtherDpis().clear();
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

HFONT SomFontForDpi(HFONT font, UINT dpi)
{
    if (!font || dpi == SOM_BASE_DPI || dpi == 0)
        return font;
    int index = -1;
    for (int i = 0; i < SOMFONT_COUNT; ++i) {
        if (SomFonts[i] == font)
            index = i;
    }
    if (index < 0)
        return font;
    std::lock_guard<std::mutex> hold(ScaledFontsLock);
    for (const ScaledFonts &set : FontsForOtherDpis()) {
        if (set.dpi == dpi)
            return set.fonts[index] ? set.fonts[index] : font;
    }
    ScaledFonts set = {dpi, {}};
    const SomDpi scale{dpi};
    for (int i = 0; i < SOMFONT_COUNT; ++i) {
        LOGFONTW description = {};
        if (!SomFonts[i] || !GetObjectW(SomFonts[i], sizeof(description), &description))
            continue;
        description.lfHeight = scale.Scale(description.lfHeight);
        set.fonts[i] = CreateFontIndirectW(&description);
    }
    try {
        FontsForOtherDpis().push_back(set);
    } catch (const std::bad_alloc &) {
        for (HFONT made : set.fonts) {
            if (made)
                DeleteObject(made);
        }
        return font;
    }
    return set.fonts[index] ? set.fonts[index] : font;
}
