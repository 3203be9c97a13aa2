#pragma once
// CSomToolTipAdpater: the tooltip bookkeeping of a Som host. Elements register tools (an
// element, a sub id and a part of the element); each tool gets the smallest free id from 1
// up, and when a tooltip control has been given, the tool is registered with it too. The
// control later asks for text by tool id, which the host maps back to the element.
// No virtual operations: it is the second base of CSomWndManager.
#include <windows.h>
#include <commctrl.h>

#include <map>

class CSomWnd;

class CSomToolTipAdpater {
public:
    struct Tool {
        CSomWnd *wnd;
        UINT subId;
        RECT part;      // element-relative
        bool wholeWnd;  // no part was given: the tool covers the whole element
    };

    // The control tools are registered with, and the window named as their owner.
    void SetToolTipWindow(HWND toolTip, HWND owner);
    HWND ToolTipWindow() const { return m_hWndToolTip; }

    // The new tool's id, or 0 when the element already has a tool with this sub id.
    UINT AddTool(CSomWnd *wnd, UINT subId, const RECT *part);
    // Every tool of the element, in ascending sub id order.
    void RemoveTools(CSomWnd *wnd);
    // Null for an id that is not registered.
    const Tool *FindTool(UINT toolId) const;

private:
    TOOLINFOW MakeToolInfo(UINT toolId) const;

    std::map<UINT, Tool> m_tools;
    std::map<CSomWnd *, std::map<UINT, UINT>> m_wndTools;  // element -> sub id -> tool id
    HWND m_hWndToolTip = nullptr;
    HWND m_hWndToolOwner = nullptr;
};
