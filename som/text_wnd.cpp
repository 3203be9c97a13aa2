#include "som/text_wnd.h"

#include "som/fonts.h"
#include "som/markup.h"
#include "som/wnd_manager.h"

#include <oleacc.h>
#include <shellapi.h>

namespace {

// What a sighted user reads: the runs' characters, without the blanks around the whole.
std::wstring PlainText(const std::vector<SomTextRun> &runs)
{
    std::wstring text;
    for (const SomTextRun &run : runs)
        text += run.text;
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return L"";
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

bool HasLink(const std::vector<SomTextRun> &runs)
{
    for (const SomTextRun &run : runs) {
        if (!run.link.empty())
            return true;
    }
    return false;
}

}  // namespace

CSomTextWnd::CSomTextWnd() : m_hDefaultFont(SomFonts[SOMFONT_12])
{
    m_dwAccRole = ROLE_SYSTEM_STATICTEXT;
    Layout();
}

void CSomTextWnd::OnCreate()
{
    m_dwFlags |= SOMWS_TRANSPARENT;
    m_nHoverRun = -1;
    m_nPressedRun = -1;
    Layout();
}

void CSomTextWnd::SetText(const wchar_t *markup)
{
    std::wstring text = markup ? markup : L"";
    if (text == m_strMarkup)
        return;
    const bool wasHot = IsHot(), wasPressed = IsPressed();
    // The host answers with OnCaptureChanged before this returns, which ends the press.
    if (m_nPressedRun != -1 && m_pManager)
        m_pManager->ReleaseWndCapture(this);
    m_nHoverRun = -1;
    m_nPressedRun = -1;
    m_runs.clear();
    m_strMarkup = text;
    for (const SomMarkupRun &run : ParseMarkup(m_strMarkup.c_str())) {
        HFONT font = run.font < 0 ? nullptr : SomFonts[run.font];
        m_runs.push_back({run.text, RECT{}, font, run.color, run.link});
    }
    Layout();
    // The host keeps the element as hover while the pointer stays still over it: the link
    // now under the pointer is hovered, so a click without a move still reaches it.
    if (m_bPointerIn) {
        const int hit = RunAt(&m_ptPointer);
        if (hit != -1 && !m_runs[hit].link.empty())
            m_nHoverRun = hit;
    }
    InvalidateWnd();
    m_dwAccRole = HasLink(m_runs) ? ROLE_SYSTEM_LINK : ROLE_SYSTEM_STATICTEXT;
    // Announced only when the words change, not when only the markup around them does.
    SetAccName(PlainText(m_runs).c_str());
    NotifyStateChange(wasHot, wasPressed);
}

void CSomTextWnd::NotifyStateChange(bool wasHot, bool wasPressed)
{
    if (wasHot != IsHot() || wasPressed != IsPressed())
        CSomWndManager::NotifyWndEvent(this, EVENT_OBJECT_STATECHANGE);
}

void CSomTextWnd::SetColor(COLORREF color)
{
    if (color == m_crText)
        return;
    m_crText = color;
    InvalidateWnd();
}

void CSomTextWnd::SetFont(HFONT font)
{
    if (font == m_hDefaultFont)
        return;
    m_hDefaultFont = font;
    Layout();
    // Also when the size stays the same (a fixed size, or text as wide in the new font).
    InvalidateWnd();
}

void CSomTextWnd::SetMaxWidth(int maxWidth)
{
    if (maxWidth == m_nMaxWidth)
        return;
    m_nMaxWidth = maxWidth;
    Layout();
    // Painting clips at the limit, whatever the element's size.
    InvalidateWnd();
}

void CSomTextWnd::Layout()
{
    const UINT dpi = CSomWndManager::DpiOf(this);
    std::vector<SIZE> sizes;
    int height = 0;
    for (const SomTextRun &run : m_runs) {
        SIZE size = {};
        size.cx = MeasureText(SomFontForDpi(run.font ? run.font : m_hDefaultFont, dpi),
                              static_cast<int>(run.text.size()), run.text.c_str(), &size);
        sizes.push_back(size);
        if (size.cy > height)
            height = size.cy;
    }
    // One line, runs aligned at their bottom edges (not at a common baseline).
    int x = 0;
    for (size_t i = 0; i < m_runs.size(); ++i) {
        m_runs[i].rect = {x, height - sizes[i].cy, x + sizes[i].cx, height};
        x += sizes[i].cx;
    }
    if ((m_dwFlags & SOMWS_AUTOSIZE) && m_pManager) {
        int width = (m_nMaxWidth != -1 && x > m_nMaxWidth) ? m_nMaxWidth : x;
        m_pManager->SetWndSize(this, width, height);
    }
}

void CSomTextWnd::OnPaint(HDC hdc, int limit, int part)
{
    SetBkMode(hdc, TRANSPARENT);
    COLORREF previous = GetTextColor(hdc);
    if (part != 0) {
        if (part >= 1 && part <= static_cast<int>(m_runs.size()))
            DrawRun(hdc, part - 1, limit);
    } else {
        RECT clip, overlap;
        GetClipBox(hdc, &clip);
        for (size_t i = 0; i < m_runs.size(); ++i) {
            if (IntersectRect(&overlap, &m_runs[i].rect, &clip))
                DrawRun(hdc, static_cast<int>(i), limit);
        }
    }
    SetTextColor(hdc, previous);
}

void CSomTextWnd::DrawRun(HDC hdc, int index, int limit)
{
    const SomTextRun &run = m_runs[index];
    COLORREF color;
    if (index == m_nHoverRun)
        color = m_crHover;
    else if (run.color >= 0)
        color = run.color & 0xFFFFFF;
    else
        color = run.link.empty() ? m_crText : m_crLink;

    if (limit == -1)
        limit = m_nMaxWidth;
    RECT box = run.rect;
    bool clipped = false;
    if (limit != -1) {
        if (box.left > limit)
            return;
        if (box.right > limit) {
            box.right = limit;
            clipped = true;
        }
    }

    HGDIOBJ previousFont = SelectObject(
        hdc, SomFontForDpi(run.font ? run.font : m_hDefaultFont, CSomWndManager::DpiOf(this)));
    COLORREF previousColor = SetTextColor(hdc, color);
    int length = static_cast<int>(run.text.size());
    if (clipped)
        DrawTextW(hdc, run.text.c_str(), length, &box,
                  DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
    else
        TextOutW(hdc, box.left, box.top, run.text.c_str(), length);
    SetTextColor(hdc, previousColor);
    SelectObject(hdc, previousFont);
}

int CSomTextWnd::RunAt(const POINT *pt) const
{
    for (size_t i = 0; i < m_runs.size(); ++i) {
        if (PtInRect(&m_runs[i].rect, *pt))
            return static_cast<int>(i);
    }
    return -1;
}

void CSomTextWnd::RedrawRun(int index)
{
    // A command handler may have replaced the runs while a press was ending.
    if (index < 0 || index >= static_cast<int>(m_runs.size()))
        return;
    InvalidateWnd(&m_runs[index].rect, index + 1);
}

BOOL CSomTextWnd::OnSetCursor(const POINT *pt)
{
    for (const SomTextRun &run : m_runs) {
        if (!run.link.empty() && PtInRect(&run.rect, *pt)) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CSomTextWnd::OnMouseMove(const POINT *pt)
{
    m_ptPointer = *pt;
    int hit = RunAt(pt);
    if (hit == -1)
        return FALSE;
    int old = m_nHoverRun;
    if (m_runs[hit].link.empty()) {
        m_nHoverRun = -1;
    } else if (hit != old) {
        m_nHoverRun = hit;
        RedrawRun(hit);
    }
    // Only a run whose look changed: a move within the hovered link changes nothing.
    if (old != -1 && old != m_nHoverRun)
        RedrawRun(old);
    NotifyStateChange(old != -1, IsPressed());
    return FALSE;
}

void CSomTextWnd::OnMouseEnter(const POINT *pt)
{
    m_bPointerIn = true;
    OnMouseMove(pt);
}

void CSomTextWnd::OnMouseLeave()
{
    m_bPointerIn = false;
    if (m_nHoverRun == -1)
        return;
    int old = m_nHoverRun;
    m_nHoverRun = -1;
    RedrawRun(old);
    NotifyStateChange(true, IsPressed());
}

BOOL CSomTextWnd::OnLButtonDown(const POINT *pt)
{
    int hit = RunAt(pt);
    if (hit == -1)
        return m_nPressedRun != -1;
    int old = m_nPressedRun;
    if (m_runs[hit].link.empty()) {
        m_nPressedRun = -1;
    } else if (hit != old) {
        m_nPressedRun = hit;
        RedrawRun(hit);
        if (m_pManager)
            m_pManager->SetWndCapture(this);
    }
    if (old != -1 && old != m_nPressedRun)
        RedrawRun(old);
    NotifyStateChange(IsHot(), old != -1);
    return m_nPressedRun != -1;
}

BOOL CSomTextWnd::OnLButtonDblClk(const POINT *pt)
{
    return OnLButtonDown(pt);
}

BOOL CSomTextWnd::OnLButtonUp(const POINT *pt)
{
    // Releasing the capture ends the press through OnCaptureChanged before this returns.
    if (m_nPressedRun != -1 && m_pManager)
        m_pManager->ReleaseWndCapture(this);
    return m_nPressedRun != -1;
}

void CSomTextWnd::OnCaptureChanged()
{
    if (m_nPressedRun == -1)
        return;
    int pressed = m_nPressedRun;
    m_nPressedRun = -1;
    RedrawRun(pressed);
    NotifyStateChange(IsHot(), true);
    if (m_nHoverRun == -1)
        return;  // the button went up away from every link

    // The link under the pointer now, which need not be the one pressed.
    ActivateLink(m_runs[m_nHoverRun].link);
}

void CSomTextWnd::Click()
{
    for (const SomTextRun &run : m_runs) {
        if (!run.link.empty()) {
            ActivateLink(run.link);
            return;
        }
    }
}

void CSomTextWnd::ActivateLink(const std::wstring &link)
{
    // A copy: the window's command handler may give this element new text.
    const std::wstring target = link;
    int command = 0;
    if (ParseButtonLink(target, &command)) {
        if (m_pManager)
            m_pManager->SendCommand(this, 0, static_cast<WORD>(command));
    } else {
        ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
}
