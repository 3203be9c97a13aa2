#include "vigil/settings_change_watch.h"

#include "settings/settings_store.h"

#include <string>

CSettingsChangeWatch::~CSettingsChangeWatch()
{
    if (m_hChange != INVALID_HANDLE_VALUE)
        FindCloseChangeNotification(m_hChange);
}

void CSettingsChangeWatch::Start()
{
    if (m_bStarted)
        return;
    m_bStarted = true;
    std::wstring folder;
    if (GetAppDataFolder(folder) && !folder.empty()) {
        m_hChange = FindFirstChangeNotificationW(
            (folder + L"Brumelo").c_str(), FALSE,
            FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
    }
}

bool CSettingsChangeWatch::Rearm()
{
    if (FindNextChangeNotification(m_hChange))
        return true;
    FindCloseChangeNotification(m_hChange);
    m_hChange = INVALID_HANDLE_VALUE;
    return false;
}

void CSettingsChangeWatch::StartServed()
{
    Start();
    m_bServed = m_hChange != INVALID_HANDLE_VALUE;
}

bool CSettingsChangeWatch::HasChanged()
{
    if (!m_bAsked) {
        m_bAsked = true;
        Start();
        return true;
    }
    if (m_bServed)
        // The notification belongs to the serving thread; only its marks are read here.
        return InterlockedExchange(&m_lSeen, 0) != 0 || m_lGivenUp != 0;
    if (m_hChange == INVALID_HANDLE_VALUE)
        return true;
    if (WaitForSingleObject(m_hChange, 0) != WAIT_OBJECT_0)
        return false;
    // Armed again before the caller reads the file, so that a write after that read is
    // seen at the next call.
    Rearm();
    return true;
}

void CSettingsChangeWatch::ServeUntil(HANDLE until)
{
    while (m_bServed && m_hChange != INVALID_HANDLE_VALUE) {
        const HANDLE handles[2] = {until, m_hChange};
        const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0)
            return;
        // Armed again before the mark, so that a write after the asker's read is seen. A
        // wait or an arming that fails gives the watch up: every answer is true from then on.
        if (woken != WAIT_OBJECT_0 + 1 || !Rearm()) {
            InterlockedExchange(&m_lGivenUp, 1);
            break;
        }
        InterlockedExchange(&m_lSeen, 1);
    }
    WaitForSingleObject(until, INFINITE);
}
