#pragma once
// Both programs look for one plain ASCII word anywhere in their command line, in any letter
// case. Only A-Z are folded: a look-alike spelled with other letters is a different word.
#include <string>

inline bool CommandLineHasWord(const wchar_t *arguments, const wchar_t *lowerCaseWord)
{
    if (!arguments)
        return false;
    std::wstring lower = arguments;
    for (wchar_t &c : lower) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return lower.find(lowerCaseWord) != std::wstring::npos;
}
