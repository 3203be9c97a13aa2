#pragma once
// CSomImageWnd: shows frame 0 of an image (logos, labels, tick and cross marks). It takes
// no mouse input, so presses on it reach the window's own handlers. An image with alpha
// makes it transparent, so the background shows through.
#include "som/som_wnd.h"

class CSomBitmap;

class CSomImageWnd : public CSomWnd {
public:
    // Null clears the picture (the transparency bit then keeps its value). An autosize
    // element takes the image's size.
    void SetImage(CSomBitmap *image);
    CSomBitmap *Image() const { return m_pImage; }

    void OnCreate() override;
    void OnPaint(HDC hdc, int limit, int part) override;

private:
    void AdoptImageMetrics();

    CSomBitmap *m_pImage = nullptr;   // a static image of the program; not owned
};
