/*
 * Turns a marked-up string into runs of equal style in one scan from left to right. Plain
 * characters gather in a buffer. A complete tag first flushes that buffer under the style in force
 * and only then changes the style, so it affects just the text after it. The rule table picks the
 * change by the body's prefix; a body that matches no rule is dropped from the output. The stacks
 * are independent, so tags of different kinds may overlap without nesting.
 */
#include "som/markup.h"

#include <cwchar>

namespace {

const wchar_t kTagOpen[] = L"{&#";
// Must equal the length of kTagOpen without its terminator: the scan compares this many characters
// and skips as many to reach the body.
const size_t kTagOpenLength = 3;
const int kFontCount = 8;

bool HasPrefixNoCase(const wchar_t *text, const wchar_t *prefix)
{
    return _wcsnicmp(text, prefix, wcslen(prefix)) == 0;
}

bool HasHexPrefix(const wchar_t *text)
{
    return text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
}

// A style stack whose bottom entry stays: closing more tags than were opened does nothing.
template <class T> class CStyleStack {
public:
    explicit CStyleStack(T bottom) : m_items{bottom} {}
    void Push(const T &value) { m_items.push_back(value); }
    void Pop()
    {
        if (m_items.size() > 1)
            m_items.pop_back();
    }
    const T &Top() const { return m_items.back(); }

private:
    std::vector<T> m_items;
};

struct CMarkupStyle {
    CStyleStack<int> fonts{-1};
    CStyleStack<int> colors{-1};
    CStyleStack<int> linkColors{-1};
    CStyleStack<std::wstring> links{std::wstring()};
};

struct TagRule {
    const wchar_t *prefix;
    void (*apply)(CMarkupStyle &style, const wchar_t *rest);
};

// Bodies are matched by prefix in this order, so "/acolor" must come before "/a", and
// anything beginning "/a" or "/color" counts as that closer.
const TagRule kTagRules[] = {
    {L"a=", [](CMarkupStyle &s, const wchar_t *rest) { s.links.Push(rest); }},
    {L"/acolor", [](CMarkupStyle &s, const wchar_t *) { s.linkColors.Pop(); }},
    {L"/a", [](CMarkupStyle &s, const wchar_t *) { s.links.Pop(); }},
    {L"acolor=",
     [](CMarkupStyle &s, const wchar_t *rest) { s.linkColors.Push(ParseMarkupColor(rest)); }},
    {L"font=",
     [](CMarkupStyle &s, const wchar_t *rest) {
         // "font=3" pushes index 2. A number outside 1 to kFontCount, or no digits (read as 0),
         // pushes nothing, so the font in force goes on.
         long n = wcstol(rest, nullptr, 10);
         if (n >= 1 && n <= kFontCount)
             s.fonts.Push(static_cast<int>(n - 1));
     }},
    {L"/font", [](CMarkupStyle &s, const wchar_t *) { s.fonts.Pop(); }},
    {L"color=",
     [](CMarkupStyle &s, const wchar_t *rest) { s.colors.Push(ParseMarkupColor(rest)); }},
    {L"/color", [](CMarkupStyle &s, const wchar_t *) { s.colors.Pop(); }},
};

void ApplyTag(CMarkupStyle &style, const std::wstring &body)
{
    for (const TagRule &rule : kTagRules) {
        if (HasPrefixNoCase(body.c_str(), rule.prefix)) {
            rule.apply(style, body.c_str() + wcslen(rule.prefix));
            return;
        }
    }
}

void FlushRun(std::wstring &gathered, const CMarkupStyle &style, std::vector<SomMarkupRun> &runs)
{
    // Adjacent tags have no text between them and so make no run.
    if (gathered.empty())
        return;
    const std::wstring &link = style.links.Top();
    // Inside a link the text colour is ignored: "color=" there shows only once the link is closed.
    // An "a=" with no target pushes an empty string and so counts as no link.
    int color = link.empty() ? style.colors.Top() : style.linkColors.Top();
    runs.push_back({gathered, style.fonts.Top(), color, link});
    gathered.clear();
}

}  // namespace

int ParseMarkupColor(const wchar_t *value)
{
    // long is 32 bits on this platform, so wcstol saturates exactly at the colour's limits.
    if (value[0] == L'#')
        return wcstol(value + 1, nullptr, 16);
    // Base 10 would stop at the "x": "0x10" gives 16 here but would give 0 below.
    if (HasHexPrefix(value))
        return wcstol(value + 2, nullptr, 16);
    return wcstol(value, nullptr, 10);
}

bool ParseButtonLink(const std::wstring &link, int *command)
{
    const wchar_t kButton[] = L"button:";
    if (!HasPrefixNoCase(link.c_str(), kButton))
        return false;
    // "button:0x1F" gives 31. "button:" without digits gives command 0 and still returns true; for
    // other links *command is left untouched.
    const wchar_t *number = link.c_str() + wcslen(kButton);
    *command = HasHexPrefix(number) ? wcstol(number + 2, nullptr, 16) : wcstol(number, nullptr, 10);
    return true;
}

std::vector<SomMarkupRun> ParseMarkup(const wchar_t *markup)
{
    std::vector<SomMarkupRun> runs;
    const std::wstring text = markup ? markup : L"";
    // A tag needs a "}" somewhere after its "{"; past the last "}" every "{&#" is plain text.
    const size_t lastClose = text.rfind(L'}');
    CMarkupStyle style;
    std::wstring gathered;
    size_t i = 0;
    while (i < text.size()) {
        if (lastClose != std::wstring::npos && i < lastClose &&
            text.compare(i, kTagOpenLength, kTagOpen) == 0) {
            // Always finds a brace: i is before the last "}" and the three characters at i are not
            // one. For "{&#/a}x" at i = 0, close is 5, the body is the 5 - 0 - 3 = 2 characters
            // "/a", and the scan goes on at 6.
            size_t close = text.find(L'}', i + kTagOpenLength);
            FlushRun(gathered, style, runs);
            ApplyTag(style, text.substr(i + kTagOpenLength, close - i - kTagOpenLength));
            i = close + 1;
        } else {
            gathered += text[i];
            ++i;
        }
    }
    FlushRun(gathered, style, runs);
    return runs;
}
