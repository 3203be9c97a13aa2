#pragma once
// The eight shared fonts: the default GUI font's description with face "Tahoma", at em
// heights 11, 12, 13 and 16 pixels, each normal and bold. The markup tag "font=N" selects
// entry N - 1. The table owns the fonts; users select or store them, never delete them.
// The eight are made together on the first read of any of them.
#include <windows.h>

enum {
    SOMFONT_11 = 0,
    SOMFONT_11_BOLD,
    SOMFONT_12,
    SOMFONT_12_BOLD,
    SOMFONT_13,
    SOMFONT_13_BOLD,
    SOMFONT_16,
    SOMFONT_16_BOLD,
    SOMFONT_COUNT
};

// Reads as an array of the eight: SomFonts[SOMFONT_12]. An entry that could not be made is null.
class CSomFontTable {
public:
    HFONT operator[](int index) const;
};
extern const CSomFontTable SomFonts;

// Makes the eight fonts now, unless they are made already.
void CreateSomFonts();
// Deletes the eight fonts, entry 7 first, and every copy made for another DPI; a later read
// makes them again.
void DestroySomFonts();
// Whether the eight are made.
bool SomFontsMade();

// Shared font `font` (one of SomFonts) for text shown at `dpi`: the entry itself at 96 DPI,
// otherwise the same description at the em height scaled to the DPI, made on first use and
// owned by the table like the entries. Any other font (null too) comes back unchanged.
HFONT SomFontForDpi(HFONT font, UINT dpi);

// Width of `length` UTF-16 units of `text` (-1: up to the NUL) in `font`, measured in the
// shared memory DC; `size` (may be null) gets width and cell height. 0 when it cannot be taken.
int MeasureText(HFONT font, int length, const wchar_t *text, SIZE *size);
