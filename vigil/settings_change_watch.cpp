#include "vigil/settings_change_watch.h"

#include "settings/settings_store.h"

#include <string>

CSettingsChangeWatch::~CSettingsChangeWatch()
{
    if (m_hChange != INVALID_HANDLE_VALUE)
        FindCloseChangeNotification(m_hChange);
}

bool CSettingsChangeWatch::HasChanged()
{
    if (!m_bStarted) {
        m_bStarted = true;
        std::wstring folder;
        if (GetAppDataFolder(folder) && !folder.empty()) {
            m_hChange = FindFirstChangeNotificationW((folder + L"Brumelo").c_str(), FALSE,
                                                     FILE_NOTIFY_CHANGE_FILE_NAME |
                                                         FILE_NOTIFY_CHANGE_SIZE |
                                                         FILE_NOTIFY_CHANGE_LAST_WRITE);
        }
        return true;
    }
    if (m_hChange == INVALID_HANDLE_VALUE)
        return true;
    if (WaitForSingleObject(m_hChange, 0) != WAIT_OBJECT_0)
        return false;
    // Armed again before the caller reads the file, so that a write after that read is
    // seen at the next call.
    if (!FindNextChangeNotification(m_hChange)) {
        FindCloseChangeNotification(m_hChange);
        m_hChange = INVALID_HANDLE_VALUE;
    }
    return true;
}
