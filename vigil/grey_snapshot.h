#pragma once
// CGreySnapshot: the grey copy of the desktop behind the rest, one picture per monitor, each
// where its monitor stood on the screen when the copy was taken. A picture is an 8-bit DIB
// section with a grey palette: one byte a pixel, and nothing for a gap between monitors of an
// uneven layout. The rest window and its covers draw from it; it owns its pictures.
#include <windows.h>

#include <vector>

class CGreySnapshot {
public:
    CGreySnapshot() = default;
    ~CGreySnapshot();
    CGreySnapshot(const CGreySnapshot &) = delete;
    CGreySnapshot &operator=(const CGreySnapshot &) = delete;

    // Adds the picture of the monitor at `monitor` (screen coordinates), which it then owns;
    // false, owning nothing, when there is no memory for it.
    bool Add(const RECT &monitor, HBITMAP picture);

    bool IsEmpty() const { return m_pieces.empty(); }
    size_t Count() const { return m_pieces.size(); }
    // Where picture `i` was taken, and the picture.
    const RECT &Area(size_t i) const { return m_pieces[i].rc; }
    HBITMAP Picture(size_t i) const { return m_pieces[i].picture; }

    // Paints `area` (client coordinates) of a window that stands at `window` on the screen
    // with what lies under it, every picture `shift` from where it was taken (the screen's
    // coordinates move when another monitor becomes the primary); black where no picture
    // reaches (a monitor added after the copy was taken).
    void Draw(HDC hdc, const RECT &window, POINT shift, const RECT &area) const;

private:
    struct Piece {
        RECT rc;
        HBITMAP picture;
        const BYTE *bits;  // the picture's rows, bottom-up, `stride` bytes apart
        size_t stride;
    };
    // Copies the part `part` (screen coordinates) of `piece`, which lies at `at`, to `hdc`.
    static void DrawPart(HDC hdc, const RECT &window, const Piece &piece, const RECT &at,
                         const RECT &part);
    std::vector<Piece> m_pieces;
};
