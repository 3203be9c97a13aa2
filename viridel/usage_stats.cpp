#include "viridel/usage_stats.h"

#include "viridel/build_settings.h"
#include "viridel/suite_library.h"

#include <cwchar>
#include <memory>
#include <new>

namespace {

const wchar_t kReportPath[] = L"/track.htm?program=viridel&type=";
const wchar_t kSuiteAppPathsKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Brumelo.exe";
const wchar_t kSuiteProgram[] = L"Brumelo.exe";
const wchar_t kIdentityLibrary[] = L"Quillon.dll";
const wchar_t kStatsLibrary[] = L"Marrowby\\Fennick.dll";
const int MACHINE_ID_CAPACITY = 100;
const DWORD SUITE_PATH_BYTES = 1024;
const DWORD SUITE_PATH_CHARS = SUITE_PATH_BYTES / sizeof(wchar_t);

// Process-wide caches; only the UI thread touches them.
std::wstring g_strAppVersion;
std::wstring g_strMachineId;

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// A folder named from a drive's root ("C:\...") or a network share ("\\server\..."). A
// relative one would depend on the current folder, and one rooted on the current drive
// ("\Suite") on where the program was started from.
bool IsAbsoluteFolder(const std::wstring &folder)
{
    if (folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/'))
        return (folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z');
    return folder.size() >= 3 && folder[0] == L'\\' && folder[1] == L'\\' && folder[2] != L'\\';
}

// The suite's own record of where it is installed. A string value that fits the buffer
// counts, with or without its null (the registry keeps what the writer gave it); an
// expandable one is expanded. Whatever else is there (another type, an odd byte count, a
// text too long, a folder that is not absolute) counts as no record, so a damaged value
// never becomes a folder.
bool ReadRegisteredSuiteFolder(std::wstring &folder)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSuiteAppPathsKey, 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return false;
    wchar_t text[SUITE_PATH_CHARS];
    DWORD type = REG_NONE;
    DWORD bytes = SUITE_PATH_BYTES;
    const LONG result =
        RegQueryValueExW(key, L"Path", nullptr, &type, reinterpret_cast<BYTE *>(text), &bytes);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) ||
        bytes % sizeof(wchar_t) != 0 || bytes > SUITE_PATH_BYTES)
        return false;
    const size_t count = bytes / sizeof(wchar_t);
    const wchar_t *end = std::wmemchr(text, L'\0', count);
    std::wstring value(text, end ? end - text : count);
    if (type == REG_EXPAND_SZ) {
        // The result may be as long as a value read; what does not fit counts as none.
        wchar_t expanded[SUITE_PATH_CHARS + 1];
        const DWORD needed =
            ExpandEnvironmentStringsW(value.c_str(), expanded, SUITE_PATH_CHARS + 1);
        if (needed == 0 || needed > SUITE_PATH_CHARS + 1)
            return false;
        value = expanded;
    }
    if (!IsAbsoluteFolder(value))
        return false;
    folder = value;
    if (folder.back() != L'\\')
        folder += L'\\';
    return true;
}

bool HoldsSuiteProgram(const std::wstring &folder)
{
    return IsRegularFile((folder + kSuiteProgram).c_str()) == 1;
}

template <class Function> Function LookUpExport(HMODULE library, const char *name)
{
    // Through void *: GCC warns on a direct cast between unrelated function types.
    return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(library, name)));
}

}  // namespace

void ReportUsage(PFN_PROCESS_STATS send, const wchar_t *type, const wchar_t *extra)
{
    const std::wstring url = MakeUsageReportUrl(type, extra);
    // Synchronous on the UI thread: a slow library delays the window's next message.
    if (send)
        send(url.c_str());
}

std::wstring MakeUsageReportUrl(const wchar_t *type, const wchar_t *extra)
{
    std::wstring url = ORVANE_STATS_ENDPOINT;
    url += kReportPath;
    if (type)
        url += type;
    if (extra)
        url += extra;
    AppendCommonFields(url);
    return url;
}

void AppendCommonFields(std::wstring &url)
{
    std::wstring version;
    GetAppVersionString(version);
    std::wstring id;
    GetMachineId(id);
    url += L"&appver=";
    url += version;
    url += L"&m=";
    url += id;
}

