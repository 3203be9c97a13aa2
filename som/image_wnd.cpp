/*
 * Draws frame 0 of an image in the form ForDpi gives for the element's DPI. Setting an image,
 * creation and a DPI change each adopt that form's size and transparency again; painting looks it
 * up afresh.
 */
#include "som/image_wnd.h"

#include "som/bitmap.h"

#include <oleacc.h>

CSomImageWnd::CSomImageWnd()
{
    m_dwAccRole = ROLE_SYSTEM_GRAPHIC;
}

void CSomImageWnd::AdoptImageMetrics()
{
    CSomBitmap &shown = m_pImage->ForDpi(CSomWndManager::DpiOf(this));
    // Without a manager the size is left alone; OnCreate adopts the metrics again.
    if ((m_dwFlags & SOMWS_AUTOSIZE) && m_pManager)
        m_pManager->SetWndSize(this, shown.FrameWidth(), shown.Height());
    if (shown.HasAlpha())
        m_dwFlags |= SOMWS_TRANSPARENT;
    else
        m_dwFlags &= ~SOMWS_TRANSPARENT;
}

void CSomImageWnd::SetImage(CSomBitmap *image)
{
    m_pImage = image;
    if (image)
        AdoptImageMetrics();
    InvalidateWnd();
}

void CSomImageWnd::OnCreate()
{
    if (m_pImage)
        AdoptImageMetrics();
}

void CSomImageWnd::OnDpiChanged()
{
    if (m_pImage)
        AdoptImageMetrics();
}

void CSomImageWnd::OnPaint(HDC hdc, int, int)
{
    if (m_pImage)
        m_pImage->ForDpi(CSomWndManager::DpiOf(this)).DrawFrame(hdc, 0, 0, 0);
}
