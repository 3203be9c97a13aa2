#pragma once
// CSomImageWnd: shows frame 0 of an image (logos, labels, tick and cross marks). It takes
// no mouse input, so presses on it reach the window's own handlers. An image with alpha
// makes it transparent, so the background shows through. To a screen reader it is a graphic,
// named by the owning window when the picture means something (a caption drawn as a
// picture); a picture without a name is left out of navigation.
#include "som/som_wnd.h"

class CSomBitmap;

class CSomImageWnd : public CSomWnd {
public:
    CSomImageWnd();

    // Null clears the picture (the transparency bit then keeps its value). An autosize
    // element takes the image's size.
    void SetImage(CSomBitmap *image);
    CSomBitmap *Image() const { return m_pImage; }

    void OnCreate() override;
    void OnPaint(HDC hdc, int limit, int part) override;

private:
    void AdoptImageMetrics();

    CSomBitmap *m_pImage = nullptr;  // a static image of the program; not owned
};
