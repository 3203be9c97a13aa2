#include "som/button.h"

#include "som/bitmap.h"
#include "som/fonts.h"
#include "som/wnd_manager.h"

#include <oleacc.h>

namespace {

void RepaintWhole(CSomWnd &wnd)
{
    if (ISomWndManager *manager = wnd.Manager())
        manager->RedrawWnd(&wnd, nullptr, FALSE, 0);
}

}  // namespace

void CSomButtonState::Reset()
{
    m_bHover = 0;
    m_bPressed = 0;
}

int CSomButtonState::StateIndex(const CSomWnd &button) const
{
    if (button.Flags() & SOMWS_DISABLED)
        return 3;
    if (!m_bHover)
        return 0;
    return m_bPressed ? 2 : 1;
}

void CSomButtonState::MouseEnter(CSomWnd &button)
{
    if (m_bHover)
        return;
    m_bHover = 1;
    RepaintWhole(button);
    CSomWndManager::NotifyWndEvent(&button, EVENT_OBJECT_STATECHANGE);
}

void CSomButtonState::MouseLeave(CSomWnd &button)
{
    if (!m_bHover)
        return;
    m_bHover = 0;
    RepaintWhole(button);
    CSomWndManager::NotifyWndEvent(&button, EVENT_OBJECT_STATECHANGE);
}

BOOL CSomButtonState::LButtonDown(CSomWnd &button)
{
    if (m_bPressed)
        return TRUE;
    m_bPressed = 1;
    RepaintWhole(button);
    CSomWndManager::NotifyWndEvent(&button, EVENT_OBJECT_STATECHANGE);
    button.Manager()->SetWndCapture(&button);
    return TRUE;
}

BOOL CSomButtonState::LButtonUp(CSomWnd &button)
{
    // The click itself is sent when the host reports the capture change.
    if (m_bPressed)
        button.Manager()->ReleaseWndCapture(&button);
    return TRUE;
}

void CSomButtonState::CaptureChanged(CSomWnd &button)
{
    if (!m_bPressed)
        return;
    m_bPressed = 0;
    RepaintWhole(button);
    CSomWndManager::NotifyWndEvent(&button, EVENT_OBJECT_STATECHANGE);
    // Hover is clear when the pointer was moved off before the release: no click then.
    if (m_bHover)
        SendClick(button);
}

void CSomButtonState::SendClick(CSomWnd &button)
{
    if (ISomWndManager *manager = button.Manager())
        manager->SendCommand(&button, 0, LOWORD(button.Id()));
}

// CSomButton3

CSomButton3::CSomButton3()
{
    m_dwAccRole = ROLE_SYSTEM_PUSHBUTTON;
}

void CSomButton3::Click()
{
    CSomButtonState::SendClick(*this);
}

void CSomButton3::SetImage(CSomBitmap *image)
{
    m_pImage = image;
    if (image && (m_dwFlags & SOMWS_AUTOSIZE) && m_pManager) {
        image->EnsureLoaded();
        m_pManager->SetWndSize(this, image->FrameWidth(), image->Height());
    }
    RepaintWhole(*this);
}

void CSomButton3::OnCreate()
{
    m_dwFlags |= SOMWS_TRANSPARENT;
    m_state.Reset();
    if (m_pImage) {
        m_pImage->EnsureLoaded();
        if (m_pImage->FrameWidth() != 0 && (m_dwFlags & SOMWS_AUTOSIZE) && m_pManager)
            m_pManager->SetWndSize(this, m_pImage->FrameWidth(), m_pImage->Height());
    }
}

void CSomButton3::OnPaint(HDC hdc, int, int)
{
    if (m_pImage)
        m_pImage->DrawFrame(hdc, 0, 0, StateIndex());
}

