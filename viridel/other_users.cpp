#include "viridel/other_users.h"

#include "viridel/color_mode.h"
#include "viridel/startup_list.h"
#include "viridel/user_profiles.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kColorsKey[] = L"Control Panel\\Colors";
const wchar_t kHighContrastKey[] = L"Control Panel\\Accessibility\\HighContrast";
// Each user's mark of the per-user set-up, which nothing reads once the product is gone.
const wchar_t kSetUpMark[] =
    L"Software\\Microsoft\\Active Setup\\Installed Components\\Brumelo.OrvaneViridel";
// The name a user's hive is loaded under for the edit.
const wchar_t kLoadedName[] = L"OrvaneViridel-Uninstall";

long UnloadHive(const wchar_t *name, const wchar_t *)
{
    return RegUnLoadKeyW(HKEY_USERS, name);
}

void EnablePrivilege(HANDLE token, const wchar_t *name)
{
    TOKEN_PRIVILEGES privileges = {1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
    if (LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
}

// Whether the user's own record says High Contrast is on: the system answers only for the
// user who asks, so for another user the hive's record stands in. "Flags" is a decimal text
// of the HIGHCONTRAST flags.
bool IsHighContrastOnInRecord(HKEY hive)
{
    wchar_t flags[16] = {};
    DWORD bytes = sizeof flags - sizeof(wchar_t);
    if (RegGetValueW(hive, kHighContrastKey, L"Flags", RRF_RT_REG_SZ, nullptr, flags, &bytes) !=
        ERROR_SUCCESS)
        return false;
    return (std::wcstoul(flags, nullptr, 10) & HCF_HIGHCONTRASTON) != 0;
}

void GiveBack(HKEY hive)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, kRunKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, L"OrvaneVigil");
        RegCloseKey(key);
    }
    RemoveDaemonStartupListMark(hive);
    // High Contrast decides that user's colours: none is written.
    if (!IsHighContrastOnInRecord(hive) &&
        RegOpenKeyExW(hive, kColorsKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) ==
            ERROR_SUCCESS) {
        wchar_t colour[32] = {};
        DWORD type = 0, bytes = sizeof colour - sizeof(wchar_t);
        if (RegQueryValueExW(key, L"Window", nullptr, &type, reinterpret_cast<BYTE *>(colour),
                             &bytes) == ERROR_SUCCESS &&
            type == REG_SZ && RegistryColorText(VIRIDEL_GREEN) == colour) {
            const std::wstring white = RegistryColorText(VIRIDEL_WHITE);
            RegSetValueExW(key, L"Window", 0, REG_SZ, reinterpret_cast<const BYTE *>(white.c_str()),
                           static_cast<DWORD>((white.size() + 1) * sizeof(wchar_t)));
        }
        RegCloseKey(key);
    }
    RegDeleteKeyW(hive, kSetUpMark);
}

// The hive file of a profile: NTUSER.DAT in its folder, empty when the profile names none.
std::wstring HiveFile(HKEY profiles, const wchar_t *sid)
{
    wchar_t listed[MAX_PATH] = {}, folder[MAX_PATH] = {};
    DWORD bytes = sizeof listed - sizeof(wchar_t);
    if (RegGetValueW(profiles, sid, L"ProfileImagePath",
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, listed,
                     &bytes) != ERROR_SUCCESS)
        return L"";
    const DWORD length = ExpandEnvironmentStringsW(listed, folder, MAX_PATH);
    if (length == 0 || length > MAX_PATH || !folder[0])
        return L"";
    return std::wstring(folder) + L"\\NTUSER.DAT";
}

bool GiveBackUser(HKEY profiles, const wchar_t *sid)
{
    HKEY hive = nullptr;
    if (RegOpenKeyExW(HKEY_USERS, sid, 0, KEY_READ | KEY_WRITE, &hive) == ERROR_SUCCESS) {
        GiveBack(hive);
        RegCloseKey(hive);
        return true;
    }
    const std::wstring file = HiveFile(profiles, sid);
    if (file.empty() || GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES ||
        RegLoadKeyW(HKEY_USERS, kLoadedName, file.c_str()) != ERROR_SUCCESS)
        return false;
    bool edited = false;
    if (RegOpenKeyExW(HKEY_USERS, kLoadedName, 0, KEY_READ | KEY_WRITE, &hive) == ERROR_SUCCESS) {
        GiveBack(hive);
        // Every handle into the hive is closed before it can be unloaded.
        RegCloseKey(hive);
        edited = true;
    }
    g_pfnUnloadUserHive(kLoadedName, file.c_str());
    return edited;
}

}  // namespace

UnloadUserHiveCall g_pfnUnloadUserHive = UnloadHive;

int GiveBackOtherUsersForUninstall()
{
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) {
        EnablePrivilege(token, SE_BACKUP_NAME);
        EnablePrivilege(token, SE_RESTORE_NAME);
        CloseHandle(token);
    }
    // An uninstall that ended between a load and its unload (killed, or the session ended)
    // left that user's hive under our name, where no other hive could be loaded.
    RegUnLoadKeyW(HKEY_USERS, kLoadedName);
    return ForEachOtherUser(
        [](HKEY profiles, const wchar_t *sid, void *) { return GiveBackUser(profiles, sid); },
        nullptr);
}
