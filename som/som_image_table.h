#pragma once
// CSomImageTable: one program's fixed set of images, described as data (one row per "PNG"
// resource) and turned into CSomBitmap objects by the program's start-up routine. Windows
// reach an image by its resource id; the images load lazily on first use and live until
// Free at exit.
#include "som/bitmap.h"

#include <windows.h>

#include <cstddef>

// How a row's frames are drawn.
enum : BYTE {
    SOMIMG_STRIP = 0,     // CSomBitmap
    SOMIMG_HORIZEN3 = 1,  // CSomBitmapHorizen3Part: leftWidth and rightStart are used
};

struct SomImageRow {
    UINT id;
    WORD frames;
    BYTE shape;
    int leftWidth;
    int rightStart;
};

class CSomImageTable {
public:
    template <size_t N>
    explicit CSomImageTable(const SomImageRow (&rows)[N]) : m_rows(rows), m_count(N)
    {
    }
    CSomImageTable(const CSomImageTable &) = delete;
    CSomImageTable &operator=(const CSomImageTable &) = delete;
    ~CSomImageTable();

    // Makes one unloaded SOMBMP_PNG bitmap per row.
    void Create();
    // Deletes the bitmaps, and with them their image handles, in row order.
    void Free();

    // The image of resource id `id`. An id that is not in the table gets an image that never
    // loads: zero size, draws nothing, like a missing resource.
    CSomBitmap &Get(UINT id);
    size_t Count() const { return m_count; }
    const SomImageRow &Row(size_t index) const { return m_rows[index]; }

private:
    const SomImageRow *m_rows;
    size_t m_count;
    CSomBitmap **m_images = nullptr;
    CSomBitmap m_missing{0, 1, SOMBMP_PNG};
};
