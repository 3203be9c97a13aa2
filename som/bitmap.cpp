#include "som/bitmap.h"

#include "som/dpi_scale.h"
#include "som/som_resources.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Source values below this are resource ids; anything else points at a file path.
const UINT_PTR SOM_MAX_RESOURCE_ID = 0xFFFF;

// Pictures decoded from resources and files so far, by every bitmap of the process, and
// pictures whose bytes were there but did not decode.
unsigned DecodedImages = 0;
unsigned FailedDecodes = 0;

// The decoded picture, or null; a failure to decode bytes that are there is counted and
// told through `undecodable`.
HBITMAP DecodeCounted(const BYTE *data, size_t size, bool *undecodable)
{
    HBITMAP image = SomDecodePng(data, size);
    if (image) {
        ++DecodedImages;
    } else {
        ++FailedDecodes;
        *undecodable = true;
    }
    return image;
}

HINSTANCE ResourceModule()
{
    return SomResourceInstance ? SomResourceInstance : GetModuleHandleW(nullptr);
}

HBITMAP DecodePngFile(const wchar_t *path, BYTE kind, bool *undecodable)
{
    FILE *file = _wfopen(path, L"rb");
    if (!file)
        return nullptr;
    HBITMAP image = nullptr;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        BYTE *buffer = static_cast<BYTE *>(std::malloc(size ? size : 1));
        if (buffer) {
            size_t read = std::fread(buffer, 1, size, file);
            if (kind == SOMBMP_PNG)
                image = DecodeCounted(buffer, read, undecodable);
            std::free(buffer);
        }
    }
    std::fclose(file);
    return image;
}

// The scales, in per cent, for which a program may ship drawings of its own.
const int kDrawnScales[] = {125, 150, 175, 200};

// The bytes of a resource of the image module; null when there is none. Resources stay
// mapped as long as the module is loaded.
const BYTE *ResourceBytes(UINT id, const wchar_t *type, DWORD *size)
{
    HINSTANCE module = ResourceModule();
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!info)
        return nullptr;
    HGLOBAL loaded = LoadResource(module, info);
    if (!loaded)
        return nullptr;
    *size = SizeofResource(module, info);
    return static_cast<const BYTE *>(LockResource(loaded));
}

HBITMAP DecodePngResource(UINT id, bool *undecodable, const wchar_t *type = L"PNG")
{
    DWORD size = 0;
    const BYTE *data = ResourceBytes(id, type, &size);
    return data ? DecodeCounted(data, size, undecodable) : nullptr;
}

bool ReadPngResourceMetrics(UINT id, const wchar_t *type, SomPngMetrics *metrics)
{
    DWORD size = 0;
    const BYTE *data = ResourceBytes(id, type, &size);
    return data && SomReadPngMetrics(data, size, metrics);
}

void ScaleResourceType(int percent, wchar_t (&type)[16])
{
    wsprintfW(type, L"PNG%d", percent);
}

// Blended with gdi32's own GdiAlphaBlend, which msimg32's AlphaBlend only forwards to: the
// first paint then loads no library for its first blend.
const BLENDFUNCTION SOM_PREMULTIPLIED_OVER = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

}  // namespace

unsigned SomDecodedImageCount()
{
    return DecodedImages;
}

unsigned SomFailedDecodeCount()
{
    return FailedDecodes;
}

CSomBitmap::CSomBitmap(UINT_PTR source, WORD frameCount, BYTE kind)
    : m_source(source), m_wFrameCount(frameCount), m_wConfiguredFrames(frameCount), m_kind(kind)
{
}

CSomBitmap::CSomBitmap(HBITMAP handle)
    : m_source(0), m_hImage(handle), m_wFrameCount(1), m_wConfiguredFrames(1), m_kind(SOMBMP_BMP),
      m_bStaysSelected(false)
{
    ReadMetrics();
}

CSomBitmap::CSomBitmap(const VariantSource &source)
    : m_source(0), m_nFrameWidth(source.frameWidth), m_nHeight(source.height),
      m_wFrameCount(source.base->m_wFrameCount), m_wConfiguredFrames(source.base->m_wFrameCount),
      m_bHasAlpha(source.hasAlpha), m_kind(SOMBMP_PNG), m_bMetricsKnown(true),
      m_variantSource(source)
{
}

CSomBitmap::~CSomBitmap()
{
    for (const Variant &variant : m_variants)
        delete variant.image;
    if (m_hImage) {
        SomReleaseFromMemDC(m_hImage);
        DeleteObject(m_hImage);
    }
}

CSomBitmap *CSomBitmap::MakeVariant(const VariantSource &source)
{
    return new (std::nothrow) CSomBitmap(source);
}

