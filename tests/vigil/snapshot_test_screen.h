#pragma once
// A screen of known colours: a topmost popup over the whole primary screen, painted in
// vertical stripes of the colours below, with each colour's grey as the snapshot should
// hold it. The window is brought to the foreground, since only the foreground window's
// pixels can be read back from the screen here.
#include <windows.h>

#include <vector>

struct KnownColour {
    const char *name;
    COLORREF colour;
    BYTE grey;
};

extern const KnownColour KnownColours[];
extern const int KnownColourCount;

class CKnownColourScreen {
public:
    // The whole screen; a height of screen height - 1 leaves the bottom row out, so that
    // the window does not count as a full-screen program.
    explicit CKnownColourScreen(int height = GetSystemMetrics(SM_CYSCREEN));
    ~CKnownColourScreen();
    CKnownColourScreen(const CKnownColourScreen &) = delete;
    CKnownColourScreen &operator=(const CKnownColourScreen &) = delete;

    HWND Window() const { return m_hWnd; }
    // The screen x at the middle of stripe `index`.
    static int StripeCentre(int index);
    static int StripeWidth();

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    HWND m_hWnd = nullptr;
};

// Blue, green, red and fourth byte of pixel (x, y) of a bitmap, counted from the top row.
struct BgraPixel {
    BYTE b, g, r, a;
};
BgraPixel ReadPixel(HBITMAP bitmap, int x, int y);

// All pixels of a bitmap, read once, top row first.
class CBitmapPixels {
public:
    explicit CBitmapPixels(HBITMAP bitmap);
    BgraPixel At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_nWidth + x]; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

private:
    int m_nWidth = 0, m_nHeight = 0;
    std::vector<BgraPixel> m_pixels;
};
