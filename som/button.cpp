/*
 * Turns mouse input into a frame of a picture strip and a click command, for two kinds of push
 * button. Both pass their mouse and capture events to a CSomButtonState, whose hover and press
 * flags choose the frame and decide whether a release counts as a click. Each change of a flag by
 * the mouse repaints the button and raises an accessibility event. The picture is looked up for
 * the current DPI at each use, so sizes and drawing follow the window's scale. Layout has to run
 * again whenever the picture, caption or DPI changes, because painting relies on the stored size
 * and caption position.
 */
#include "som/button.h"

#include "som/bitmap.h"
#include "som/fonts.h"
#include "som/wnd_manager.h"

#include <oleacc.h>

// Neither repaints nor notifies, unlike the mouse handlers; it only sets the starting state at
// creation.
void CSomButtonState::Reset()
{
    m_bHover = 0;
    m_bPressed = 0;
}

// Disabled wins over both flags. A button held down with the pointer moved off gives 0, not 2,
// although m_bPressed is still set.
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
    // A repeated enter changes nothing, so it causes no repaint and no event.
    if (m_bHover)
        return;
    m_bHover = 1;
    button.InvalidateWnd();
    CSomWndManager::NotifyWndEvent(&button, EVENT_OBJECT_STATECHANGE);
}

void CSomButtonState::MouseLeave(CSomWnd &button)
{
    if (!m_bHover)
        return;
    m_bHover = 0;
    button.InvalidateWnd();
    CSomWndManager::NotifyWndEvent(&button, EVENT_OBJECT_STATECHANGE);
}

BOOL CSomButtonState::LButtonDown(CSomWnd &button)
{
    if (m_bPressed)
        return TRUE;
    // Set before the capture is taken, because CaptureChanged ignores a change it finds without a
    // press.
    m_bPressed = 1;
    button.InvalidateWnd();
    CSomWndManager::NotifyWndEvent(&button, EVENT_OBJECT_STATECHANGE);
    button.Manager()->SetWndCapture(&button);
    return TRUE;
}

// Leaves m_bPressed set: CaptureChanged needs it to recognise the end of a press. A release
// without a press leaves the capture alone.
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
    // Cleared before the command goes out, so a further capture change during the command handler
    // stops at the check above and cannot click twice.
    m_bPressed = 0;
    button.InvalidateWnd();
    CSomWndManager::NotifyWndEvent(&button, EVENT_OBJECT_STATECHANGE);
    // Hover is clear when the pointer was moved off before the release: no click then.
    if (m_bHover)
        SendClick(button);
}

// Without a manager the click is dropped. Only the low 16 bits of the id are sent, so 0x10005
// would arrive as 5.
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

// Sends the command directly, without touching hover, press or capture.
void CSomButton3::Click()
{
    CSomButtonState::SendClick(*this);
}

// Null only when no picture is set. The result belongs to m_pImage, so it must not be deleted or
// kept past a DPI change.
CSomBitmap *CSomButton3::Shown() const
{
    return m_pImage ? &m_pImage->ForDpi(CSomWndManager::DpiOf(this)) : nullptr;
}

// False when no picture is set, and also while no load has failed yet, so such a button still
// takes the press.
bool CSomButton3::ShowsNothing() const
{
    CSomBitmap *shown = Shown();
    return shown && shown->LoadFailed();
}

// With no manager yet, only the pointer is stored; OnCreate sizes the button later.
void CSomButton3::SetImage(CSomBitmap *image)
{
    m_pImage = image;
    if (image && (m_dwFlags & SOMWS_AUTOSIZE) && m_pManager) {
        // The size comes from the picture's header; the picture is decoded when it is drawn.
        CSomBitmap *shown = Shown();
        m_pManager->SetWndSize(this, shown->FrameWidth(), shown->Height());
    }
    InvalidateWnd();
}

// On false, look is left unwritten.
bool CSomButton3::CurrentLook(SomLook *look) const
{
    CSomBitmap *shown = Shown();
    if (!shown)
        return false;
    *look = {shown, StateIndex()};
    return true;
}

void CSomButton3::OnCreate()
{
    m_dwFlags |= SOMWS_TRANSPARENT;
    m_state.Reset();
    // Applies the autosize for a picture that was set before the button had a manager.
    OnDpiChanged();
}

void CSomButton3::OnDpiChanged()
{
    if (CSomBitmap *shown = Shown()) {
        // A width of 0 means the picture failed to load; the button then keeps its size instead of
        // shrinking to nothing.
        if (shown->FrameWidth() != 0 && (m_dwFlags & SOMWS_AUTOSIZE) && m_pManager)
            m_pManager->SetWndSize(this, shown->FrameWidth(), shown->Height());
    }
}

void CSomButton3::OnPaint(HDC hdc, int, int)
{
    if (CSomBitmap *shown = Shown())
        shown->DrawFrame(hdc, 0, 0, StateIndex());
}

