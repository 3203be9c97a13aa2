/*
 * Keeps one table of eight GDI fonts and, for each other DPI asked for, a set of eight scaled
 * copies. A read through SomFonts makes the table when needed; SomFontForDpi finds a font's index
 * by its handle and returns the same index of the set. FontsLock guards making and deleting the
 * table, ScaledFontsLock the list of sets. SomFontForDpi reads the table while it holds
 * ScaledFontsLock, and that read may take FontsLock, so code holding FontsLock must not wait for
 * ScaledFontsLock.
 */
#include "som/fonts.h"

#include "som/som_resources.h"

#include "som/dpi_scale.h"

#include <cwchar>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

const CSomFontTable SomFonts;

namespace {

HFONT Fonts[SOMFONT_COUNT];
// Set once the eight are made; read on every use.
std::atomic<bool> FontsMade{false};
std::mutex FontsLock;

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
    std::lock_guard<std::mutex> hold(FontsLock);
    // A thread that waited for the lock finds the fonts already made; making them again would leak
    // the first eight.
    if (FontsMade.load())
        return;
    for (HFONT &font : Fonts)
        font = nullptr;
    LOGFONTW description = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(description), &description);
    std::wcsncpy(description.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
    description.lfFaceName[LF_FACESIZE - 1] = L'\0';

    // The smallest normal entry keeps the default GUI font's own weight.
    description.lfHeight = -11;
    Fonts[SOMFONT_11] = CreateFontIndirectW(&description);
    description.lfWeight = FW_BOLD;
    Fonts[SOMFONT_11_BOLD] = CreateFontIndirectW(&description);

    const struct {
        LONG height;
        int normal, bold;
    } sizes[] = {
        {-12, SOMFONT_12, SOMFONT_12_BOLD},
        {-13, SOMFONT_13, SOMFONT_13_BOLD},
        {-16, SOMFONT_16, SOMFONT_16_BOLD},
    };
    for (const auto &size : sizes) {
        // A negative height asks GDI for the em height; a positive one would mean the cell height,
        // internal leading included.
        description.lfHeight = size.height;
        description.lfWeight = FW_NORMAL;
        Fonts[size.normal] = CreateFontIndirectW(&description);
        description.lfWeight = FW_BOLD;
        Fonts[size.bold] = CreateFontIndirectW(&description);
    }
    // Set last, so a reader that sees true in operator[] also sees the handles written before it.
    FontsMade.store(true);
}

HFONT CSomFontTable::operator[](int index) const
{
    if (!FontsMade.load(std::memory_order_acquire))
        CreateSomFonts();
    return index >= 0 && index < SOMFONT_COUNT ? Fonts[index] : nullptr;
}

bool SomFontsMade()
{
    return FontsMade.load();
}

void DestroySomFonts()
{
    {
        std::lock_guard<std::mutex> hold(ScaledFontsLock);
        for (ScaledFonts &set : FontsForOtherDpis()) {
            for (int i = SOMFONT_COUNT - 1; i >= 0; --i) {
                if (set.fonts[i])
                    DeleteObject(set.fonts[i]);
            }
        }
        FontsForOtherDpis().clear();
    }
    std::lock_guard<std::mutex> hold(FontsLock);
    for (int i = SOMFONT_COUNT - 1; i >= 0; --i) {
        if (Fonts[i])
            DeleteObject(Fonts[i]);
        Fonts[i] = nullptr;
    }
    FontsMade.store(false);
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
    // Only the table's own handles match, so a copy that is already scaled comes back as it is and
    // is not scaled twice.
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
    // All eight are made together. One that fails stays null in the stored set, and the unscaled
    // entry stands in for it until DestroySomFonts.
    ScaledFonts set = {dpi, {}};
    const SomDpi scale{dpi};
    for (int i = 0; i < SOMFONT_COUNT; ++i) {
        LOGFONTW description = {};
        if (!SomFonts[i] || !GetObjectW(SomFonts[i], sizeof(description), &description))
            continue;
        // The sign is kept: at 144 DPI, -11 gives -16.5, rounded to -17, and -12 gives -18.
        description.lfHeight = scale.Scale(description.lfHeight);
        set.fonts[i] = CreateFontIndirectW(&description);
    }
    try {
        FontsForOtherDpis().push_back(set);
    } catch (const std::bad_alloc &) {
        // The set was not stored, so nothing else would delete these copies.
        for (HFONT made : set.fonts) {
            if (made)
                DeleteObject(made);
        }
        return font;
    }
    return set.fonts[index] ? set.fonts[index] : font;
}
