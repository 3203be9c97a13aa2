#include "som/som_resources.h"

#include "som/fonts.h"

HDC SomMemDC = nullptr;
HDC SomPaintBuffer = nullptr;
HINSTANCE SomResourceInstance = nullptr;

namespace {

HBITMAP PaintBufferBitmap = nullptr;
HGDIOBJ PaintBufferPrevious = nullptr;

void CreatePaintBuffer(HDC screen)
{
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, SOM_PAINT_BUFFER_CX, SOM_PAINT_BUFFER_CY);
    if (!dc || !bitmap) {
        // Without the buffer transparent elements are painted straight onto the window.
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
        return;
    }
    PaintBufferPrevious = SelectObject(dc, bitmap);
    PaintBufferBitmap = bitmap;
    SomPaintBuffer = dc;
}

void FreePaintBuffer()
{
    if (!SomPaintBuffer)
        return;
    SelectObject(SomPaintBuffer, PaintBufferPrevious);
    DeleteObject(PaintBufferBitmap);
    DeleteDC(SomPaintBuffer);
    SomPaintBuffer = nullptr;
    PaintBufferBitmap = nullptr;
    PaintBufferPrevious = nullptr;
}

}  // namespace

void CreateSomDrawingResources()
{
    HDC screen = GetDC(nullptr);
    SomMemDC = CreateCompatibleDC(screen);
    CreatePaintBuffer(screen);
    ReleaseDC(nullptr, screen);
    CreateSomFonts();
}

void FreeSomDrawingResources()
{
    DestroySomFonts();
    FreePaintBuffer();
    if (SomMemDC)
        DeleteDC(SomMemDC);
    SomMemDC = nullptr;
}
