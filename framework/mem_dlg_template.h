#pragma once
// CMemDlgTemplate: a dialog template built in memory. It describes the dialog window only:
// style, extended style, position and size in dialog units, a caption and a font; no menu,
// the standard dialog class and no controls (our dialogs draw their content themselves).
#include <windows.h>
#include <vector>

class CMemDlgTemplate {
public:
    // A font name adds DS_SETFONT to the style; the dialog units then follow that font at
    // pointSize points. A null caption is an empty one.
    void Create(LPCWSTR caption, short x, short y, short cx, short cy, DWORD style, DWORD exStyle,
                LPCWSTR fontName = nullptr, WORD pointSize = 0);
    void Reset() { m_words.clear(); }
    bool IsValid() const { return !m_words.empty(); }
    const DLGTEMPLATE *GetTemplatePtr() const;

private:
    void AddDword(DWORD value);
    void AddString(LPCWSTR text);

    // WORD-sized pieces, so that every field lands on the alignment the format asks for; the
    // vector's storage is aligned for the DWORDs at its start.
    std::vector<WORD> m_words;
};
