/*
 * Decodes one batch of pictures on one helper thread. Start fills the slots, the helper writes
 * only their bitmaps, and HandOver and Discard wait for it to end before they touch a slot, so no
 * lock is needed. Both leave the object empty and ready for another Start.
 */
#include "som/picture_prefetch.h"

#include "som/bitmap.h"

#include <new>

CSomPicturePrefetch::~CSomPicturePrefetch()
{
    Discard();
}

void CSomPicturePrefetch::Discard()
{
    Wait();
    for (const Slot &slot : m_slots) {
        if (slot.decoded)
            DeleteObject(slot.decoded);
    }
    m_slots.clear();
}

bool CSomPicturePrefetch::Start(const std::vector<CSomBitmap *> &pictures)
{
    // A batch must be handed over or discarded before the next can start.
    if (m_hThread || !m_slots.empty())
        return false;
    try {
        for (CSomBitmap *picture : pictures) {
            Slot slot = {picture, 0, {}, nullptr};
            if (picture && !picture->Handle() && picture->PictureResource(&slot.id, slot.type))
                m_slots.push_back(slot);
        }
    } catch (const std::bad_alloc &) {
        m_slots.clear();
    }
    if (m_slots.empty())
        return false;
    // The slots do not move from here on: the helper writes into them.
    m_hThread = CreateThread(nullptr, 0, Decode, &m_slots, 0, nullptr);
    if (!m_hThread)
        m_slots.clear();
    return m_hThread != nullptr;
}

DWORD WINAPI CSomPicturePrefetch::Decode(void *slots)
{
    for (Slot &slot : *static_cast<std::vector<Slot> *>(slots))
        slot.decoded = SomDecodePngResource(slot.id, slot.type);
    return 0;
}

void CSomPicturePrefetch::Wait()
{
    if (!m_hThread)
        return;
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    // Makes a second Wait return at once, as when HandOver goes on to Discard.
    m_hThread = nullptr;
}

void CSomPicturePrefetch::HandOver()
{
    Wait();
    // Once adopted, the bitmap belongs to the picture; clearing the slot keeps Discard from
    // deleting it.
    for (Slot &slot : m_slots) {
        // A picture that was drawn already, or whose bitmap does not fit, keeps its own.
        if (slot.decoded && slot.picture->AdoptDecoded(slot.decoded))
            slot.decoded = nullptr;
    }
    Discard();
}
