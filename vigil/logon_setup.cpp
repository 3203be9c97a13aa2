/*
 * Prepares the current user's profile in two independent steps, the settings folder and then the
 * Run entry; neither reports a failure to the caller.
 */
#include "vigil/logon_setup.h"

#include "settings/settings_store.h"

#include <windows.h>

#include <string>

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValue[] = L"OrvaneVigil";

void MakeSettingsFolder()
{
    std::wstring folder;
    if (GetAppDataFolder(folder))
        CreateDirectoryW((folder + SETTINGS_FOLDER_NAME).c_str(), nullptr);  // fails once it exists
}

void PointLogOnEntryAt(const wchar_t *daemonPath)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return;
    DWORD type = 0;
    // Null data and size pointers ask for the type alone; the old command is never read.
    if (RegQueryValueExW(key, kRunValue, nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
        type == REG_SZ) {
        // The quotes keep a path with spaces in one piece.
        const std::wstring command = L"\"" + std::wstring(daemonPath) + L"\" -orvaneviridel";
        // The size is in bytes and includes the terminator: 40 characters give 82.
        RegSetValueExW(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE *>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
}

}  // namespace

void SetUpUserAtLogon(const wchar_t *daemonPath)
{
    MakeSettingsFolder();
    // wWinMain passes null when the path did not fit its buffer; the entry then stays untouched.
    if (daemonPath && *daemonPath)
        PointLogOnEntryAt(daemonPath);
}
