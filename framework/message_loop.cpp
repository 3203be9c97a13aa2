#include "framework/message_loop.h"

#include <algorithm>

BOOL CMessageLoop::AddMessageFilter(CMessageFilter *filter)
{
    if (!filter)
        return FALSE;
    m_aMsgFilter.push_back(filter);
    return TRUE;
}

BOOL CMessageLoop::RemoveMessageFilter(CMessageFilter *filter)
{
    auto it = std::find(m_aMsgFilter.begin(), m_aMsgFilter.end(), filter);
    if (it == m_aMsgFilter.end())
        return FALSE;
    m_aMsgFilter.erase(it);
    return TRUE;
}

int CMessageLoop::Run()
{
    for (;;) {
        BOOL got = ::GetMessageW(&m_msg, nullptr, 0, 0);
        if (got == 0)
            break;
        // -1 only comes with invalid arguments, which a null window never is.
        if (got == -1)
            continue;
        if (!PreTranslateMessage(&m_msg)) {
            ::TranslateMessage(&m_msg);
            ::DispatchMessageW(&m_msg);
        }
    }
    return static_cast<int>(m_msg.wParam);
}

BOOL CMessageLoop::PreTranslateMessage(MSG *pMsg)
{
    // By index from the end: a filter may remove itself while it runs.
    for (size_t i = m_aMsgFilter.size(); i > 0; --i) {
        if (i <= m_aMsgFilter.size() && m_aMsgFilter[i - 1]->PreTranslateMessage(pMsg))
            return TRUE;
    }
    return FALSE;
}
