#pragma once
// The pre-rest prompt. Until its window exists it ends at once with 0, so that a due rest
// goes straight on to the rest window.
#include <windows.h>

class CPreFullScreenDialog {
public:
    explicit CPreFullScreenDialog(int intervalHours) : m_nInterval(intervalHours) {}
    // 0: rest now; anything else: this rest is skipped.
    INT_PTR DoModal(HWND owner) { return 0; }

private:
    int m_nInterval;
};
