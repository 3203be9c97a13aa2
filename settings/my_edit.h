#pragma once
// CMyEdit: the settings window's number field. It is the standard edit control in a class
// of its own, except that nothing can be pasted into it and it opens no context menu, so
// the only way in is typing (which ES_NUMBER limits to digits).
#include "framework/message_map.h"
#include "framework/window_impl.h"

class CMyEdit : public CWindowImpl<CMyEdit> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, L"EDIT")

    BEGIN_MSG_MAP(CMyEdit)
        MESSAGE_HANDLER(WM_PASTE, OnSwallow)
        MESSAGE_HANDLER(WM_CONTEXTMENU, OnSwallow)
        DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

private:
    LRESULT OnSwallow(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled);
};