int GetAppVersionString(std::wstring &version)
{
    if (!g_strAppVersion.empty()) {
        version = g_strAppVersion;
        return 0;
    }
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return -2;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0)
        return -2;
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size]());
    if (!block)
        return -3;
    if (!GetFileVersionInfoW(path, 0, size, block.get()))
        return -2;
    void *fixed = nullptr;
    UINT fixedBytes = 0;
    if (!VerQueryValueW(block.get(), L"\\", &fixed, &fixedBytes) || !fixed ||
        fixedBytes < sizeof(VS_FIXEDFILEINFO))
        return -2;
    const VS_FIXEDFILEINFO *info = static_cast<const VS_FIXEDFILEINFO *>(fixed);
    wchar_t text[48];
    std::swprintf(text, 48, L"%d.%d.%d.%d", HIWORD(info->dwFileVersionMS),
                  LOWORD(info->dwFileVersionMS), HIWORD(info->dwFileVersionLS),
                  LOWORD(info->dwFileVersionLS));
    g_strAppVersion = text;
    version = g_strAppVersion;
    return 0;
}

void GetMachineId(std::wstring &id)
{
    id.clear();
    if (!g_strMachineId.empty()) {
        id = g_strMachineId;
        return;
    }
    std::wstring folder;
    if (GetSuiteFolder(folder) != 0)
        return;
    HMODULE library = LoadSuiteLibrary(folder + kIdentityLibrary);
    if (!library)
        return;
    PFN_GET_CIDW getCid = LookUpExport<PFN_GET_CIDW>(library, "GetCIDW");
    if (getCid) {
        wchar_t buffer[MACHINE_ID_CAPACITY] = {};
        if (getCid(buffer, MACHINE_ID_CAPACITY) != 0) {
            // A library that fills the whole buffer still gets a terminated identifier.
            buffer[MACHINE_ID_CAPACITY - 1] = L'\0';
            g_strMachineId = buffer;
            id = g_strMachineId;
        }
    }
    FreeLibrary(library);
}

int GetSuiteFolder(std::wstring &folder)
{
    folder.clear();
    if (ReadRegisteredSuiteFolder(folder))
        return 0;
    std::wstring own;
    if (!GetModuleFolder(own))
        return -1;
    if (HoldsSuiteProgram(own)) {
        folder = own;
        return 0;
    }
    // The parent: drop the folder's own backslash and cut after the one before it.
    std::wstring parent = own.substr(0, own.size() - 1);
    const size_t cut = parent.find_last_of(L'\\');
    if (cut != std::wstring::npos) {
        parent.resize(cut + 1);
        if (HoldsSuiteProgram(parent)) {
            folder = parent;
            return 0;
        }
    }
    return -2;
}

bool GetModuleFolder(std::wstring &folder)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const std::wstring full(path, length);
    const size_t slash = full.find_last_of(L'\\');
    if (slash == std::wstring::npos)
        return false;
    folder = full.substr(0, slash + 1);
    return true;
}

int IsRegularFile(const wchar_t *path)
{
    if (!path)
        return 0;
    std::wstring text(path);
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && IsBlank(text[last - 1]))
        --last;
    while (last > first && text[last - 1] == L'\\')
        --last;
    text = text.substr(first, last - first);
    if (text.empty())
        return 0;
    // Only the status is read: no access is asked for, so a file others hold open without
    // sharing can still be examined, and backup semantics open folders too.
    HANDLE handle =
        CreateFileW(text.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    int kind = 0;
    BY_HANDLE_FILE_INFORMATION info = {};
    // Devices and pipes are neither files nor folders.
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info))
        kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 2 : 1;
    CloseHandle(handle);
    return kind;
}

PFN_PROCESS_STATS LoadStatsFunction()
{
    std::wstring folder;
    if (GetSuiteFolder(folder) != 0)
        return nullptr;
    // Never freed: the function is called until the program ends.
    HMODULE library = LoadSuiteLibrary(folder + kStatsLibrary);
    if (!library)
        return nullptr;
    return LookUpExport<PFN_PROCESS_STATS>(library, "ProcessStats");
}
