#include "settings/settings_listing.h"

namespace {

// The text as a sequence of code units: bytes, or UTF-16 little-endian pairs.
class CListingText {
public:
    CListingText(const unsigned char *bytes, size_t size) : m_pBytes(bytes), m_nSize(size)
    {
        if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
            m_bWide = true;
            m_nPos = 2;
        } else if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            m_nPos = 3;
        }
        // A wide text with an odd byte at its end was cut off inside a character.
        m_nEnd = m_bWide ? m_nPos + (size - m_nPos) / 2 * 2 : size;
    }
    bool CutInsideACharacter() const { return m_nEnd != m_nSize; }
    size_t Start() const { return m_nPos; }
    size_t End() const { return m_nEnd; }
    size_t UnitSize() const { return m_bWide ? 2 : 1; }
    char16_t At(size_t pos) const
    {
        return m_bWide ? static_cast<char16_t>(m_pBytes[pos] | m_pBytes[pos + 1] << 8)
                       : static_cast<char16_t>(m_pBytes[pos]);
    }

private:
    const unsigned char *m_pBytes;
    size_t m_nSize;
    size_t m_nPos = 0;
    size_t m_nEnd = 0;
    bool m_bWide = false;
};

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r';
}

char16_t FoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// One line of the text, [begin, end) in bytes, without its line end.
struct Line {
    const CListingText *text;
    size_t begin, end;

    void TrimBlanks()
    {
        const size_t unit = text->UnitSize();
        while (begin < end && IsBlank(text->At(begin)))
            begin += unit;
        while (end > begin && IsBlank(text->At(end - unit)))
            end -= unit;
    }
    bool Empty() const { return begin >= end; }
    char16_t First() const { return text->At(begin); }
    // The first position of `c`, or `end` when it does not occur.
    size_t Find(char16_t c) const
    {
        for (size_t pos = begin; pos < end; pos += text->UnitSize()) {
            if (text->At(pos) == c)
                return pos;
        }
        return end;
    }
    bool NameIs(const char16_t *name) const
    {
        size_t pos = begin;
        for (; *name; ++name, pos += text->UnitSize()) {
            if (pos >= end || FoldAscii(text->At(pos)) != FoldAscii(*name))
                return false;
        }
        return pos == end;
    }
};

}  // namespace

SettingsListingAnswer FindKeyInSettingsListing(const unsigned char *bytes, size_t size,
                                               const char16_t *section, const char16_t *key)
{
    const CListingText text(bytes, size);
    const size_t unit = text.UnitSize();
    // A rewrite ends every line it writes; a text whose last line has no end is still being
    // written (or was cut off inside a character).
    if (text.CutInsideACharacter() || text.End() == text.Start() ||
        text.At(text.End() - unit) != u'\n')
        return SettingsListingAnswer::Unsettled;

    bool inSection = false, sawSection = false;
    size_t lineBegin = text.Start();
    for (size_t pos = text.Start(); pos < text.End(); pos += unit) {
        if (text.At(pos) != u'\n')
            continue;
        Line line{&text, lineBegin, pos};
        lineBegin = pos + unit;
        line.TrimBlanks();
        if (line.Empty() || line.First() == u';')
            continue;
        if (line.First() == u'[') {
            Line name{&text, line.begin + unit, line.Find(u']')};
            name.TrimBlanks();
            inSection = name.NameIs(section);
            sawSection = sawSection || inSection;
            continue;
        }
        if (!inSection)
            continue;
        const size_t equals = line.Find(u'=');
        Line name{&text, line.begin, equals};
        name.TrimBlanks();
        if (!name.NameIs(key))
            continue;
        if (equals == line.end)
            return SettingsListingAnswer::KeyAbsent;
        Line value{&text, equals + unit, line.end};
        value.TrimBlanks();
        return value.Empty() ? SettingsListingAnswer::KeyAbsent
                             : SettingsListingAnswer::KeyHasValue;
    }
    // The section not yet written is a rewrite that has not reached it; a file that really
    // lacks it costs a wait that ends in "missing", never a wrong answer.
    return sawSection ? SettingsListingAnswer::KeyAbsent : SettingsListingAnswer::Unsettled;
}
