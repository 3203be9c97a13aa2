#pragma once
// Fixtures for the text element's tests: a host stand-in that records every call the
// element makes into it, and a white 32-bit DIB section to paint into.
#include "som/som_wnd.h"
#include "tests/fixtures/call_sequence.h"

#include <string>

class CSomTextWnd;

// Records the calls an element makes into its host, one line each. Capture behaves as the
// real host's does: a new holder tells the old one first, and releasing the capture tells
// the holder at once (the system's WM_CAPTURECHANGED), the holder cleared before the call.
class CRecordingManager : public ISomWndManager {
public:
    CCallLog log;
    CSomWnd *captureHolder = nullptr;

    BOOL AddWnd(CSomWnd *wnd) override;
    BOOL RemoveWnd(CSomWnd *wnd) override;
    void SetWndCapture(CSomWnd *wnd) override;
    void ReleaseWndCapture(CSomWnd *wnd) override;
    LRESULT SendHostMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT SendCommand(CSomWnd *sender, WORD code, WORD id) override;
    BOOL PostHostMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void SetWndRect(CSomWnd *wnd, int x, int y, int cx, int cy) override;
    void SetWndSize(CSomWnd *wnd, int cx, int cy) override;
    void SetWndPos(CSomWnd *wnd, int x, int y) override;
    void RedrawWnd(CSomWnd *wnd, const RECT *part, BOOL eraseIfHidden, int partHint) override;
    UINT AddToolTip(CSomWnd *wnd, UINT subId, const RECT *part) override;
    void RemoveToolTips(CSomWnd *wnd) override;
    void LockUpdate() override;
    void UnlockUpdate() override;
    BOOL DrawBackground(HDC hdc, const RECT *area) override;
    void DrawWnds(HDC hdc, const RECT *area) override;
};

// The log lines, for building expected sequences.
std::string RedrawAllLine();
std::string RedrawRunLine(const CSomTextWnd &text, int run);
std::string SizeLine(int cx, int cy);
std::string CommandLine(WORD id);

// A top-down 32-bit DIB section selected into a memory DC, filled white.
class CWhiteCanvas {
public:
    CWhiteCanvas(int cx, int cy);
    ~CWhiteCanvas();
    CWhiteCanvas(const CWhiteCanvas &) = delete;
    CWhiteCanvas &operator=(const CWhiteCanvas &) = delete;

    HDC Dc() const { return m_hdc; }
    int Width() const { return m_cx; }
    int Height() const { return m_cy; }
    COLORREF Pixel(int x, int y) const;

private:
    int m_cx, m_cy;
    HDC m_hdc;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hPrevious;
    const DWORD *m_pBits = nullptr;
};
