#include "setup/nsis_plugin.h"

std::wstring CSetupStack::Pop()
{
    if (m_top == nullptr || *m_top == nullptr)
        return std::wstring();
    SetupStackEntry *entry = *m_top;
    *m_top = entry->next;
    std::wstring text(entry->text, wcsnlen(entry->text, static_cast<size_t>(m_nStringSize)));
    GlobalFree(entry);
    return text;
}

void CSetupStack::Push(const std::wstring &text)
{
    if (m_top == nullptr || m_nStringSize <= 0)
        return;
    size_t size = sizeof(SetupStackEntry) + static_cast<size_t>(m_nStringSize) * sizeof(wchar_t);
    auto *entry = static_cast<SetupStackEntry *>(GlobalAlloc(GPTR, size));
    if (entry == nullptr)
        return;
    // A longer answer is cut to what the setup program's strings hold.
    size_t length = text.size() < static_cast<size_t>(m_nStringSize)
                        ? text.size()
                        : static_cast<size_t>(m_nStringSize) - 1;
    wmemcpy(entry->text, text.data(), length);
    entry->text[length] = L'\0';
    entry->next = *m_top;
    *m_top = entry;
}
