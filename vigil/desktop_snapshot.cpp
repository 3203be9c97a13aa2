#include "vigil/desktop_snapshot.h"

#include "som/bitmap.h"
#include "vigil/viridel.h"

#include <new>
#include <vector>

HBITMAP MakeGreyBitmap(HBITMAP colour)
{
    BITMAP info = {};
    if (!GetObjectW(colour, sizeof(info), &info))
        return nullptr;
    const int w = info.bmWidth, h = info.bmHeight;

    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;  // bottom-up
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;

    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    void *bits = nullptr;
    HBITMAP grey = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!grey) {
        DeleteDC(mem);
        return nullptr;
    }
    // The platform converts from the screen's own format into the grey bitmap's.
    std::vector<BYTE> source(static_cast<size_t>(w) * h * 4);
    GetDIBits(mem, colour, 0, h, source.data(), &bi, DIB_RGB_COLORS);
    BYTE *target = static_cast<BYTE *>(bits);
    for (size_t i = 0; i < source.size(); i += 4) {
        const BYTE b = source[i], g = source[i + 1], r = source[i + 2];
        // Truncating each product on its own makes white 254, not 255.
        const BYTE value = static_cast<BYTE>(static_cast<int>(0.299 * r) +
                                             static_cast<int>(0.587 * g) +
                                             static_cast<int>(0.114 * b));
        target[i] = target[i + 1] = target[i + 2] = value;
        target[i + 3] = 255;
    }
    DeleteDC(mem);
    return grey;
}

int CaptureGreyDesktop(CViridel &worker, CSomBitmap **snapshot)
{
    *snapshot = nullptr;
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    RECT rc = {};
    GetClientRect(desktop, &rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;

    HDC mem = CreateCompatibleDC(screen);
    HBITMAP colour = CreateCompatibleBitmap(screen, w, h);
    HBITMAP &slot = worker.SnapshotSlot();
    if (slot && slot != colour)
        DeleteObject(slot);
    slot = colour;

    int result = -1;
    HGDIOBJ previous = SelectObject(mem, colour);
    if (BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY)) {
        SelectObject(mem, previous);
        HBITMAP grey = MakeGreyBitmap(colour);
        DeleteObject(colour);
        // The grey bitmap waits in the slot until its wrapper owns it.
        slot = grey;
        if (CSomBitmap *wrapper = new (std::nothrow) CSomBitmap(grey)) {
            slot = nullptr;
            *snapshot = wrapper;
            result = 0;
        }
    } else {
        SelectObject(mem, previous);
    }
    DeleteDC(mem);
    ReleaseDC(desktop, screen);
    return result;
}