CSomBitmap &CSomBitmap::ForDpi(UINT dpi)
{
    if (dpi == SOM_BASE_DPI || dpi == 0 || m_kind == SOMBMP_ICON || m_variantSource.base)
        return *this;
    for (const Variant &variant : m_variants) {
        if (variant.dpi == dpi)
            return *variant.image;
    }
    EnsureMetrics();
    if (!m_wFrameCount)
        return *this;
    const SomDpi scale{dpi};
    VariantSource source = {this,  dpi, scale.Scale(m_nFrameWidth), scale.Scale(m_nHeight),
                            false, 0};
    if (source.frameWidth <= 0 || source.height <= 0)
        return *this;
    source.hasAlpha = m_bHasAlpha;
    if (m_source < SOM_MAX_RESOURCE_ID && m_kind == SOMBMP_PNG) {
        // The drawing for exactly this scale, else the nearest larger one, else the largest.
        const int percent = scale.Percent();
        int order[1 + sizeof kDrawnScales / sizeof kDrawnScales[0]];
        int count = 0;
        order[count++] = percent;
        for (int drawnScale : kDrawnScales) {
            if (drawnScale > percent)
                order[count++] = drawnScale;
        }
        for (int i = static_cast<int>(sizeof kDrawnScales / sizeof kDrawnScales[0]) - 1; i >= 0;
             --i) {
            if (kDrawnScales[i] < percent)
                order[count++] = kDrawnScales[i];
        }
        for (int i = 0; i < count && !source.drawnPercent; ++i) {
            wchar_t type[16];
            ScaleResourceType(order[i], type);
            SomPngMetrics drawn;
            if (ReadPngResourceMetrics(static_cast<UINT>(m_source), type, &drawn)) {
                source.drawnPercent = order[i];
                source.hasAlpha = drawn.hasAlpha;
            }
        }
    }
    CSomBitmap *variant = MakeVariant(source);
    if (!variant)
        return *this;
    try {
        m_variants.push_back({dpi, variant});
    } catch (const std::bad_alloc &) {
        delete variant;
        return *this;
    }
    return *variant;
}

HBITMAP CSomBitmap::LoadVariant()
{
    const VariantSource &source = m_variantSource;
    HBITMAP drawn = nullptr;
    if (source.drawnPercent) {
        wchar_t type[16];
        ScaleResourceType(source.drawnPercent, type);
        drawn = DecodePngResource(static_cast<UINT>(source.base->m_source), &m_bUndecodable, type);
    }
    if (!drawn) {
        source.base->EnsureLoaded();
        // Its bits are read, which a bitmap selected into a DC does not allow everywhere.
        SomReleaseFromMemDC(source.base->m_hImage);
        return SomResampleFrames(static_cast<HBITMAP>(source.base->m_hImage), m_wFrameCount,
                                 source.frameWidth, source.height);
    }
    BITMAP info = {};
    GetObjectW(drawn, sizeof(info), &info);
    if (info.bmWidth == source.frameWidth * m_wFrameCount && info.bmHeight == source.height)
        return drawn;
    HBITMAP resampled = SomResampleFrames(drawn, m_wFrameCount, source.frameWidth, source.height);
    DeleteObject(drawn);
    return resampled;
}

void CSomBitmap::EnsureMetrics()
{
    if (m_hImage || m_bMetricsKnown)
        return;
    SomPngMetrics metrics;
    if (!m_bLoadFailed && !m_variantSource.base && m_kind == SOMBMP_PNG &&
        m_source < SOM_MAX_RESOURCE_ID && m_wConfiguredFrames &&
        ReadPngResourceMetrics(static_cast<UINT>(m_source), L"PNG", &metrics)) {
        m_wFrameCount = m_wConfiguredFrames;
        m_nFrameWidth = metrics.width / m_wFrameCount;
        m_nHeight = metrics.height;
        m_bHasAlpha = metrics.hasAlpha;
        m_bMetricsKnown = true;
        return;
    }
    EnsureLoaded();
}

void CSomBitmap::EnsureLoaded()
{
    // Bytes that did not decode once never will: not tried again at every paint and layout.
    if (m_hImage || m_bUndecodable)
        return;
    // A failed load zeroes the frame count; every attempt starts again from the declared
    // count so that a load which finally succeeds divides by it, not by zero.
    m_wFrameCount = m_wConfiguredFrames;
    const bool isPath = m_source >= SOM_MAX_RESOURCE_ID;
    if (m_variantSource.base) {
        m_hImage = LoadVariant();
    } else if (m_kind == SOMBMP_BMP) {
        if (isPath)
            m_hImage = LoadImageW(nullptr, reinterpret_cast<const wchar_t *>(m_source),
                                  IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE);
        else
            m_hImage = LoadImageW(ResourceModule(), MAKEINTRESOURCEW(m_source), IMAGE_BITMAP, 0, 0,
                                  LR_CREATEDIBSECTION);
    } else if (isPath) {
        m_hImage =
            DecodePngFile(reinterpret_cast<const wchar_t *>(m_source), m_kind, &m_bUndecodable);
    } else if (m_kind == SOMBMP_PNG) {
        m_hImage = DecodePngResource(static_cast<UINT>(m_source), &m_bUndecodable);
    }
    m_bLoadFailed = !m_hImage;
    m_bMetricsKnown = false;
    if (!m_hImage)
        m_wFrameCount = 0;
    ReadMetrics();
}