void CSomButton3::OnCaptureChanged()
{
    m_state.CaptureChanged(*this);
}
BOOL CSomButton3::OnLButtonDown(const POINT *)
{
    return m_state.LButtonDown(*this);
}
BOOL CSomButton3::OnLButtonUp(const POINT *)
{
    return m_state.LButtonUp(*this);
}
// A double click is a second press, so it gives a second click.
BOOL CSomButton3::OnLButtonDblClk(const POINT *)
{
    return m_state.LButtonDown(*this);
}
void CSomButton3::OnMouseEnter(const POINT *)
{
    m_state.MouseEnter(*this);
}
void CSomButton3::OnMouseLeave()
{
    m_state.MouseLeave(*this);
}

// CSomButton4

CSomButton4::CSomButton4()
{
    m_dwAccRole = ROLE_SYSTEM_PUSHBUTTON;
}

void CSomButton4::Click()
{
    CSomButtonState::SendClick(*this);
}

void CSomButton4::SetImage(CSomBitmap *image)
{
    m_pImage = image;
    UpdateLayout();
}

void CSomButton4::SetText(const wchar_t *text)
{
    m_strText = text ? text : L"";
    SetAccName(m_strText.c_str());
    UpdateLayout();
}

void CSomButton4::UpdateLayout()
{
    m_nTextX = 0;
    const int w = m_strText.empty()
                      ? 0
                      : MeasureText(SomFonts[SOMFONT_12], static_cast<int>(m_strText.size()),
                                    m_strText.c_str(), nullptr);
    if (m_dwFlags & SOMWS_AUTOSIZE) {
        if (m_pImage) {
            int cx = w + 20;
            if (m_pImage->FrameWidth() > cx)
                cx = m_pImage->FrameWidth();
            if (m_pManager)
                m_pManager->SetWndSize(this, cx, m_pImage->Height());
            m_nTextX = (cx - w) / 2;
        }
    } else {
        m_nTextX = (Width() - w) / 2;
    }
    RepaintWhole(*this);
}

void CSomButton4::OnCreate()
{
    m_dwFlags |= SOMWS_TRANSPARENT;
    m_state.Reset();
}

void CSomButton4::OnPaint(HDC hdc, int, int)
{
    // The caption's line is taken from the strip, so without one there is nothing to draw.
    if (!m_pImage)
        return;
    m_pImage->DrawH(hdc, 0, 0, Width(), StateIndex());
    if (m_strText.empty())
        return;

    SetBkMode(hdc, TRANSPARENT);
    const COLORREF oldColor = GetTextColor(hdc);
    HGDIOBJ oldFont = SelectObject(hdc, SomFonts[SOMFONT_12]);
    SetTextColor(hdc, (m_dwFlags & SOMWS_DISABLED) ? RGB(0x66, 0x66, 0x66) : RGB(0, 0, 0));
    TEXTMETRICW tm = {};
    GetTextMetricsW(hdc, &tm);
    // One pixel lower while held down, whether or not the pointer is over the button.
    const int y = (m_pImage->Height() - tm.tmHeight) / 2 - 1 + (m_state.IsPressed() ? 1 : 0);
    TextOutW(hdc, m_nTextX, y, m_strText.c_str(), static_cast<int>(m_strText.size()));
    SelectObject(hdc, oldFont);
    SetTextColor(hdc, oldColor);
}

void CSomButton4::OnCaptureChanged()
{
    m_state.CaptureChanged(*this);
}
BOOL CSomButton4::OnLButtonDown(const POINT *)
{
    return m_state.LButtonDown(*this);
}
BOOL CSomButton4::OnLButtonUp(const POINT *)
{
    return m_state.LButtonUp(*this);
}
BOOL CSomButton4::OnLButtonDblClk(const POINT *)
{
    return m_state.LButtonDown(*this);
}
void CSomButton4::OnMouseEnter(const POINT *)
{
    m_state.MouseEnter(*this);
}
void CSomButton4::OnMouseLeave()
{
    m_state.MouseLeave(*this);
}
