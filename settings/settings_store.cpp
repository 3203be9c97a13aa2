#include "settings/settings_store.h"

#include "settings/settings_listing.h"
#include "settings/settings_write_lock.h"

#include <shlobj.h>

#include <cwchar>
#include <vector>

AppDataFolderQuery g_pfnQueryAppDataFolder = SHGetFolderPathW;
SettingsPause g_pfnSettingsPause = Sleep;
SettingsCheckStep g_pfnSettingsBeforeFileCheck = nullptr;

namespace {

const wchar_t kSection[] = L"eye";
const wchar_t kFileName[] = L"OrvaneViridel.ini";
const DWORD kValueChars = 1024;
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

// The file's size and last-write time, or that there is none: what tells a read whether
// another process wrote the file meanwhile.
struct FileStamp {
    bool exists = false;
    bool known = false;  // false: neither the file nor its absence could be seen
    ULONGLONG size = 0;
    FILETIME written = {};

    bool operator==(const FileStamp &other) const
    {
        return known && other.known && exists == other.exists && size == other.size &&
               CompareFileTime(&written, &other.written) == 0;
    }
};

FileStamp StampOf(const std::wstring &path)
{
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        stamp.known = stamp.exists = true;
        stamp.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        stamp.written = data.ftLastWriteTime;
        return stamp;
    }
    const DWORD error = GetLastError();
    stamp.known = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return stamp;
}

FileStamp StampOf(HANDLE file)
{
    FileStamp stamp;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (GetFileInformationByHandle(file, &info)) {
        stamp.known = stamp.exists = true;
        stamp.size = (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        stamp.written = info.ftLastWriteTime;
    }
    return stamp;
}

// The settings file is a few hundred bytes; one far larger is not ours to judge, and its
// empty read is taken as it came.
const DWORD kListingBytes = 1024 * 1024;

// Whether a key that a read found empty may be hidden by another process's write, rather
// than absent. A write rewrites the whole file: it empties it in place and writes it again
// piece by piece, and the reads take no lock (another program's writes would not take ours
// anyway). "Absent" is therefore believed only of a file that was complete and unchanged
// across the read: the same size and last-write time before the read (`before`) as after
// the whole text was read here through one handle, and a text that ends with a complete line
// and holds our section without the key (FindKeyInSettingsListing). No file before the read
// and none now means absent; everything else reads again.
bool MayBeHiddenByAWrite(const std::wstring &path, const wchar_t *key, const FileStamp &before)
{
    if (g_pfnSettingsBeforeFileCheck)
        g_pfnSettingsBeforeFileCheck();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const bool noFile = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return !(noFile && before.known && !before.exists);
    }
    std::vector<unsigned char> bytes;
    DWORD got = 0;
    const FileStamp opened = StampOf(file);
    bool read = opened.known && opened.size <= kListingBytes;
    if (read) {
        try {
            bytes.resize(static_cast<size_t>(opened.size) + 1);
        } catch (const std::bad_alloc &) {
            read = false;
        }
    }
    // One byte more than the size asks for: a file that grew meanwhile shows in the count.
    read = read && ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    const FileStamp after = StampOf(file);
    CloseHandle(file);
    if (opened.known && opened.size > kListingBytes)
        return false;
    if (!read || !(before == after) || got != after.size)
        return true;
    const std::u16string section(kSection, kSection + wcslen(kSection));
    const std::u16string wanted(key, key + wcslen(key));
    return FindKeyInSettingsListing(bytes.data(), got, section.c_str(), wanted.c_str()) !=
           SettingsListingAnswer::KeyAbsent;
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
        const FileStamp before = StampOf(m_path);
        const int result = ReadFromFile(m_path, key, value);
        if (result != -2 || !MayBeHiddenByAWrite(m_path, key, before))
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