void CSomBitmap::Unload()
{
    for (const Variant &variant : m_variants)
        variant.image->Unload();
    // Only an adopted handle is selected back out after each draw; it has no source to
    // decode again.
    if (!m_hImage || !m_bStaysSelected)
        return;
    SomReleaseFromMemDC(m_hImage);
    DeleteObject(m_hImage);
    m_hImage = nullptr;
    // The metrics read from the decoded image hold for the next decoding of the same bytes.
    m_bMetricsKnown = true;
}

void CSomBitmap::ReadMetrics()
{
    BITMAP info = {};
    if (m_hImage && GetObjectW(m_hImage, sizeof(info), &info)) {
        m_nFrameWidth = info.bmWidth / m_wFrameCount;
        m_nHeight = info.bmHeight;
        m_bHasAlpha = info.bmBitsPixel == 32;
    } else {
        m_nFrameWidth = 0;
        m_nHeight = 0;
        m_bHasAlpha = false;
    }
}

int CSomBitmap::FrameWidth()
{
    EnsureMetrics();
    return m_nFrameWidth;
}

int CSomBitmap::Height()
{
    EnsureMetrics();
    return m_nHeight;
}

bool CSomBitmap::HasAlpha()
{
    EnsureMetrics();
    return m_bHasAlpha;
}

bool CSomBitmap::SelectIntoMemDC(HGDIOBJ *previous)
{
    EnsureLoaded();
    if (!m_hImage || !SomMemDC)
        return false;
    if (m_bStaysSelected && GetCurrentObject(SomMemDC, OBJ_BITMAP) == m_hImage) {
        *previous = nullptr;
        return true;
    }
    *previous = SelectObject(SomMemDC, m_hImage);
    return *previous != nullptr;
}

void CSomBitmap::DeselectFromMemDC(HGDIOBJ previous)
{
    if (!m_bStaysSelected && previous)
        SelectObject(SomMemDC, previous);
}

void CSomBitmap::Draw(HDC hdc, int x, int y, int cx, int cy, int frame)
{
    HGDIOBJ previous;
    if (!SelectIntoMemDC(&previous))
        return;
    SomStretchBlt(*this, hdc, x, y, cx, cy, SomMemDC, frame * m_nFrameWidth, m_nFrameWidth,
                  m_nHeight);
    DeselectFromMemDC(previous);
}

void CSomBitmap::DrawH(HDC hdc, int x, int y, int cx, int frame)
{
    HGDIOBJ previous;
    if (!SelectIntoMemDC(&previous))
        return;
    SomStretchBlt(*this, hdc, x, y, cx, m_nHeight, SomMemDC, frame * m_nFrameWidth, m_nFrameWidth,
                  m_nHeight);
    DeselectFromMemDC(previous);
}

void CSomBitmap::DrawFrame(HDC hdc, int x, int y, int frame)
{
    if (m_kind == SOMBMP_ICON) {
        // Icons are drawn whole; they have no frames.
        DrawIconEx(hdc, x, y, static_cast<HICON>(m_hImage), m_nFrameWidth, m_nHeight, 0, nullptr,
                   DI_NORMAL);
        return;
    }
    HGDIOBJ previous;
    if (!SelectIntoMemDC(&previous))
        return;
    SomBitBlt(*this, hdc, x, y, m_nFrameWidth, m_nHeight, SomMemDC, frame * m_nFrameWidth);
    DeselectFromMemDC(previous);
}

void CSomBitmap::CopyFrame(HDC hdc, int x, int y, int frame)
{
    if (m_kind == SOMBMP_ICON) {
        DrawFrame(hdc, x, y, frame);
        return;
    }
    HGDIOBJ previous;
    if (!SelectIntoMemDC(&previous))
        return;
    // Premultiplied colour over black is the colour itself, and the alpha over none is the
    // alpha: a plain copy, an eighth of the blend's time for a large picture under Wine.
    BitBlt(hdc, x, y, m_nFrameWidth, m_nHeight, SomMemDC, frame * m_nFrameWidth, 0, SRCCOPY);
    DeselectFromMemDC(previous);
}

