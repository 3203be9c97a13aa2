#include "vigil/grey_snapshot.h"

#include "som/som_resources.h"

#include <new>

CGreySnapshot::~CGreySnapshot()
{
    for (const Piece &piece : m_pieces)
        DeleteObject(piece.picture);
}

bool CGreySnapshot::Add(const RECT &monitor, HBITMAP picture)
{
    try {
        m_pieces.push_back({monitor, picture});
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

void CGreySnapshot::Draw(HDC hdc, const RECT &window, POINT shift, const RECT &area) const
{
    // In screen coordinates from here on.
    RECT wanted = area;
    OffsetRect(&wanted, window.left, window.top);
    const LONGLONG wantedPixels =
        LONGLONG(wanted.right - wanted.left) * (wanted.bottom - wanted.top);
    LONGLONG covered = 0;
    for (const Piece &piece : m_pieces) {
        RECT at = piece.rc, part = {};
        OffsetRect(&at, shift.x, shift.y);
        if (IntersectRect(&part, &at, &wanted))
            covered += LONGLONG(part.right - part.left) * (part.bottom - part.top);
    }
    // The pictures never overlap: they cover all of it when their parts add up to it.
    if (covered < wantedPixels)
        FillRect(hdc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (!SomMemDC)
        return;
    for (const Piece &piece : m_pieces) {
        RECT at = piece.rc, part = {};
        OffsetRect(&at, shift.x, shift.y);
        if (!IntersectRect(&part, &at, &wanted))
            continue;
        HGDIOBJ previous = SelectObject(SomMemDC, piece.picture);
        if (!previous)
            continue;
        BitBlt(hdc, part.left - window.left, part.top - window.top, part.right - part.left,
               part.bottom - part.top, SomMemDC, part.left - at.left, part.top - at.top, SRCCOPY);
        SelectObject(SomMemDC, previous);
    }
}
