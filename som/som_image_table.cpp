/*
 * Builds one heap bitmap per table row, finds them by linear search on the resource id, and
 * deletes them; a null m_images means not built, so repeated Create or Free calls do nothing.
 */
#include "som/som_image_table.h"

#include <new>

CSomImageTable::~CSomImageTable()
{
    Free();
}

void CSomImageTable::Create()
{
    if (m_images)
        return;
    m_images = new (std::nothrow) CSomBitmap *[m_count]();
    if (!m_images)
        return;
    for (size_t i = 0; i < m_count; ++i) {
        const SomImageRow &row = m_rows[i];
        if (row.shape == SOMIMG_HORIZEN3)
            m_images[i] = new (std::nothrow) CSomBitmapHorizen3Part(row.id, row.frames, SOMBMP_PNG,
                                                                    row.leftWidth, row.rightStart);
        else
            m_images[i] = new (std::nothrow) CSomBitmap(row.id, row.frames, SOMBMP_PNG);
    }
}

void CSomImageTable::Free()
{
    if (!m_images)
        return;
    for (size_t i = 0; i < m_count; ++i)
        delete m_images[i];
    delete[] m_images;
    m_images = nullptr;
}

CSomBitmap &CSomImageTable::Get(UINT id)
{
    if (m_images) {
        for (size_t i = 0; i < m_count; ++i) {
            // A slot is null when its allocation failed in Create; such an id ends at m_missing,
            // like an unknown one.
            if (m_rows[i].id == id && m_images[i])
                return *m_images[i];
        }
    }
    return m_missing;
}
