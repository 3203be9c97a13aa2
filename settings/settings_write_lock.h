#pragma once
// CSettingsWriteLock: the lock both programs hold around each write of the settings file. A
// profile-file write rewrites the whole file, and a second writer that loads it meanwhile
// writes back its own key alone: every other key would be lost. Reads take no lock.
//
// The lock is a file beside the settings file ("OrvaneViridel.ini.lock"), held open without
// sharing for the time of the write; it stays in the folder between writes. Only someone who
// may open files in the user's settings folder can hold it: the user's own programs (the
// elevated eye-care program and the daemon alike) and administrators. A named kernel object
// would be in the log-on session's name space, where a process of any account could take
// the name first: hold it so that every write waits, or give it a deny-all list or another
// type so that the lock is never held. The file system also makes every spelling of the one
// file (short names, links, "..", letter case) meet at one lock by itself.
//
// The wait is bounded: a writer that cannot have the lock within SETTINGS_WRITE_LOCK_WAIT_MS
// (another program hung while holding it) writes anyway, as it did before there was a lock.
// A lock file that cannot be opened at all (no folder, no rights) is not waited for. A
// writer that ends while holding the lock gives it back with its handles.
#include <windows.h>

#include <string>

const DWORD SETTINGS_WRITE_LOCK_WAIT_MS = 1000;

class CSettingsWriteLock {
public:
    // Waits for the lock of the file at `filePath` for at most `waitMs`.
    explicit CSettingsWriteLock(const std::wstring &filePath,
                                DWORD waitMs = SETTINGS_WRITE_LOCK_WAIT_MS);
    ~CSettingsWriteLock();
    CSettingsWriteLock(const CSettingsWriteLock &) = delete;
    CSettingsWriteLock &operator=(const CSettingsWriteLock &) = delete;

    // False when the wait ran out or the lock file could not be opened: the write goes ahead
    // unguarded.
    bool Held() const { return m_hFile != INVALID_HANDLE_VALUE; }

    // The lock file of the settings file at `filePath`: the same path with ".lock" appended.
    static std::wstring LockFileFor(const std::wstring &filePath);

private:
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
};
