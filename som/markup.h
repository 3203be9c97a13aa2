#pragma once
// The markup of text elements: one line of UTF-16 text whose style is set by inline tags
// "{&#body}". "a=target" / "/a" open and close a link, "color=N" / "/color" and
// "acolor=N" / "/acolor" set the text and link colour (0x00BBGGRR; "#" or "0x" for hex),
// "font=N" / "/font" pick SomFonts entry N - 1. Each kind keeps a stack whose bottom entry
// is never popped, so unbalanced closers are harmless. There are no escapes: whatever is
// not part of a complete tag is shown as written.
//
// ParseMarkup is a pure function of its input; fonts are named by their index into
// SomFonts so that the result does not depend on the font table having been made.
#include <string>
#include <vector>

struct SomMarkupRun {
    std::wstring text;  // never empty
    int font;           // index into SomFonts, or -1 for the element's default font
    int color;          // 0x00BBGGRR, negative for the element's default colour
    std::wstring link;  // link target; empty when the run is not a link
};

// Splits markup into runs of equal style, in text order. Null counts as empty.
std::vector<SomMarkupRun> ParseMarkup(const wchar_t *markup);

// The number of a "color=" or "acolor=" tag: hex after "#" or "0x"/"0X", else decimal,
// converted as wcstol does (blanks, a sign, saturation at the 32-bit limits, no digits = 0).
int ParseMarkupColor(const wchar_t *value);

// A link "button:N" (prefix in any case) names the command N, hex after "0x"/"0X", else
// decimal. Returns false for any other link, which is opened with the shell instead.
bool ParseButtonLink(const std::wstring &link, int *command);