void CSomButton3::OnCaptureChanged()
{
    m_state.CaptureChanged(*this);
}
// A button whose picture did not load shows nothing, so it takes no clicks either: the
// press goes on to the window.
BOOL CSomButton3::OnLButtonDown(const POINT *)
{
    return ShowsNothing() ? FALSE : m_state.LButtonDown(*this);
}
BOOL CSomButton3::OnLButtonUp(const POINT *)
{
    return m_state.LButtonUp(*this);
}
// A double click is a second press, so it gives a second click.
BOOL CSomButton3::OnLButtonDblClk(const POINT *pt)
{
    return OnLButtonDown(pt);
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
    // Null gives an empty caption. The stored copy is what gets named, measured and painted.
    m_strText = text ? text : L"";
    SetAccName(m_strText.c_str());
    UpdateLayout();
}

CSomBitmap *CSomButton4::Shown() const
{
    return m_pImage ? &m_pImage->ForDpi(CSomWndManager::DpiOf(this)) : nullptr;
}

bool CSomButton4::ShowsNothing() const
{
    CSomBitmap *shown = Shown();
    return shown && shown->LoadFailed();
}

void CSomButton4::UpdateLayout()
{
    m_nTextX = 0;
    const SomDpi dpi{CSomWndManager::DpiOf(this)};
    // Must use the same font and DPI as OnPaint, or the caption would be drawn off centre.
    const int w = m_strText.empty()
                      ? 0
                      : MeasureText(SomFontForDpi(SomFonts[SOMFONT_12], dpi.dpi),
                                    static_cast<int>(m_strText.size()), m_strText.c_str(), nullptr);
    if (m_dwFlags & SOMWS_AUTOSIZE) {
        if (CSomBitmap *shown = Shown()) {
            // At 96 DPI a caption 50 wide gives cx 70 and starts at 10. If the strip frame is 90
            // wide, cx becomes 90 and the caption starts at 20.
            int cx = w + dpi.Scale(20);
            if (shown->FrameWidth() > cx)
                cx = shown->FrameWidth();
            if (m_pManager)
                m_pManager->SetWndSize(this, cx, shown->Height());
            m_nTextX = (cx - w) / 2;
        }
    } else {
        // A caption wider than the button gives a negative start, so it overhangs both sides
        // equally: width 40 and caption 60 give -10.
        m_nTextX = (Width() - w) / 2;
    }
    InvalidateWnd();
}

void CSomButton4::OnCreate()
{
    m_dwFlags |= SOMWS_TRANSPARENT;
    m_state.Reset();
}

void CSomButton4::OnPaint(HDC hdc, int, int)
{
    // The caption's line is taken from the strip, so without one there is nothing to draw.
    CSomBitmap *shown = Shown();
    if (!shown)
        return;
    // Drawn first, as the caption goes on top of it.
    shown->DrawH(hdc, 0, 0, Width(), StateIndex());
    if (m_strText.empty())
        return;

    const SomDpi dpi{CSomWndManager::DpiOf(this)};
    SetBkMode(hdc, TRANSPARENT);
    const COLORREF oldColor = GetTextColor(hdc);
    HGDIOBJ oldFont = SelectObject(hdc, SomFontForDpi(SomFonts[SOMFONT_12], dpi.dpi));
    SetTextColor(hdc, (m_dwFlags & SOMWS_DISABLED) ? RGB(0x66, 0x66, 0x66) : RGB(0, 0, 0));
    TEXTMETRICW tm = {};
    // Needs the caption font selected already. At 96 DPI, a strip 24 high and a font 16 high put
    // the caption at y 3, or 4 while pressed.
    GetTextMetricsW(hdc, &tm);
    // One pixel lower while held down, whether or not the pointer is over the button.
    const int y = (shown->Height() - tm.tmHeight) / 2 - dpi.Scale(1) +
                  (m_state.IsPressed() ? dpi.Scale(1) : 0);
    TextOutW(hdc, m_nTextX, y, m_strText.c_str(), static_cast<int>(m_strText.size()));
    // The device context is the caller's, so its font and text colour are put back.
    SelectObject(hdc, oldFont);
    SetTextColor(hdc, oldColor);
}

void CSomButton4::OnCaptureChanged()
{
    m_state.CaptureChanged(*this);
}
BOOL CSomButton4::OnLButtonDown(const POINT *)
{
    return ShowsNothing() ? FALSE : m_state.LButtonDown(*this);
}
BOOL CSomButton4::OnLButtonUp(const POINT *)
{
    return m_state.LButtonUp(*this);
}
BOOL CSomButton4::OnLButtonDblClk(const POINT *pt)
{
    return OnLButtonDown(pt);
}
void CSomButton4::OnMouseEnter(const POINT *)
{
    m_state.MouseEnter(*this);
}
// Leaving during a press clears only the hover: the strip returns to frame 0, while the caption
// stays lowered until the capture ends.
void CSomButton4::OnMouseLeave()
{
    m_state.MouseLeave(*this);
}
