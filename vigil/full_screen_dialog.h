#pragma once
// The full-screen rest window. Until its window exists it ends at once.
#include <windows.h>

class CSomBitmap;

class CFullScreenDialog {
public:
    CFullScreenDialog(CSomBitmap *background, int restMinutes)
        : m_pBackground(background), m_nRestTime(restMinutes) {}
    INT_PTR DoModal(HWND owner) { return 0; }

private:
    CSomBitmap *m_pBackground;
    int m_nRestTime;
};
