#include "viridel/startup_list.h"

namespace {

const wchar_t kDaemonEntry[] = L"OrvaneVigil";

}  // namespace

bool IsDaemonAutoRunDisabledInStartupList(HKEY user)
{
    // The system writes twelve bytes, of which only the first counts; a value too long for
    // the buffer is none the system wrote, and counts as enabled.
    BYTE mark[64] = {};
    DWORD bytes = sizeof mark;
    const LONG read = RegGetValueW(user, STARTUP_APPROVED_RUN_KEY, kDaemonEntry,
                                   RRF_RT_ANY | RRF_NOEXPAND, nullptr, mark, &bytes);
    return read == ERROR_SUCCESS && bytes >= 1 && (mark[0] & 1) != 0;
}

void RemoveDaemonStartupListMark(HKEY user)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(user, STARTUP_APPROVED_RUN_KEY, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, kDaemonEntry);
    RegCloseKey(key);
}
