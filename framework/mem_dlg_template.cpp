/*
 * Serialises a dialog header into consecutive WORDs in the order the dialog manager reads them;
 * until Create has run, the buffer is empty and the template counts as invalid.
 */
#include "framework/mem_dlg_template.h"

void CMemDlgTemplate::Create(LPCWSTR caption, short x, short y, short cx, short cy, DWORD style,
                             DWORD exStyle, LPCWSTR fontName, WORD pointSize)
{
    m_words.clear();
    if (fontName)
        style |= DS_SETFONT;
    // DLGTEMPLATE: style, extended style, item count, x, y, cx, cy.
    AddDword(style);
    AddDword(exStyle);
    // The item count is one WORD, so the coordinates follow at word 5 without padding.
    m_words.push_back(0);
    for (short value : {x, y, cx, cy})
        m_words.push_back(static_cast<WORD>(value));
    m_words.push_back(0);  // no menu
    m_words.push_back(0);  // the standard dialog class
    AddString(caption ? caption : L"");
    if (fontName) {
        m_words.push_back(pointSize);
        AddString(fontName);
    }
}

const DLGTEMPLATE *CMemDlgTemplate::GetTemplatePtr() const
{
    // The pointer goes stale at the next Create or Reset.
    return m_words.empty() ? nullptr : reinterpret_cast<const DLGTEMPLATE *>(m_words.data());
}

void CMemDlgTemplate::AddDword(DWORD value)
{
    // Low word first, as a little-endian DWORD lies in memory: 0x80C80000 becomes 0x0000, 0x80C8.
    m_words.push_back(LOWORD(value));
    m_words.push_back(HIWORD(value));
}

void CMemDlgTemplate::AddString(LPCWSTR text)
{
    for (; *text; ++text)
        m_words.push_back(static_cast<WORD>(*text));
    m_words.push_back(0);
}
