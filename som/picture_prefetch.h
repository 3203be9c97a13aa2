#pragma once
// CSomPicturePrefetch: decodes the pictures that a window's first paint will show on a helper
// thread, while the window's own thread makes and shows the window, and hands the finished
// bitmaps over to the pictures before that paint. The helper touches no window, no DC and no
// CSomBitmap: it is given each picture's resource, fills one slot a picture, and ends. Every
// picture it did not decode (no resource of its own, no thread, a failed decode) decodes
// itself when it is first drawn, as without the prefetch.
#include <windows.h>

#include <vector>

class CSomBitmap;

class CSomPicturePrefetch {
public:
    CSomPicturePrefetch() = default;
    // Waits for the helper; what was not handed over is deleted.
    ~CSomPicturePrefetch();
    CSomPicturePrefetch(const CSomPicturePrefetch &) = delete;
    CSomPicturePrefetch &operator=(const CSomPicturePrefetch &) = delete;

    // Starts decoding `pictures` (each the very bitmap that will be drawn, a DPI variant
    // included). False, with nothing started, when there is nothing to decode or no thread.
    bool Start(const std::vector<CSomBitmap *> &pictures);
    // Waits for the helper and gives each picture still without a bitmap the one decoded for
    // it. Nothing after the first call.
    void HandOver();
    // Waits for the helper and deletes what it decoded; nothing is handed over.
    void Discard();
    bool IsStarted() const { return m_hThread != nullptr || !m_slots.empty(); }

private:
    struct Slot {
        CSomBitmap *picture;  // read by this thread only
        UINT id;
        wchar_t type[16];
        HBITMAP decoded;  // written by the helper, read after it has ended
    };
    static DWORD WINAPI Decode(void *slots);
    void Wait();

    std::vector<Slot> m_slots;
    HANDLE m_hThread = nullptr;
};
