#include "settings/settings_write_lock.h"

namespace {

const wchar_t kLockSuffix[] = L".lock";
// Between two tries for a held lock. A write lasts a few milliseconds.
const DWORD kRetryPauseMs = 1;

// The lock file opened without sharing: every other open that asks for any access to its
// data fails with a sharing violation while this handle lives. Read access is enough for
// that, and the file's contents are never used.
HANDLE OpenUnshared(const std::wstring &lockFile)
{
    return CreateFileW(lockFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::wstring CSettingsWriteLock::LockFileFor(const std::wstring &filePath)
{
    return filePath + kLockSuffix;
}

CSettingsWriteLock::CSettingsWriteLock(const std::wstring &filePath, DWORD waitMs)
{
    const std::wstring lockFile = LockFileFor(filePath);
    const DWORD start = GetTickCount();
    for (;;) {
        m_hFile = OpenUnshared(lockFile);
        // Only a holder is waited for; any other failure would last the whole wait.
        if (m_hFile != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION ||
            GetTickCount() - start >= waitMs)
            return;
        Sleep(kRetryPauseMs);
    }
}

CSettingsWriteLock::~CSettingsWriteLock()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFile);
}
