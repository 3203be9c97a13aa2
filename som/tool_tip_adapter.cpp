/*
 * Keeps two maps in step, from tool id to tool and from element to its sub ids, and mirrors
 * additions and removals to the tooltip control. Tools added before SetToolTipWindow stay in the
 * maps only, as the setter registers nothing. Lookup needs no control.
 */
#include "som/tool_tip_adapter.h"

#include "som/som_wnd.h"

#include <commctrl.h>

// The tool description the control expects: the full 48-byte TOOLINFOW.
static_assert(sizeof(TOOLINFOW) == 48, "TOOLINFOW must be the 48-byte form");

void CSomToolTipAdpater::SetToolTipWindow(HWND toolTip, HWND owner)
{
    m_hWndToolTip = toolTip;
    m_hWndToolOwner = owner;
}

TOOLINFOW CSomToolTipAdpater::MakeToolInfo(UINT toolId) const
{
    TOOLINFOW info = {};
    info.cbSize = sizeof(info);
    info.uFlags = 0;
    info.hwnd = m_hWndToolOwner;
    info.uId = toolId;
    info.hinst = GetModuleHandleW(nullptr);
    return info;
}

UINT CSomToolTipAdpater::AddTool(CSomWnd *wnd, UINT subId, const RECT *part)
{
    std::map<UINT, UINT> &subIds = m_wndTools[wnd];
    if (subIds.count(subId))
        return 0;
    // The smallest id not in use, so ids of removed tools are handed out again.
    UINT toolId = 1;
    // With ids 1, 2 and 4 in use this stops at 3; 0 is left to mean refusal.
    while (m_tools.count(toolId))
        ++toolId;
    Tool tool = {wnd, subId, part ? *part : RECT{}, part == nullptr};
    m_tools[toolId] = tool;
    subIds[subId] = toolId;

    if (m_hWndToolTip) {
        TOOLINFOW info = MakeToolInfo(toolId);
        const RECT &r = wnd->Rect();
        if (part) {
            info.rect = *part;
            // For an element at (100, 40), a part starting at (5, 5) becomes one starting at (105,
            // 45).
            OffsetRect(&info.rect, r.left, r.top);
        } else {
            info.rect = r;
        }
        info.lpszText = LPSTR_TEXTCALLBACKW;
        info.lParam = 0;
        SendMessageW(m_hWndToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
    return toolId;
}

void CSomToolTipAdpater::RemoveTools(CSomWnd *wnd)
{
    auto found = m_wndTools.find(wnd);
    if (found == m_wndTools.end())
        return;
    for (const auto &subAndTool : found->second) {
        m_tools.erase(subAndTool.second);
        if (m_hWndToolTip) {
            // The control matches a tool by owner and id, so the owner must be the one it was
            // added with.
            TOOLINFOW info = MakeToolInfo(subAndTool.second);
            SendMessageW(m_hWndToolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        }
    }
    m_wndTools.erase(found);
}

const CSomToolTipAdpater::Tool *CSomToolTipAdpater::FindTool(UINT toolId) const
{
    auto found = m_tools.find(toolId);
    // The pointer stays valid until this tool is removed; adding others does not move it.
    return found == m_tools.end() ? nullptr : &found->second;
}
