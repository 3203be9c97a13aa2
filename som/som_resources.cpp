#include "som/som_resources.h"

#include "som/fonts.h"

HDC SomMemDC = nullptr;
HDC SomPaintBuffer = nullptr;
HINSTANCE SomResourceInstance = nullptr;

namespace {

HGDIOBJ MemDcFirstBitmap = nullptr;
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
    if (SomMemDC)
        MemDcFirstBitmap = GetCurrentObject(SomMemDC, OBJ_BITMAP);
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
    MemDcFirstBitmap = nullptr;
}

// cppcheck-suppress constParameter ; a GDI handle, compared here and selected out by the system
void SomReleaseFromMemDC(HGDIOBJ bitmap)
{
    if (SomMemDC && bitmap && GetCurrentObject(SomMemDC, OBJ_BITMAP) == bitmap)
        SelectObject(SomMemDC, MemDcFirstBitmap);
}
