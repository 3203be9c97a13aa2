#include "som/som_resources.h"

#include "som/fonts.h"

#include <atomic>
#include <mutex>

const CSomMemDC SomMemDC;
const CSomPaintBuffer SomPaintBuffer;
HINSTANCE SomResourceInstance = nullptr;

namespace {

// Read on every use; made once, under the lock, by whichever thread asks first (the toolkit
// is used by one thread at a time, but a test or a helper may ask from another).
std::atomic<HDC> MemDc{nullptr};
std::atomic<HDC> PaintBuffer{nullptr};
std::mutex MakingLock;
bool MemDcTried = false, PaintBufferTried = false;
HGDIOBJ MemDcFirstBitmap = nullptr;
HBITMAP PaintBufferBitmap = nullptr;
HGDIOBJ PaintBufferPrevious = nullptr;

HDC MakeMemDc()
{
    std::lock_guard<std::mutex> hold(MakingLock);
    HDC dc = MemDc.load();
    if (dc || MemDcTried)
        return dc;
    MemDcTried = true;
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (dc)
        MemDcFirstBitmap = GetCurrentObject(dc, OBJ_BITMAP);
    MemDc.store(dc);
    return dc;
}

HDC MakePaintBuffer()
{
    std::lock_guard<std::mutex> hold(MakingLock);
    HDC dc = PaintBuffer.load();
    if (dc || PaintBufferTried)
        return dc;
    PaintBufferTried = true;
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, SOM_PAINT_BUFFER_CX, SOM_PAINT_BUFFER_CY);
    ReleaseDC(nullptr, screen);
    if (!dc || !bitmap) {
        // Without the buffer transparent elements are painted straight onto the window.
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
        return nullptr;
    }
    PaintBufferPrevious = SelectObject(dc, bitmap);
    PaintBufferBitmap = bitmap;
    PaintBuffer.store(dc);
    return dc;
}

}  // namespace

CSomMemDC::operator HDC() const
{
    HDC dc = MemDc.load(std::memory_order_acquire);
    return dc ? dc : MakeMemDc();
}

CSomPaintBuffer::operator HDC() const
{
    HDC dc = PaintBuffer.load(std::memory_order_acquire);
    return dc ? dc : MakePaintBuffer();
}

void CreateSomDrawingResources()
{
    (void)static_cast<HDC>(SomMemDC);
    (void)static_cast<HDC>(SomPaintBuffer);
    (void)SomFonts[SOMFONT_11];
}

void FreeSomDrawingResources()
{
    DestroySomFonts();
    std::lock_guard<std::mutex> hold(MakingLock);
    if (HDC buffer = PaintBuffer.exchange(nullptr)) {
        SelectObject(buffer, PaintBufferPrevious);
        DeleteObject(PaintBufferBitmap);
        DeleteDC(buffer);
    }
    PaintBufferBitmap = nullptr;
    PaintBufferPrevious = nullptr;
    if (HDC dc = MemDc.exchange(nullptr))
        DeleteDC(dc);
    MemDcFirstBitmap = nullptr;
    MemDcTried = PaintBufferTried = false;
}

bool SomDrawingResourcesMade()
{
    return MemDc.load() || PaintBuffer.load() || SomFontsMade();
}

// cppcheck-suppress constParameter ; a GDI handle, compared here and selected out by the system
void SomReleaseFromMemDC(HGDIOBJ bitmap)
{
    HDC dc = MemDc.load(std::memory_order_acquire);
    if (dc && bitmap && GetCurrentObject(dc, OBJ_BITMAP) == bitmap)
        SelectObject(dc, MemDcFirstBitmap);
}
