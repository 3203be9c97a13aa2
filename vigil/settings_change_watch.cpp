#include "vigil/settings_change_watch.h"

#include "settings/settings_store.h"

ChangeNotificationRearm g_pfnRearmChangeNotification = FindNextChangeNotification;

namespace {

const DWORD kFileChanges =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

void CloseNotification(HANDLE &notification)
{
    if (notification != INVALID_HANDLE_VALUE)
        FindCloseChangeNotification(notification);
    notification = INVALID_HANDLE_VALUE;
}

}  // namespace

bool CSettingsChangeWatch::FolderIdentity::operator==(const FolderIdentity &other) const
{
    if (present != other.present)
        return false;
    return !present ||
           (volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow);
}

CSettingsChangeWatch::FolderIdentity CSettingsChangeWatch::IdentityOf(const std::wstring &folder)
{
    FolderIdentity identity;
    HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return identity;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        identity.present = true;
        identity.volume = info.dwVolumeSerialNumber;
        identity.indexHigh = info.nFileIndexHigh;
        identity.indexLow = info.nFileIndexLow;
    }
    CloseHandle(handle);
    return identity;
}

CSettingsChangeWatch::~CSettingsChangeWatch()
{
    CloseAll();
}

void CSettingsChangeWatch::CloseAll()
{
    CloseNotification(m_hFolder);
    CloseNotification(m_hParent);
}

void CSettingsChangeWatch::Start()
{
    if (m_bStarted)
        return;
    m_bStarted = true;
    std::wstring appData;
    if (!GetAppDataFolder(appData) || appData.empty())
        return;
    m_folder = appData + SETTINGS_FOLDER_NAME;
    m_parent = appData.substr(0, appData.size() - 1);
    if (m_parent.size() == 2 && m_parent[1] == L':')
        m_parent += L'\\';  // a drive's root keeps its backslash
    // The application-data folder first: a replacement of "Brumelo" from here on is seen,
    // even one that comes before the folder's own notification is armed.
    m_hParent = FindFirstChangeNotificationW(m_parent.c_str(), FALSE, FILE_NOTIFY_CHANGE_DIR_NAME);
    ArmFolder();
}

void CSettingsChangeWatch::ArmFolder()
{
    CloseNotification(m_hFolder);
    // The identity before the notification: a folder that replaces this one in between is
    // taken for a change at the next look, never the other way round.
    m_watched = IdentityOf(m_folder);
    if (m_watched.present)
        m_hFolder = FindFirstChangeNotificationW(m_folder.c_str(), FALSE, kFileChanges);
}

bool CSettingsChangeWatch::CanSeeChanges() const
{
    if (m_watched.present)
        return m_hFolder != INVALID_HANDLE_VALUE;
    return m_hParent != INVALID_HANDLE_VALUE;
}

CSettingsChangeWatch::Look CSettingsChangeWatch::LookOnce(HANDLE until, DWORD timeout)
{
    HANDLE handles[3];
    DWORD count = 0;
    if (until)
        handles[count++] = until;
    const DWORD folderAt = m_hFolder != INVALID_HANDLE_VALUE ? count : MAXDWORD;
    if (folderAt != MAXDWORD)
        handles[count++] = m_hFolder;
    const DWORD parentAt = m_hParent != INVALID_HANDLE_VALUE ? count : MAXDWORD;
    if (parentAt != MAXDWORD)
        handles[count++] = m_hParent;
    if (count == 0)
        return Look::Quiet;
    const DWORD woken = WaitForMultipleObjects(count, handles, FALSE, timeout);
    if (woken == WAIT_TIMEOUT)
        return Look::Quiet;
    if (woken >= WAIT_OBJECT_0 + count)
        return Look::Failed;
    const DWORD at = woken - WAIT_OBJECT_0;
    if (until && at == 0)
        return Look::Until;
    // Every notification is armed again before the change is reported, so that a write
    // after the asker's read is seen.
    if (at == folderAt) {
        // A folder that went leaves a notification the platform will not arm again.
        if (!g_pfnRearmChangeNotification(m_hFolder))
            ArmFolder();
        return Look::Changed;
    }
    if (!g_pfnRearmChangeNotification(m_hParent)) {
        CloseNotification(m_hParent);
        ArmFolder();
        return Look::Changed;
    }
    // Some folder beside ours appeared, went or was renamed: only ours matters, and ours
    // again when its notification could not be armed before.
    if (IdentityOf(m_folder) == m_watched && (!m_watched.present || folderAt != MAXDWORD))
        return Look::Quiet;
    ArmFolder();
    return Look::Changed;
}

void CSettingsChangeWatch::StartServed()
{
    Start();
    m_bServed = m_hFolder != INVALID_HANDLE_VALUE || m_hParent != INVALID_HANDLE_VALUE;
    m_lBlind = CanSeeChanges() ? 0 : 1;
}

bool CSettingsChangeWatch::HasChanged()
{
    if (!m_bAsked) {
        m_bAsked = true;
        Start();
        return true;
    }
    if (m_bServed)
        // The notifications belong to the serving thread; only its marks are read here.
        return InterlockedExchange(&m_lSeen, 0) != 0 || m_lBlind != 0;
    const Look look = LookOnce(nullptr, 0);
    if (look == Look::Failed)
        CloseAll();
    return look != Look::Quiet || !CanSeeChanges();
}

void CSettingsChangeWatch::ServeUntil(HANDLE until)
{
    while (m_bServed) {
        const Look look = LookOnce(until, INFINITE);
        if (look == Look::Until)
            return;
        if (look == Look::Failed) {
            // A wait that fails gives the watch up: every answer is true from then on.
            CloseAll();
            InterlockedExchange(&m_lBlind, 1);
            break;
        }
        // The mark before the blind flag is cleared, so that a reader in between still
        // reads again.
        if (look == Look::Changed)
            InterlockedExchange(&m_lSeen, 1);
        InterlockedExchange(&m_lBlind, CanSeeChanges() ? 0 : 1);
        if (m_hFolder == INVALID_HANDLE_VALUE && m_hParent == INVALID_HANDLE_VALUE)
            break;
    }
    WaitForSingleObject(until, INFINITE);
}
