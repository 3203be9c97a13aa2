/*
 * Paints a topmost popup in vertical stripes, one for each entry of the colour table, and copies
 * bitmaps into memory for reading single pixels. Painting and the stripe-centre lookup derive
 * their geometry from the same width function, so a new table entry narrows the stripes and moves
 * the centres together. The window lives as long as its object, while the pixel copy no longer
 * needs its bitmap once constructed.
 */
#include "tests/vigil/snapshot_test_screen.h"

#include "tests/fixtures/real_mouse.h"

// The greys fit weights of 0.299, 0.587 and 0.114: "mixed" gives 2.99, 58.7 and 22.8, cut to 2 +
// 58 + 22 = 82.
const KnownColour KnownColours[] = {
    {"black", RGB(0, 0, 0), 0},
    {"white", RGB(255, 255, 255), 254},  // each product truncated on its own
    {"red", RGB(255, 0, 0), 76},
    {"green", RGB(0, 255, 0), 149},
    {"blue", RGB(0, 0, 255), 29},
    {"window green", RGB(204, 232, 207), 219},
    {"mixed", RGB(10, 100, 200), 2 + 58 + 22},
};
const int KnownColourCount = sizeof(KnownColours) / sizeof(KnownColours[0]);

int CKnownColourScreen::StripeWidth()
{
    return GetSystemMetrics(SM_CXSCREEN) / KnownColourCount;
}

int CKnownColourScreen::StripeCentre(int index)
{
    return index * StripeWidth() + StripeWidth() / 2;
}

LRESULT CALLBACK CKnownColourScreen::WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Claims the erase as done, since WM_PAINT covers the whole client area.
    if (msg == WM_ERASEBKGND)
        return 1;
    if (msg != WM_PAINT)
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hWnd, &ps);
    RECT client;
    GetClientRect(hWnd, &client);
    for (int i = 0; i < KnownColourCount; ++i) {
        RECT stripe = {i * StripeWidth(), 0, (i + 1) * StripeWidth(), client.bottom};
        // The last stripe takes the division's remainder: at 1920 pixels, seven stripes of 274 end
        // at 1918.
        if (i == KnownColourCount - 1)
            stripe.right = client.right;
        HBRUSH brush = CreateSolidBrush(KnownColours[i].colour);
        FillRect(hdc, &stripe, brush);
        DeleteObject(brush);
    }
    EndPaint(hWnd, &ps);
    return 0;
}

CKnownColourScreen::CKnownColourScreen(int height)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvaneKnownColourScreen";
    RegisterClassW(&wc);
    m_hWnd = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, nullptr, WS_POPUP | WS_VISIBLE, 0, 0,
                             GetSystemMetrics(SM_CXSCREEN), height, nullptr, nullptr, wc.hInstance,
                             nullptr);
    SetForegroundWindow(m_hWnd);
    UpdateWindow(m_hWnd);
    PumpMessages(300);
}

CKnownColourScreen::~CKnownColourScreen()
{
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    PumpMessages(100);
}

CBitmapPixels::CBitmapPixels(HBITMAP bitmap)
{
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    m_nWidth = info.bmWidth;
    m_nHeight = info.bmHeight;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = m_nWidth;
    bi.bmiHeader.biHeight = -m_nHeight;  // top-down, so row y is line y
    bi.bmiHeader.biPlanes = 1;
    // At four bytes a pixel rows need no padding, so they fit the BgraPixel array exactly.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    m_pixels.resize(static_cast<size_t>(m_nWidth) * m_nHeight);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, m_nHeight, m_pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
}

// Copies the whole bitmap on each call; for many pixels, keep one CBitmapPixels.
BgraPixel ReadPixel(HBITMAP bitmap, int x, int y)
{
    return CBitmapPixels(bitmap).At(x, y);
}
