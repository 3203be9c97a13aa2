/*
 * Turns each call an element makes into its host into one line of text in a log, and builds the
 * same lines for the tests to expect. The recording host does no layout or drawing; the one state
 * it keeps is the capture holder, which it notifies as the capture moves. The canvas half gives
 * the element a real memory DC to paint into and reads the pixels back straight from the bitmap's
 * memory.
 */
#include "tests/som/text_wnd_fixture.h"

#include "som/text_wnd.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments against the format.
std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char *format, ...)
{
    char line[160];
    va_list args;
    va_start(args, format);
    // A line longer than 159 characters is cut, not overrun.
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    return line;
}

std::string RectText(const RECT &r)
{
    return Format("(%ld,%ld,%ld,%ld)", r.left, r.top, r.right, r.bottom);
}

}  // namespace

BOOL CRecordingManager::AddWnd(CSomWnd *)
{
    log.Add("AddWnd");
    return TRUE;
}

BOOL CRecordingManager::RemoveWnd(CSomWnd *)
{
    log.Add("RemoveWnd");
    return TRUE;
}

void CRecordingManager::SetWndCapture(CSomWnd *wnd)
{
    log.Add("SetWndCapture");
    if (CSomWnd *previous = captureHolder) {
        // Cleared before the callback, so an element that releases the capture from inside
        // OnCaptureChanged gets a log line but no second notice. A holder that sets the capture
        // again is notified too.
        captureHolder = nullptr;
        log.Add("-> OnCaptureChanged");
        previous->OnCaptureChanged();
    }
    captureHolder = wnd;
}

void CRecordingManager::ReleaseWndCapture(CSomWnd *wnd)
{
    log.Add("ReleaseWndCapture");
    // A release by an element that is not the holder is logged and changes nothing.
    if (wnd != captureHolder)
        return;
    captureHolder = nullptr;
    log.Add("-> OnCaptureChanged");
    wnd->OnCaptureChanged();
}

LRESULT CRecordingManager::SendHostMessage(UINT msg, WPARAM, LPARAM)
{
    log.Add(Format("SendHostMessage %u", msg));
    return 0;
}

LRESULT CRecordingManager::SendCommand(CSomWnd *, WORD code, WORD id)
{
    log.Add(Format("SendCommand code=%u id=%u", code, id));
    return 0;
}

BOOL CRecordingManager::PostHostMessage(UINT msg, WPARAM, LPARAM)
{
    log.Add(Format("PostHostMessage %u", msg));
    return TRUE;
}

void CRecordingManager::SetWndRect(CSomWnd *, int x, int y, int cx, int cy)
{
    log.Add(Format("SetWndRect %d,%d %dx%d", x, y, cx, cy));
}

void CRecordingManager::SetWndSize(CSomWnd *, int cx, int cy)
{
    log.Add(SizeLine(cx, cy));
}

void CRecordingManager::SetWndPos(CSomWnd *, int x, int y)
{
    log.Add(Format("SetWndPos %d,%d", x, y));
}

void CRecordingManager::RedrawWnd(CSomWnd *, const RECT *part, BOOL eraseIfHidden, int partHint)
{
    // The temporary string from RectText lives until the whole call ends, so its pointer is still
    // good while Format copies it.
    log.Add(Format("RedrawWnd part=%s erase=%d hint=%d", part ? RectText(*part).c_str() : "none",
                   eraseIfHidden, partHint));
}

UINT CRecordingManager::AddToolTip(CSomWnd *, UINT subId, const RECT *)
{
    log.Add(Format("AddToolTip %u", subId));
    return 0;
}

void CRecordingManager::RemoveToolTips(CSomWnd *)
{
    log.Add("RemoveToolTips");
}

void CRecordingManager::LockUpdate()
{
    log.Add("LockUpdate");
}

void CRecordingManager::UnlockUpdate()
{
    log.Add("UnlockUpdate");
}

BOOL CRecordingManager::DrawBackground(HDC, const RECT *)
{
    log.Add("DrawBackground");
    return FALSE;
}

void CRecordingManager::DrawWnds(HDC, const RECT *)
{
    log.Add("DrawWnds");
}

std::string RedrawAllLine()
{
    return "RedrawWnd part=none erase=0 hint=0";
}

std::string RedrawRunLine(const CSomTextWnd &text, int run)
{
    // Hints count from 1 because 0 stands for the whole element: run 0 is logged with hint=1. The
    // rectangle is read at the time of this call, so the layout must still be the one that was
    // logged.
    return Format("RedrawWnd part=%s erase=0 hint=%d", RectText(text.Runs()[run].rect).c_str(),
                  run + 1);
}

std::string SizeLine(int cx, int cy)
{
    return Format("SetWndSize %dx%d", cx, cy);
}

// Must keep the wording of CRecordingManager::SendCommand, as the two strings are compared.
std::string CommandLine(WORD id)
{
    return Format("SendCommand code=0 id=%u", id);
}

CWhiteCanvas::CWhiteCanvas(int cx, int cy) : m_cx(cx), m_cy(cy)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = -cy;  // top-down: row 0 is the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    m_hdc = CreateCompatibleDC(nullptr);
    m_hBitmap = CreateDIBSection(m_hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_pBits = static_cast<const DWORD *>(bits);
    m_hPrevious = SelectObject(m_hdc, m_hBitmap);
    RECT all = {0, 0, cx, cy};
    FillRect(m_hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

CWhiteCanvas::~CWhiteCanvas()
{
    // The bitmap has to leave the DC first, since GDI does not delete one that is selected.
    // Deleting it also frees the pixel memory behind m_pBits.
    SelectObject(m_hdc, m_hPrevious);
    DeleteObject(m_hBitmap);
    DeleteDC(m_hdc);
}

COLORREF CWhiteCanvas::Pixel(int x, int y) const
{
    // GDI may queue drawing calls; without the flush the memory could still lack the latest ones.
    GdiFlush();
    // Rows of 32-bit pixels need no padding, so the row length is the width: in a canvas 400 wide,
    // (3,2) is element 803. The coordinates are not checked.
    DWORD bgrx = m_pBits[y * m_cx + x];  // DIB pixels are blue, green, red, unused
    return RGB((bgrx >> 16) & 0xFF, (bgrx >> 8) & 0xFF, bgrx & 0xFF);
}