CSomBitmapHorizen3Part::CSomBitmapHorizen3Part(UINT_PTR source, WORD frameCount, BYTE kind,
                                               int leftWidth, int rightStart)
    : CSomBitmap(source, frameCount, kind), m_nLeftWidth(leftWidth), m_nRightStart(rightStart)
{
}

CSomBitmapHorizen3Part::CSomBitmapHorizen3Part(const VariantSource &source, int leftWidth,
                                               int rightStart)
    : CSomBitmap(source), m_nLeftWidth(leftWidth), m_nRightStart(rightStart)
{
}

CSomBitmap *CSomBitmapHorizen3Part::MakeVariant(const VariantSource &source)
{
    // The fixed pieces keep their scaled widths; the middle takes what is left.
    const SomDpi scale{source.dpi};
    return new (std::nothrow)
        CSomBitmapHorizen3Part(source, scale.Scale(m_nLeftWidth),
                               source.frameWidth - scale.Scale(m_nFrameWidth - m_nRightStart));
}

void CSomBitmapHorizen3Part::DrawH(HDC hdc, int x, int y, int cx, int frame)
{
    HGDIOBJ previous;
    if (!SelectIntoMemDC(&previous))
        return;
    const int frameX = frame * m_nFrameWidth;
    const int rightWidth = m_nFrameWidth - m_nRightStart;
    const int middle = cx - m_nLeftWidth - rightWidth;
    SomBitBlt(*this, hdc, x, y, m_nLeftWidth, m_nHeight, SomMemDC, frameX);
    if (middle != 0)
        SomStretchBlt(*this, hdc, x + m_nLeftWidth, y, middle, m_nHeight, SomMemDC,
                      frameX + m_nLeftWidth, m_nRightStart - m_nLeftWidth, m_nHeight);
    SomBitBlt(*this, hdc, x + m_nLeftWidth + middle, y, rightWidth, m_nHeight, SomMemDC,
              frameX + m_nRightStart);
    DeselectFromMemDC(previous);
}

void SomStretchBlt(CSomBitmap &image, HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc,
                   int cxSrc, int cySrc)
{
    if (image.HasAlpha()) {
        GdiAlphaBlend(dst, x, y, cx, cy, src, xSrc, 0, cxSrc, cySrc, SOM_PREMULTIPLIED_OVER);
    } else {
        // The destination keeps the halftone mode afterwards.
        SetStretchBltMode(dst, HALFTONE);
        StretchBlt(dst, x, y, cx, cy, src, xSrc, 0, cxSrc, cySrc, SRCCOPY);
    }
}

void SomBitBlt(CSomBitmap &image, HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc)
{
    if (image.HasAlpha())
        GdiAlphaBlend(dst, x, y, cx, cy, src, xSrc, 0, cx, cy, SOM_PREMULTIPLIED_OVER);
    else
        BitBlt(dst, x, y, cx, cy, src, xSrc, 0, SRCCOPY);
}

HBITMAP SomDecodePngResource(UINT id, const wchar_t *type)
{
    DWORD size = 0;
    const BYTE *data = ResourceBytes(id, type, &size);
    return data ? SomDecodePng(data, size) : nullptr;
}

bool CSomBitmap::PictureResource(UINT *id, wchar_t (&type)[16]) const
{
    if (m_kind != SOMBMP_PNG)
        return false;
    if (m_variantSource.base) {
        if (!m_variantSource.drawnPercent)
            return false;
        *id = static_cast<UINT>(m_variantSource.base->m_source);
        ScaleResourceType(m_variantSource.drawnPercent, type);
        return true;
    }
    if (m_source == 0 || m_source >= SOM_MAX_RESOURCE_ID)
        return false;
    *id = static_cast<UINT>(m_source);
    wsprintfW(type, L"PNG");
    return true;
}

bool CSomBitmap::AdoptDecoded(HBITMAP decoded)
{
    if (m_hImage || m_bLoadFailed || !decoded)
        return false;
    EnsureMetrics();
    BITMAP info = {};
    if (m_hImage || !m_wConfiguredFrames || !GetObjectW(decoded, sizeof(info), &info))
        return false;
    // As a load makes it: a variant's drawing exactly its size (else it is resampled), the
    // 96-DPI picture whatever its header said.
    const bool fits =
        m_variantSource.base
            ? info.bmWidth == m_nFrameWidth * m_wConfiguredFrames && info.bmHeight == m_nHeight
            : info.bmWidth / m_wConfiguredFrames == m_nFrameWidth && info.bmHeight == m_nHeight;
    if (!fits)
        return false;
    m_hImage = decoded;
    m_wFrameCount = m_wConfiguredFrames;
    m_bMetricsKnown = false;
    ReadMetrics();
    ++DecodedImages;
    return true;
}
