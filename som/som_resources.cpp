#include "som/som_resources.h"

#include "som/fonts.h"

#include <algorithm>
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
HBITMAP PaintBufferBitmap = nullptr;  // null until the first Fit
HGDIOBJ PaintBufferPrevious = nullptr;
int PaintBufferCx = 0, PaintBufferCy = 0;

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
    ReleaseDC(nullptr, screen);
    if (dc)
        PaintBufferPrevious = GetCurrentObject(dc, OBJ_BITMAP);
    PaintBuffer.store(dc);
    return dc;
}

// A surface grows by these steps, so that a few elements of slightly different sizes do not
// each make it again.
const int PAINT_BUFFER_STEP_CX = 64;
const int PAINT_BUFFER_STEP_CY = 16;

int GrownTo(int now, int wanted, int step, int most)
{
    if (wanted <= now)
        return now;
    return std::min(most, (wanted + step - 1) / step * step);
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

HDC CSomPaintBuffer::Fit(int cx, int cy) const
{
    HDC dc = *this;
    if (!dc || cx > SOM_PAINT_BUFFER_CX || cy > SOM_PAINT_BUFFER_CY)
        return nullptr;
    std::lock_guard<std::mutex> hold(MakingLock);
    if (cx <= PaintBufferCx && cy <= PaintBufferCy)
        return dc;
    const int grownCx = GrownTo(PaintBufferCx, cx, PAINT_BUFFER_STEP_CX, SOM_PAINT_BUFFER_CX);
    const int grownCy = GrownTo(PaintBufferCy, cy, PAINT_BUFFER_STEP_CY, SOM_PAINT_BUFFER_CY);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, grownCx, grownCy);
    ReleaseDC(nullptr, screen);
    // Without a larger surface this element is painted straight onto the window; the
    // smaller one stays for the others.
    if (!bitmap)
        return nullptr;
    SelectObject(dc, bitmap);
    if (PaintBufferBitmap)
        DeleteObject(PaintBufferBitmap);
    PaintBufferBitmap = bitmap;
    PaintBufferCx = grownCx;
    PaintBufferCy = grownCy;
    return dc;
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
        if (PaintBufferBitmap)
            DeleteObject(PaintBufferBitmap);
        DeleteDC(buffer);
    }
    PaintBufferBitmap = nullptr;
    PaintBufferPrevious = nullptr;
    PaintBufferCx = PaintBufferCy = 0;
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
