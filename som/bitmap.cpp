#include "som/bitmap.h"

#include "som/dpi_scale.h"
#include "som/som_resources.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Source values below this are resource ids; anything else points at a file path.
const UINT_PTR SOM_MAX_RESOURCE_ID = 0xFFFF;

HINSTANCE ResourceModule()
{
    return SomResourceInstance ? SomResourceInstance : GetModuleHandleW(nullptr);
}

HBITMAP DecodePngFile(const wchar_t *path, BYTE kind)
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
                image = SomDecodePng(buffer, read);
            std::free(buffer);
        }
    }
    std::fclose(file);
    return image;
}

// The scales, in per cent, for which a program may ship drawings of its own.
const int kDrawnScales[] = {125, 150, 175, 200};

HBITMAP DecodePngResource(UINT id, const wchar_t *type = L"PNG")
{
    HINSTANCE module = ResourceModule();
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!info)
        return nullptr;
    HGLOBAL loaded = LoadResource(module, info);
    if (!loaded)
        return nullptr;
    HBITMAP image = nullptr;
    DWORD size = SizeofResource(module, info);
    if (const void *data = LockResource(loaded))
        image = SomDecodePng(static_cast<const BYTE *>(data), size);
    FreeResource(loaded);
    return image;
}

const BLENDFUNCTION SOM_PREMULTIPLIED_OVER = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

}  // namespace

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

CSomBitmap::CSomBitmap(HBITMAP handle, WORD frameCount)
    : m_source(0), m_hImage(handle), m_wFrameCount(frameCount), m_wConfiguredFrames(frameCount),
      m_kind(SOMBMP_PNG)
{
    ReadMetrics();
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

CSomBitmap *CSomBitmap::MakeVariant(HBITMAP handle, UINT)
{
    return new (std::nothrow) CSomBitmap(handle, m_wFrameCount);
}

CSomBitmap &CSomBitmap::ForDpi(UINT dpi)
{
    if (dpi == SOM_BASE_DPI || dpi == 0 || m_kind == SOMBMP_ICON)
        return *this;
    for (const Variant &variant : m_variants) {
        if (variant.dpi == dpi)
            return *variant.image;
    }
    EnsureLoaded();
    if (!m_hImage || !m_wFrameCount)
        return *this;
    const SomDpi scale{dpi};
    const int frameWidth = scale.Scale(m_nFrameWidth), height = scale.Scale(m_nHeight);
    if (frameWidth <= 0 || height <= 0)
        return *this;

    HBITMAP drawn = nullptr;
    const bool isResource = m_source < SOM_MAX_RESOURCE_ID && m_kind == SOMBMP_PNG;
    if (isResource) {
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
        for (int i = 0; i < count && !drawn; ++i) {
            wchar_t type[16];
            wsprintfW(type, L"PNG%d", order[i]);
            drawn = DecodePngResource(static_cast<UINT>(m_source), type);
        }
    }
    HBITMAP handle = nullptr;
    if (drawn) {
        BITMAP info = {};
        GetObjectW(drawn, sizeof(info), &info);
        if (info.bmWidth == frameWidth * m_wFrameCount && info.bmHeight == height) {
            handle = drawn;
        } else {
            handle = SomResampleFrames(drawn, m_wFrameCount, frameWidth, height);
            DeleteObject(drawn);
        }
    } else {
        // Its bits are read, which a bitmap selected into a DC does not allow everywhere.
        SomReleaseFromMemDC(m_hImage);
        handle =
            SomResampleFrames(static_cast<HBITMAP>(m_hImage), m_wFrameCount, frameWidth, height);
    }
    if (!handle)
        return *this;
    CSomBitmap *variant = MakeVariant(handle, dpi);
    if (!variant) {
        DeleteObject(handle);
        return *this;
    }
    try {
        m_variants.push_back({dpi, variant});
    } catch (const std::bad_alloc &) {
        delete variant;
        return *this;
    }
    return *variant;
}

void CSomBitmap::EnsureLoaded()
{
    if (m_hImage)
        return;
    // A failed load zeroes the frame count; every attempt starts again from the declared
    // count so that a load which finally succeeds divides by it, not by zero.
    m_wFrameCount = m_wConfiguredFrames;
    const bool isPath = m_source >= SOM_MAX_RESOURCE_ID;
    if (m_kind == SOMBMP_BMP) {
        if (isPath)
            m_hImage = LoadImageW(nullptr, reinterpret_cast<const wchar_t *>(m_source),
                                  IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE);
        else
            m_hImage = LoadImageW(ResourceModule(), MAKEINTRESOURCEW(m_source), IMAGE_BITMAP, 0, 0,
                                  LR_CREATEDIBSECTION);
    } else if (isPath) {
        m_hImage = DecodePngFile(reinterpret_cast<const wchar_t *>(m_source), m_kind);
    } else if (m_kind == SOMBMP_PNG) {
        m_hImage = DecodePngResource(static_cast<UINT>(m_source));
    }
    if (!m_hImage)
        m_wFrameCount = 0;
    ReadMetrics();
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
    EnsureLoaded();
    return m_nFrameWidth;
}

int CSomBitmap::Height()
{
    EnsureLoaded();
    return m_nHeight;
}

bool CSomBitmap::HasAlpha()
{
    EnsureLoaded();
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

CSomBitmapHorizen3Part::CSomBitmapHorizen3Part(UINT_PTR source, WORD frameCount, BYTE kind,
                                               int leftWidth, int rightStart)
    : CSomBitmap(source, frameCount, kind), m_nLeftWidth(leftWidth), m_nRightStart(rightStart)
{
}

CSomBitmap *CSomBitmapHorizen3Part::MakeVariant(HBITMAP handle, UINT dpi)
{
    auto *variant = new (std::nothrow) CSomBitmapHorizen3Part(0, m_wFrameCount, SOMBMP_PNG, 0, 0);
    if (!variant)
        return nullptr;
    variant->m_hImage = handle;
    variant->ReadMetrics();
    // The fixed pieces keep their scaled widths; the middle takes what is left.
    const SomDpi scale{dpi};
    variant->m_nLeftWidth = scale.Scale(m_nLeftWidth);
    variant->m_nRightStart = variant->m_nFrameWidth - scale.Scale(m_nFrameWidth - m_nRightStart);
    return variant;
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
        AlphaBlend(dst, x, y, cx, cy, src, xSrc, 0, cxSrc, cySrc, SOM_PREMULTIPLIED_OVER);
    } else {
        // The destination keeps the halftone mode afterwards.
        SetStretchBltMode(dst, HALFTONE);
        StretchBlt(dst, x, y, cx, cy, src, xSrc, 0, cxSrc, cySrc, SRCCOPY);
    }
}

void SomBitBlt(CSomBitmap &image, HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc)
{
    if (image.HasAlpha())
        AlphaBlend(dst, x, y, cx, cy, src, xSrc, 0, cx, cy, SOM_PREMULTIPLIED_OVER);
    else
        BitBlt(dst, x, y, cx, cy, src, xSrc, 0, SRCCOPY);
}
