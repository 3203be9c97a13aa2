#pragma once
// CSomBitmap: a strip of equal-width frames placed side by side in one image, loaded on
// first use (normally from a "PNG" resource) and drawn one frame at a time. 32-bit images
// hold premultiplied alpha and are alpha-blended; 24-bit images are copied.
// A picture of the program's own (loaded from its source, or a DPI variant of one) stays
// selected into SomMemDC after it is drawn, so that drawing it again (a button's states, one
// after another) costs no selection; it is selected out before it is deleted or resampled. An
// adopted handle (the grey desktop copy, which its owner reads elsewhere) is selected back
// out after each draw.
// CSomBitmapHorizen3Part widens a frame by stretching only its middle piece.
#include "som/png_reader.h"

#include <windows.h>

#include <cstddef>
#include <vector>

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
    // Frame `frame` at natural size with its top-left at (x, y), its pixels copied as they
    // are (premultiplied, alpha byte included): what DrawFrame leaves over black, without the
    // blend. For a surface that is black under the frame (a paint cache's background layer).
    void CopyFrame(HDC hdc, int x, int y, int frame);

    // Loads (decodes) the image if it is not loaded yet. Every drawing call does it first. A
    // source that is missing is looked for again next time; bytes that did not decode are
    // not decoded again.
    void EnsureLoaded();
    // Gives back the decoded image of this picture and of its DPI variants; their metrics
    // stay known, and the next drawing decodes it again. For the pictures of a window that has
    // closed (a picture still shown is decoded again at its next paint). An adopted handle has
    // nothing to reload from and stays.
    void Unload();
    // The metrics of the image as it decodes. A "PNG" resource's are read from its chunks
    // without decoding it, so sizing an element or a window from a picture does not decode
    // it; any other source, and a picture whose decoding has failed, is loaded to tell.
    int FrameWidth();
    int Height();
    bool HasAlpha();
    HANDLE Handle() const { return m_hImage; }
    // The last load found no picture: the bitmap draws nothing, and an element showing it
    // takes no clicks.
    bool LoadFailed() const { return m_bLoadFailed; }
    WORD FrameCount() const { return m_wFrameCount; }

    // This picture for a window shown at `dpi`: itself at 96 DPI. For another DPI a variant
    // made on first use and owned by this bitmap, its frames the 96-DPI ones scaled (and
    // rounded as SomDpi does): the program's own drawing for that scale where it ships one
    // (the same resource id under type "PNG" plus the scale in per cent, "PNG150"), else the
    // nearest larger drawing, else the largest, resampled with a tent filter (an area average
    // when reducing, bilinear when enlarging). Without a picture the variant is this one.
    // The variant knows its metrics at once and is decoded (or resampled) on its first
    // drawing; the 96-DPI picture is decoded only when the variant is resampled from it.
    CSomBitmap &ForDpi(UINT dpi);

    // Where this picture's pixels come from when a load decodes them from a "PNG" resource
    // as they are: the resource's id and type ("PNG", or "PNG200" for the drawing of a scale).
    // False for any other picture (a file, an icon, an adopted handle, a variant resampled).
    bool PictureResource(UINT *id, wchar_t (&type)[16]) const;
    // Takes `decoded`, decoded elsewhere (another thread) from PictureResource, as its image,
    // as a load would have made it. False, not taking it, when the picture is loaded already,
    // its last load failed, or `decoded` is not of its size.
    bool AdoptDecoded(HBITMAP decoded);

protected:
    // What a variant of a picture is made from and how large it is.
    struct VariantSource {
        CSomBitmap *base;  // the 96-DPI picture
        UINT dpi;
        int frameWidth, height;
        bool hasAlpha;
        int drawnPercent;  // the scale of the program's own drawing it is taken from, or 0
    };
    // A variant: unloaded, its metrics known.
    explicit CSomBitmap(const VariantSource &source);
    // A variant of this picture; the three-part bitmap keeps its fixed pieces.
    virtual CSomBitmap *MakeVariant(const VariantSource &source);

    // The metrics without decoding where the source allows it (see FrameWidth).
    void EnsureMetrics();
    // Decodes a variant's drawing, or resamples the 96-DPI picture, to its size.
    HBITMAP LoadVariant();
    // Frame metrics from the loaded handle (or all zero without one).
    void ReadMetrics();
    // Selects the loaded image into SomMemDC for one blit (unless it is selected already);
    // false when there is no image. DeselectFromMemDC after the blit selects `previous` back
    // for an adopted handle only.
    bool SelectIntoMemDC(HGDIOBJ *previous);
    void DeselectFromMemDC(HGDIOBJ previous);

    UINT_PTR m_source;
    HANDLE m_hImage = nullptr;  // HBITMAP, or HICON for SOMBMP_ICON; owned
    int m_nFrameWidth = 0;
    int m_nHeight = 0;
    WORD m_wFrameCount;        // 0 after a failed load, as every metric
    WORD m_wConfiguredFrames;  // the frame count as declared; each load starts from it
    bool m_bHasAlpha = false;
    BYTE m_kind;
    bool m_bStaysSelected = true;  // false for an adopted handle
    bool m_bMetricsKnown = false;  // the metrics hold although nothing is loaded yet
    bool m_bLoadFailed = false;    // the last load failed: the metrics are those of no image
    bool m_bUndecodable = false;   // its bytes were found and did not decode
    struct Variant {
        UINT dpi;
        CSomBitmap *image;
    };
    std::vector<Variant> m_variants;  // owned
    // For a variant: where it comes from (m_variantSource.base is null for any other bitmap).
    VariantSource m_variantSource = {};
};

class CSomBitmapHorizen3Part : public CSomBitmap {
public:
    // leftWidth: the fixed left piece; rightStart: where the fixed right piece begins.
    CSomBitmapHorizen3Part(UINT_PTR source, WORD frameCount, BYTE kind, int leftWidth,
                           int rightStart);
    void DrawH(HDC hdc, int x, int y, int cx, int frame) override;

protected:
    CSomBitmap *MakeVariant(const VariantSource &source) override;

private:
    CSomBitmapHorizen3Part(const VariantSource &source, int leftWidth, int rightStart);

    int m_nLeftWidth;
    int m_nRightStart;
};

// Decodes a PNG held in memory into a top-down 24- or 32-bit DIB section (32-bit with
// premultiplied alpha). Null on any failure; never reads past `size` bytes.
HBITMAP SomDecodePng(const BYTE *data, size_t size);

// Decodes a resource of type `type` ("PNG", "PNG150"...) of the image module as SomDecodePng
// does. Safe on any thread: it touches no DC and no bitmap object, and is not counted below.
HBITMAP SomDecodePngResource(UINT id, const wchar_t *type);

// How many pictures the process has decoded from "PNG" resources and files so far (a picture
// decoded elsewhere and adopted counts when it is adopted), and how many times bytes found there
// did not decode.
unsigned SomDecodedImageCount();
unsigned SomFailedDecodeCount();

// SomReadPngMetrics and SomPngMetrics: som/png_reader.h.

// `source` (a 24- or 32-bit DIB section strip of `frames` equal frames) resampled frame by
// frame to frames of frameWidth x height, as a new top-down DIB section of the same depth;
// null on failure.
HBITMAP SomResampleFrames(HBITMAP source, int frames, int frameWidth, int height);

// The two blit primitives; `image` only supplies hasAlpha. Source y is always 0.
void SomStretchBlt(CSomBitmap &image, HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc,
                   int cxSrc, int cySrc);
void SomBitBlt(CSomBitmap &image, HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc);
