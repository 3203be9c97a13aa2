#pragma once
// Shared by the two programs' table tests: every image of a program's table, loaded through
// the toolkit's own path from the program's built module, has its listed size.
#include "som/bitmap.h"
#include "som/fonts.h"
#include "som/som_image_table.h"
#include "som/som_resources.h"

#include <gtest/gtest.h>

#include <string>

struct TableImageSize {
    UINT id;
    int width, height;  // the whole strip
};

// The folder named by environment variable `folderVariable`, then `file`, loaded as a data
// file; null when it is not there.
inline HMODULE LoadResourceModule(const wchar_t *folderVariable, const wchar_t *file)
{
    wchar_t folder[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(folderVariable, folder, MAX_PATH))
        return nullptr;
    const std::wstring path = std::wstring(folder) + L"\\" + file;
    return LoadLibraryExW(path.c_str(), nullptr,
                          LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
}

// The start-up routine ran before main and made none of the shared DC, paint buffer and
// fonts: a program that only waits holds none of them. The first use makes each; the release
// at exit frees them, and a use after it makes them again.
inline void ExpectDrawingResourcesMadeOnFirstUse()
{
    ASSERT_FALSE(SomDrawingResourcesMade()) << "made before their first use";
    const HDC memDC = SomMemDC;
    ASSERT_NE(memDC, nullptr);
    EXPECT_EQ(GetObjectType(memDC), DWORD(OBJ_MEMDC));
    EXPECT_FALSE(SomFontsMade()) << "the fonts were made with the memory DC";
    const HDC buffer = SomPaintBuffer;
    ASSERT_NE(buffer, nullptr);
    // Its surface grows to the largest element composed in it, never beyond its limit.
    const struct {
        int cx, cy;
        bool fits;
        int atLeastCx, atLeastCy;  // the surface afterwards
    } fits[] = {
        {100, 20, true, 100, 20},
        {40, 60, true, 100, 60},
        {SOM_PAINT_BUFFER_CX + 1, 1, false, 100, 60},
        {1, SOM_PAINT_BUFFER_CY + 1, false, 100, 60},
        {SOM_PAINT_BUFFER_CX, SOM_PAINT_BUFFER_CY, true, SOM_PAINT_BUFFER_CX, SOM_PAINT_BUFFER_CY},
    };
    HDC screen = GetDC(nullptr);
    for (const auto &f : fits) {
        const std::string context = std::to_string(f.cx) + " x " + std::to_string(f.cy);
        EXPECT_EQ(SomPaintBuffer.Fit(f.cx, f.cy), f.fits ? buffer : nullptr) << context;
        BITMAP bitmap = {};
        ASSERT_TRUE(GetObjectW(GetCurrentObject(buffer, OBJ_BITMAP), sizeof(bitmap), &bitmap));
        EXPECT_GE(bitmap.bmWidth, f.atLeastCx) << context;
        EXPECT_GE(bitmap.bmHeight, f.atLeastCy) << context;
        EXPECT_LE(bitmap.bmWidth, SOM_PAINT_BUFFER_CX) << context;
        EXPECT_LE(bitmap.bmHeight, SOM_PAINT_BUFFER_CY) << context;
        if (&f == fits) {
            EXPECT_LE(LONGLONG(bitmap.bmWidth) * bitmap.bmHeight, 4 * 100 * 20)
                << "the first surface is about the element's size, not the whole";
        }
        EXPECT_EQ(bitmap.bmBitsPixel, GetDeviceCaps(screen, BITSPIXEL)) << "screen-compatible";
    }
    ReleaseDC(nullptr, screen);
    const HFONT first = SomFonts[SOMFONT_12];
    for (int i = 0; i < SOMFONT_COUNT; ++i)
        EXPECT_NE(SomFonts[i], nullptr) << "font " << i;
    EXPECT_EQ(SomMemDC, memDC) << "made again";

    FreeSomDrawingResources();
    EXPECT_FALSE(SomDrawingResourcesMade());
    EXPECT_EQ(GetObjectType(memDC), 0u) << "the memory DC outlived its release";
    EXPECT_EQ(GetObjectType(buffer), 0u) << "the paint buffer outlived its release";
    EXPECT_EQ(GetObjectType(first), 0u) << "a font outlived its release";
    EXPECT_NE(static_cast<HDC>(SomMemDC), nullptr) << "not made again after the release";
}

template <size_t N>
void ExpectEveryTableImageLoads(CSomImageTable &table, const TableImageSize (&sizes)[N])
{
    ASSERT_EQ(table.Count(), N);
    for (size_t i = 0; i < N; ++i) {
        const SomImageRow &row = table.Row(i);
        const TableImageSize &size = sizes[i];
        ASSERT_EQ(row.id, size.id) << "row " << i;
        CSomBitmap &image = table.Get(row.id);
        EXPECT_EQ(image.Handle(), nullptr) << row.id << ": loads on first use only";
        image.EnsureLoaded();
        EXPECT_NE(image.Handle(), nullptr) << row.id;
        EXPECT_EQ(image.FrameCount(), row.frames) << row.id;
        EXPECT_EQ(image.FrameWidth(), size.width / row.frames) << row.id;
        EXPECT_EQ(image.Height(), size.height) << row.id;
        EXPECT_TRUE(image.HasAlpha()) << row.id;
        const bool threePart = dynamic_cast<CSomBitmapHorizen3Part *>(&image) != nullptr;
        EXPECT_EQ(threePart, row.shape == SOMIMG_HORIZEN3) << row.id;
    }
    CSomBitmap &unknown = table.Get(9999);
    unknown.EnsureLoaded();
    EXPECT_EQ(unknown.Handle(), nullptr);
    EXPECT_EQ(unknown.FrameWidth(), 0);
    EXPECT_EQ(unknown.Height(), 0);
}
