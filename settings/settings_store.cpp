#include "settings/settings_store.h"

#include "settings/settings_write_lock.h"

#include <shlobj.h>

#include <cwchar>
#include <vector>

AppDataFolderQuery g_pfnQueryAppDataFolder = SHGetFolderPathW;
SettingsPause g_pfnSettingsPause = Sleep;

namespace {

const wchar_t kSection[] = L"eye";
const wchar_t kFileName[] = L"OrvaneViridel.ini";
const DWORD kValueChars = 1024;
// The most a section listing can hold.
const DWORD kSectionChars = 32767;
// A rewrite lasts far less than this; a short pause spares the writer a busy reader.
const DWORD kRewritePauseMs = 2;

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
    path = path + SETTINGS_FOLDER_NAME + L"\\" + kFileName;
    return true;
}

int ReadFromFile(const std::wstring &path, const wchar_t *key, std::wstring &value)
{
    wchar_t buffer[kValueChars] = {};
    GetPrivateProfileStringW(kSection, key, L"", buffer, kValueChars, path.c_str());
    value = buffer;
    return value.empty() ? -2 : 0;
}

// Whether a key that a read found empty may be hidden by another process's write, rather
// than absent. A write rewrites the whole file: the file is emptied in place and then
// written one section at a time. A reader inside that window finds an empty file (a Unicode
// file: its byte-order mark alone) or only the sections before ours, but never part of a
// section and never no file. So one listing of the section tells the cases apart: listed
// entries mean that the file was complete when it was read, and the key is then either
// among them with a value (the read before landed in a write that has ended since) or
// absent for real. No file means absent. No entries while the file exists means a rewrite
// is under way; a file that really holds no entry of the section looks the same, and costs
// a wait that ends in "missing", never a wrong answer.
bool MayBeHiddenByAWrite(const std::wstring &path, const wchar_t *key)
{
    std::wstring listing(kSectionChars, L'\0');
    if (GetPrivateProfileSectionW(kSection, &listing[0], kSectionChars, path.c_str()) == 0) {
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return true;
        const DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    const size_t keyLength = wcslen(key);
    for (const wchar_t *entry = listing.c_str(); *entry; entry += wcslen(entry) + 1) {
        // Entries come as "key=value", without the blanks around the equals sign.
        const size_t entryLength = wcslen(entry);
        if (entryLength > keyLength + 1 && entry[keyLength] == L'=' &&
            CompareStringOrdinal(entry, static_cast<int>(keyLength), key,
                                 static_cast<int>(keyLength), TRUE) == CSTR_EQUAL)
            return true;
    }
    return false;
}

}  // namespace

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

CSettingsFile::CSettingsFile()
{
    if (!SettingsFilePath(m_path))
        m_path.clear();
}

int CSettingsFile::Read(const wchar_t *key, std::wstring &value) const
{
    value.clear();
    if (m_path.empty() || !key)
        return -1;
    return ReadFromFile(m_path, key, value);
}

int CSettingsFile::ReadThroughWrites(const wchar_t *key, std::wstring &value) const
{
    value.clear();
    if (m_path.empty() || !key)
        return -1;
    const DWORD start = GetTickCount();
    DWORD paused = 0;
    for (;;) {
        const int result = ReadFromFile(m_path, key, value);
        if (result != -2 || !MayBeHiddenByAWrite(m_path, key))
            return result;
        // Counted both ways: the pauses alone when a test replaces them, the clock when
        // the reads themselves are slow.
        if (paused >= SETTINGS_REWRITE_WAIT_MS ||
            GetTickCount() - start >= SETTINGS_REWRITE_WAIT_MS)
            return result;
        g_pfnSettingsPause(kRewritePauseMs);
        paused += kRewritePauseMs;
    }
}

int ReadSetting(const wchar_t *key, std::wstring &value)
{
    return CSettingsFile().Read(key, value);
}

int ReadSettingThroughWrites(const wchar_t *key, std::wstring &value)
{
    return CSettingsFile().ReadThroughWrites(key, value);
}

int WriteSetting(const wchar_t *key, const wchar_t *value)
{
    std::wstring path;
    if (!SettingsFilePath(path))
        return -1;
    if (!key)
        return -1;
    const CSettingsWriteLock lock(path);
    return WritePrivateProfileStringW(kSection, key, value, path.c_str()) ? 0 : -2;
}
