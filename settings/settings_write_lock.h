#pragma once
// CSettingsWriteLock: the lock both programs hold around each write of the settings file. A
// profile-file write rewrites the whole file, and a second writer that loads it meanwhile
// writes back its own key alone: every other key would be lost. Reads take no lock.
//
// The lock is a named mutex in the log-on session's name space, one per settings file: its
// name comes from the file's full path as the file system resolves it, so that every
// spelling of one file (short names, links, "..", letter case) meets at one lock, and
// different files never share one. The eye-care program runs elevated and the daemon does
// not, so whichever creates the mutex gives it a descriptor that lets the other one open it:
// the signed-in user may wait on it and release it, at medium integrity or above.
//
// The wait is bounded: a writer that cannot have the lock within SETTINGS_WRITE_LOCK_WAIT_MS
// (another program hung while holding it, or a mutex that cannot be made) writes anyway, as
// it did before there was a lock. A mutex left behind by a writer that ended while holding
// it counts as taken.
#include <windows.h>

#include <string>

const DWORD SETTINGS_WRITE_LOCK_WAIT_MS = 1000;

class CSettingsWriteLock {
public:
    // Waits for the lock of the file at `filePath`, at most SETTINGS_WRITE_LOCK_WAIT_MS.
    explicit CSettingsWriteLock(const std::wstring &filePath);
    ~CSettingsWriteLock();
    CSettingsWriteLock(const CSettingsWriteLock &) = delete;
    CSettingsWriteLock &operator=(const CSettingsWriteLock &) = delete;

    // False when the wait ran out or no mutex could be had: the write goes ahead unguarded.
    bool Held() const { return m_bHeld; }

    // The mutex's name for the file at `filePath`: "Local\" and a fixed prefix, then 16 hex
    // digits of a hash of the resolved, upper-cased path.
    static std::wstring NameFor(const std::wstring &filePath);

private:
    HANDLE m_hMutex = nullptr;
    bool m_bHeld = false;
};
