#pragma once
// CSomTextWnd: one line of text styled by inline markup (som/markup.h). The element splits
// its markup into runs, measures them once per change and places them side by side,
// aligned at their bottom edges. Link runs show a hand cursor and the hover colour; a click
// on a "button:N" link reports command N to the host window, any other link is opened with
// the shell.
//
// To a screen reader the element is a link when its text has one (the windows' link texts
// are one link each), static text otherwise, and its name is its text without the markup.
#include "som/clickable.h"
#include "som/som_wnd.h"
#include "som/wnd_manager.h"

#include <string>
#include <vector>

struct SomTextRun {
    std::wstring text;  // never empty
    RECT rect;          // in element coordinates, set by Layout
    HFONT font;         // one of SomFonts, or null for the element's default font
    int color;          // 0x00BBGGRR, negative for the default
    std::wstring link;  // empty when the run is not a link
};

class CSomTextWnd : public CSomWnd, public ISomClickable, public ISomDpiAware {
public:
    CSomTextWnd();

    void OnCreate() override;
    void OnPaint(HDC hdc, int limit, int part) override;
    void OnCaptureChanged() override;
    BOOL OnSetCursor(const POINT *pt) override;
    BOOL OnLButtonDown(const POINT *pt) override;
    BOOL OnLButtonUp(const POINT *pt) override;
    BOOL OnLButtonDblClk(const POINT *pt) override;
    BOOL OnMouseMove(const POINT *pt) override;
    // Tracks the link at the point as a move does: the host enters an element without a move
    // when it appears under a still pointer or is pressed before any move reached it.
    void OnMouseEnter(const POINT *pt) override;
    void OnMouseLeave() override;
    // Measures the runs again in the fonts for the host's new DPI.
    void OnDpiChanged() override { Layout(); }

    // What a click on the first link does.
    void Click() override;
    bool IsHot() const override { return m_nHoverRun != -1; }
    bool IsPressed() const override { return m_nPressedRun != -1; }

    // Parses, lays out and redraws; the current markup again changes nothing. Null is empty.
    // The accessible name follows the new text.
    void SetText(const wchar_t *markup);
    // Setters that change what the element shows end in InvalidateWnd (som/som_wnd.h).
    // Colour of non-link runs without a colour of their own.
    void SetColor(COLORREF color);
    // Font of runs without a font of their own (one of SomFonts); lays the runs out again.
    void SetFont(HFONT font);
    // Width limit for the autosized element and for painting; -1 for none.
    void SetMaxWidth(int maxWidth);
    // Measures and places the runs; with SOMWS_AUTOSIZE the element takes their size.
    void Layout();

    const std::wstring &Markup() const { return m_strMarkup; }
    const std::vector<SomTextRun> &Runs() const { return m_runs; }
    HFONT DefaultFont() const { return m_hDefaultFont; }
    int HoverRun() const { return m_nHoverRun; }
    int PressedRun() const { return m_nPressedRun; }

private:
    void DrawRun(HDC hdc, int index, int limit);
    int RunAt(const POINT *pt) const;
    void RedrawRun(int index);
    // Sends the command of a "button:" link or opens any other link with the shell; the
    // window's handler may destroy the element.
    void ActivateLink(const std::wstring &link);
    // Tells accessibility clients when hot or pressed differ from what they were.
    void NotifyStateChange(bool wasHot, bool wasPressed);

    std::wstring m_strMarkup;
    std::vector<SomTextRun> m_runs;
    HFONT m_hDefaultFont;
    COLORREF m_crText = RGB(0, 0, 0);
    COLORREF m_crLink = RGB(0, 78, 152);
    COLORREF m_crHover = RGB(3, 112, 218);
    int m_nMaxWidth = -1;
    int m_nHoverRun = -1;
    int m_nPressedRun = -1;
    // Where the pointer was last seen over the element, while the host has it as hover.
    bool m_bPointerIn = false;
    POINT m_ptPointer = {};
};
