#include "settings/settings_store.h"

#include <shlobj.h>

#include <vector>

AppDataFolderQuery g_pfnQueryAppDataFolder = SHGetFolderPathW;

namespace {

const wchar_t kSection[] = L"eye";
const wchar_t kFileInFolder[] = L"Brumelo\\OrvaneViridel.ini";
const DWORD kValueChars = 1024;

const wchar_t kAppDataVariable[] = L"%appdata%";

bool ExpandAppDataFromEnvironment(std::wstring &folder)
{
    wchar_t buffer[MAX_PATH] = {};
    DWORD needed = ExpandEnvironmentStringsW(kAppDataVariable, buffer, MAX_PATH);
    if (needed == 0)
        return false;
    if (needed < MAX_PATH) {
        folder = buffer;
    } else {
        // The expanded text did not fit: ask again with room for all of it.
        std::vector<wchar_t> large;
        try {
            large.resize(needed + 1);
        } catch (const std::bad_alloc &) {
            return false;
        }
        if (ExpandEnvironmentStringsW(kAppDataVariable, large.data(), needed + 1) == 0)
            return false;
        folder = large.data();
    }
    // An unset variable comes back as it was asked for; that text is no folder.
    if (folder == kAppDataVariable) {
        folder.clear();
        return false;
    }
    return true;
}

// The settings file's full path; false when no folder could be found.
bool SettingsFilePath(std::wstring &path)
{
    if (!GetAppDataFolder(path) || path.empty())
        return false;
    path += kFileInFolder;
    return true;
}

} // namespace

bool GetAppDataFolder(std::wstring &folder)
{
    folder.clear();
    wchar_t buffer[MAX_PATH] = {};
    if (SUCCEEDED(g_pfnQueryAppDataFolder(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                          SHGFP_TYPE_CURRENT, buffer))) {
        folder = buffer;
    } else if (!ExpandAppDataFromEnvironment(folder)) {
        return false;
    }
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    return true;
}

int ReadSetting(const wchar_t *key, std::wstring &value)
{
    value.clear();
    std::wstring path;
    if (!SettingsFilePath(path))
        return -1;
    if (!key)
        return -1;
    wchar_t buffer[kValueChars] = {};
    GetPrivateProfileStringW(kSection, key, L"", buffer, kValueChars, path.c_str());
    value = buffer;
    return value.empty() ? -2 : 0;
}

int WriteSetting(const wchar_t *key, const wchar_t *value)
{
    std::wstring path;
    if (!SettingsFilePath(path))
        return -1;
    if (!key)
        return -1;
    return WritePrivateProfileStringW(kSection, key, value, path.c_str()) ? 0 : -2;
}
