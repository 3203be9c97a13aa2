#pragma once
// The two image push buttons. CSomButton3 is drawn entirely from a state strip at its
// natural size; CSomButton4 stretches its strip to the button's width and centres a
// caption on it. Both report a click as WM_COMMAND with their id and code 0.
//
// A click: the press draws the pressed state and takes the mouse capture; the release lets
// the capture go, the host reports the capture change, and the button, drawn without the
// press, sends the command if the pointer is still over it. The window's command handler
// thus runs after the repaint, inside the handling of WM_LBUTTONUP.
#include "som/clickable.h"
#include "som/som_wnd.h"
#include "som/wnd_manager.h"

#include <string>

class CSomBitmap;

// The hover and press state and the click logic both buttons share.
class CSomButtonState {
public:
    void Reset();
    // The frame of the state strip to draw: 0 normal, 1 hover, 2 pressed, 3 disabled.
    int StateIndex(const CSomWnd &button) const;
    bool IsHover() const { return m_bHover != 0; }
    bool IsPressed() const { return m_bPressed != 0; }

    void MouseEnter(CSomWnd &button);
    void MouseLeave(CSomWnd &button);
    BOOL LButtonDown(CSomWnd &button);
    BOOL LButtonUp(CSomWnd &button);
    // May send the click; the command handler may destroy the window, so nothing runs
    // after it.
    void CaptureChanged(CSomWnd &button);
    // The click itself: WM_COMMAND with the button's id and code 0.
    static void SendClick(CSomWnd &button);

private:
    BYTE m_bHover = 0;
    BYTE m_bPressed = 0;
};

// Both are push buttons to a screen reader; the owning window names a CSomButton3 (its
// picture is all it shows), a CSomButton4 is named by its caption.
class CSomButton3 : public CSomWnd, public ISomClickable, public ISomDpiAware, public ISomLookKey {
public:
    CSomButton3();

    // Sizes an autosize button to one frame of the strip, then repaints it.
    void SetImage(CSomBitmap *image);
    CSomBitmap *Image() const { return m_pImage; }
    int StateIndex() const { return m_state.StateIndex(*this); }

    void OnCreate() override;
    void OnPaint(HDC hdc, int limit, int part) override;
    void OnCaptureChanged() override;
    BOOL OnLButtonDown(const POINT *pt) override;
    BOOL OnLButtonUp(const POINT *pt) override;
    BOOL OnLButtonDblClk(const POINT *pt) override;
    void OnMouseEnter(const POINT *pt) override;
    void OnMouseLeave() override;
    void OnDpiChanged() override;

    void Click() override;
    bool IsHot() const override { return m_state.IsHover(); }
    bool IsPressed() const override { return m_state.IsPressed(); }
    // One frame of the picture for the host's DPI: all that the button draws.
    bool CurrentLook(SomLook *look) const override;

private:
    // The picture for the host's DPI.
    CSomBitmap *Shown() const;
    // Its picture did not load.
    bool ShowsNothing() const;

    CSomButtonState m_state;
    CSomBitmap *m_pImage = nullptr;  // a static image of the program; not owned
};

class CSomButton4 : public CSomWnd, public ISomClickable, public ISomDpiAware {
public:
    CSomButton4();

    void SetImage(CSomBitmap *image);
    // The caption, which is also the button's accessible name.
    void SetText(const wchar_t *text);
    // Measures the caption in SOMFONT_12 at the host's DPI; an autosize button becomes the
    // caption plus 10 pixels (scaled) on each side wide, at least one strip frame, and the
    // caption is centred.
    void UpdateLayout();

    CSomBitmap *Image() const { return m_pImage; }
    const std::wstring &Text() const { return m_strText; }
    int TextX() const { return m_nTextX; }
    int StateIndex() const { return m_state.StateIndex(*this); }

    void OnCreate() override;
    void OnPaint(HDC hdc, int limit, int part) override;
    void OnCaptureChanged() override;
    BOOL OnLButtonDown(const POINT *pt) override;
    BOOL OnLButtonUp(const POINT *pt) override;
    BOOL OnLButtonDblClk(const POINT *pt) override;
    void OnMouseEnter(const POINT *pt) override;
    void OnMouseLeave() override;
    void OnDpiChanged() override { UpdateLayout(); }

    void Click() override;
    bool IsHot() const override { return m_state.IsHover(); }
    bool IsPressed() const override { return m_state.IsPressed(); }

private:
    CSomBitmap *Shown() const;
    bool ShowsNothing() const;

    CSomButtonState m_state;
    std::wstring m_strText;
    CSomBitmap *m_pImage = nullptr;  // may be a CSomBitmapHorizen3Part; not owned
    int m_nTextX = 0;                // where the caption starts, in button coordinates
};
