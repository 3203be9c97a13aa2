#pragma once
// CSomBitmap: a strip of equal-width frames placed side by side in one image, loaded on
// first use (normally from a "PNG" resource) and drawn one frame at a time. 32-bit images
// hold premultiplied alpha and are alpha-blended; 24-bit images are copied.
// CSomBitmapHorizen3Part widens a frame by stretching only its middle piece.
#include <windows.h>

#include <cstddef>

// How an image is loaded. Value 2 has no loader.
enum : BYTE { SOMBMP_ICON = 0, SOMBMP_BMP = 1, SOMBMP_PNG = 3 };

class CSomBitmap {
public:
    // source: a resource id when below 0xFFFF, otherwise a pointer to a constant UTF-16
    // file path (not owned).
    CSomBitmap(UINT_PTR source, WORD frameCount, BYTE kind);
    // Takes ownership of the bitmap (the grey desktop copy); one frame, metrics read at once.
    explicit CSomBitmap(HBITMAP handle);
    CSomBitmap(const CSomBitmap &) = delete;
    CSomBitmap &operator=(const CSomBitmap &) = delete;
    virtual ~CSomBitmap();

    // Frame `frame` stretched into (x, y, cx, cy).
    virtual void Draw(HDC hdc, int x, int y, int cx, int cy, int frame);
    // Frame `frame` at its natural height, stretched to width cx.
    virtual void DrawH(HDC hdc, int x, int y, int cx, int frame);
    // Frame `frame` at natural size with its top-left at (x, y).
    void DrawFrame(HDC hdc, int x, int y, int frame);

    // Loads the image if it is not loaded yet. The metric readers below call it first.
    void EnsureLoaded();
    int FrameWidth();
    int Height();
    bool HasAlpha();
    HANDLE Handle() const { return m_hImage; }
    WORD FrameCount() const { return m_wFrameCount; }

protected:
    // Frame metrics from the loaded handle (or all zero without one).
    void ReadMetrics();
    // Selects the loaded image into SomMemDC around one blit; false when there is no image.
    bool SelectIntoMemDC(HGDIOBJ *previous);

    UINT_PTR m_source;
    HANDLE m_hImage = nullptr;  // HBITMAP, or HICON for SOMBMP_ICON; owned
    int m_nFrameWidth = 0;
    int m_nHeight = 0;
    WORD m_wFrameCount;        // 0 after a failed load, as every metric
    WORD m_wConfiguredFrames;  // the frame count as declared; each load starts from it
    bool m_bHasAlpha = false;
    BYTE m_kind;
};

class CSomBitmapHorizen3Part : public CSomBitmap {
public:
    // leftWidth: the fixed left piece; rightStart: where the fixed right piece begins.
    CSomBitmapHorizen3Part(UINT_PTR source, WORD frameCount, BYTE kind, int leftWidth,
                           int rightStart);
    void DrawH(HDC hdc, int x, int y, int cx, int frame) override;

private:
    int m_nLeftWidth;
    int m_nRightStart;
};

// Decodes a PNG held in memory into a top-down 24- or 32-bit DIB section (32-bit with
// premultiplied alpha). Null on any failure; never reads past `size` bytes.
HBITMAP SomDecodePng(const BYTE *data, size_t size);

// The two blit primitives; `image` only supplies hasAlpha. Source y is always 0.
void SomStretchBlt(CSomBitmap &image, HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc,
                   int cxSrc, int cySrc);
void SomBitBlt(CSomBitmap &image, HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc);
