#include "vigil/call_or_presentation_check.h"

#include <mmdeviceapi.h>
#include <winternl.h>

#include <new>
#include <utility>
#include <vector>

namespace {

// Far above any record a system keeps; only a damaged registry comes near it.
const DWORD MAX_ENTRIES_PER_KEY = 4096;
// A registry key's name has at most 255 characters.
const DWORD MAX_KEY_NAME = 256;
// STATUS_INFO_LENGTH_MISMATCH (ntstatus.h cannot be included beside windows.h as it is).
const NTSTATUS INFO_LENGTH_MISMATCH = static_cast<NTSTATUS>(0xC0000004L);

bool SameText(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring FileNameOf(const std::wstring &path)
{
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A REG_QWORD of exactly eight bytes; anything else cannot be read.
bool ReadQword(HKEY key, const wchar_t *name, ULONGLONG *value)
{
    DWORD type = 0, size = sizeof *value;
    return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(value), &size) ==
               ERROR_SUCCESS &&
           type == REG_QWORD && size == sizeof *value;
}

// The program of entry `name` under `parent` uses the device now: its use stopped never, and
// started after the system did.
bool EntryInUse(HKEY parent, const wchar_t *name, ULONGLONG systemStart)
{
    HKEY entry = nullptr;
    if (RegOpenKeyExW(parent, name, 0, KEY_QUERY_VALUE, &entry) != ERROR_SUCCESS)
        return false;
    ULONGLONG start = 0, stop = 0;
    // The stop first: most entries have one, and need no second read.
    const bool inUse = ReadQword(entry, L"LastUsedTimeStop", &stop) && stop == 0 &&
                       ReadQword(entry, L"LastUsedTimeStart", &start) && start != 0 &&
                       start > systemStart;
    RegCloseKey(entry);
    return inUse;
}

// Calls `each` with the name and the last write time of every subkey of `key` until it
// answers true; that answer.
template <typename Each> bool AnySubkey(HKEY key, Each each)
{
    for (DWORD i = 0; i < MAX_ENTRIES_PER_KEY; ++i) {
        wchar_t name[MAX_KEY_NAME];
        DWORD length = MAX_KEY_NAME;
        FILETIME written = {};
        const LONG status =
            RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, &written);
        if (status == ERROR_NO_MORE_ITEMS)
            return false;
        const ULONGLONG writtenTime =
            (static_cast<ULONGLONG>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
        if (status == ERROR_SUCCESS && each(name, writtenTime))
            return true;
    }
    return false;
}

// The system's list of processes (SYSTEM_PROCESS_INFORMATION entries, each with its image's
// file name), in a buffer grown until it fits; false when it cannot be read.
bool ReadProcessList(std::vector<BYTE> &list)
{
    // Far above any system's list; the list grows between two calls, so each try adds room.
    const size_t MAX_LIST_BYTES = 64u << 20;
    for (size_t size = 256u << 10; size <= MAX_LIST_BYTES; size *= 2) {
        try {
            list.resize(size);
        } catch (const std::bad_alloc &) {
            return false;
        }
        ULONG needed = 0;
        const NTSTATUS status = NtQuerySystemInformation(SystemProcessInformation, list.data(),
                                                         static_cast<ULONG>(list.size()), &needed);
        if (status == INFO_LENGTH_MISMATCH)
            continue;
        if (!NT_SUCCESS(status) || needed < sizeof(SYSTEM_PROCESS_INFORMATION))
            return false;
        list.resize(needed);
        return true;
    }
    return false;
}

// Process `id` runs one of `paths`, as its whole image path tells.
bool ImageIsOneOf(DWORD id, const std::vector<std::wstring> &paths)
{
    HANDLE opened = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!opened)
        return false;
    // An entry's name has at most 255 characters, so a longer image path matches none.
    wchar_t image[MAX_KEY_NAME * 2];
    DWORD length = MAX_KEY_NAME * 2;
    bool found = false;
    if (QueryFullProcessImageNameW(opened, 0, image, &length)) {
        const std::wstring imagePath(image, length);
        for (const std::wstring &path : paths)
            found = found || SameText(path, imagePath);
    }
    CloseHandle(opened);
    return found;
}

std::wstring RunningProgramFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

CCallOrPresentationCheck::CCallOrPresentationCheck()
    : CCallOrPresentationCheck(RunningProgramFolder())
{
}

CCallOrPresentationCheck::CCallOrPresentationCheck(const std::wstring &ownFolder)
    : m_ownPrograms{ownFolder + L"\\OrvaneVigil.exe", ownFolder + L"\\OrvaneViridel.exe"}
{
}

bool CCallOrPresentationCheck::IsCallOrPresentationOn()
{
    return IsPresentationOn() || IsCallOn();
}

bool CCallOrPresentationCheck::IsPresentationOn()
{
    QUERY_USER_NOTIFICATION_STATE state = QUNS_ACCEPTS_NOTIFICATIONS;
    return SUCCEEDED(QueryNotificationState(&state)) && state == QUNS_PRESENTATION_MODE;
}

bool CCallOrPresentationCheck::IsCallOn()
{
    if (MicrophoneInUse())
        return true;
    const SourceAnswer camera = CameraSensorAnswer();
    return camera == SOURCE_CANNOT_TELL ? RecordInUseFallback(L"webcam") : camera == SOURCE_IN_USE;
}

bool CCallOrPresentationCheck::MicrophoneInUse()
{
    IMMDeviceEnumerator *enumerator = nullptr;
    SourceAnswer answer = SOURCE_CANNOT_TELL;
    if (SUCCEEDED(CreateDeviceEnumerator(&enumerator)) && enumerator) {
        answer = CaptureSessionsAnswer(
            enumerator, [this](DWORD processId) { return IsOtherProcessOfThisSession(processId); });
        enumerator->Release();
    }
    return answer == SOURCE_CANNOT_TELL ? RecordInUseFallback(L"microphone")
                                        : answer == SOURCE_IN_USE;
}

bool CCallOrPresentationCheck::RecordInUseFallback(const wchar_t *device)
{
    std::vector<std::wstring> families, paths;
    EntriesInUse(device, SystemStartTime(), families, paths);
    return (!families.empty() || !paths.empty()) && AnyRunsInThisSession(families, paths);
}

void CCallOrPresentationCheck::EntriesInUse(const wchar_t *device, ULONGLONG systemStart,
                                            std::vector<std::wstring> &families,
                                            std::vector<std::wstring> &paths)
{
    // The record is the system's own: read in its 64-bit view (the same key wherever the
    // registry does not redirect it, and on a 32-bit system).
    const std::wstring path = std::wstring(CONSENT_STORE_KEY) + L"\\" + device;
    HKEY store = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ENUMERATE_SUB_KEYS | KEY_WOW64_64KEY,
                      &store) != ERROR_SUCCESS)
        return;
    // An entry last written before the system started holds a start from before it too: its
    // values need not be read. Most of a record kept for long is such.
    AnySubkey(store, [&](const wchar_t *name, ULONGLONG written) {
        if (CompareStringOrdinal(name, -1, L"NonPackaged", -1, TRUE) != CSTR_EQUAL) {
            if (written > systemStart && EntryInUse(store, name, systemStart))
                families.push_back(name);
            return false;
        }
        HKEY desktop = nullptr;
        if (RegOpenKeyExW(store, name, 0, KEY_ENUMERATE_SUB_KEYS, &desktop) != ERROR_SUCCESS)
            return false;
        AnySubkey(desktop, [&](const wchar_t *program, ULONGLONG programWritten) {
            if (programWritten <= systemStart)
                return false;
            std::wstring programPath = program;
            for (wchar_t &c : programPath) {
                if (c == L'#')
                    c = L'\\';
            }
            if (!IsOwnProgram(programPath) && EntryInUse(desktop, program, systemStart))
                paths.push_back(std::move(programPath));
            return false;
        });
        RegCloseKey(desktop);
        return false;
    });
    RegCloseKey(store);
}

bool CCallOrPresentationCheck::IsOwnProgram(const std::wstring &path) const
{
    for (const std::wstring &own : m_ownPrograms) {
        if (SameText(path, own))
            return true;
    }
    return false;
}

bool CCallOrPresentationCheck::IsOtherProcessOfThisSession(DWORD processId)
{
    DWORD ownSession = 0, session = 0;
    return processId != GetCurrentProcessId() &&
           SessionOfProcess(GetCurrentProcessId(), &ownSession) &&
           SessionOfProcess(processId, &session) && session == ownSession;
}

bool CCallOrPresentationCheck::AnyRunsInThisSession(const std::vector<std::wstring> &families,
                                                    const std::vector<std::wstring> &paths)
{
    DWORD ownSession = 0;
    if (!SessionOfProcess(GetCurrentProcessId(), &ownSession))
        return false;
    // The system's process list in one call, which is what a Toolhelp snapshot copies and
    // then hands out one entry per call: under Wine the snapshot and its walk took 6 ms of
    // a look, the call alone under 2.
    std::vector<BYTE> list;
    if (!ReadProcessList(list))
        return false;
    bool found = false;
    for (size_t at = 0; !found && at + sizeof(SYSTEM_PROCESS_INFORMATION) <= list.size();) {
        const auto &process = *reinterpret_cast<const SYSTEM_PROCESS_INFORMATION *>(&list[at]);
        // The list gives file names only: a process is opened for its whole path only when
        // its file name is one of the paths' and it runs in this session. A Store app's
        // process is known by its package alone, so with a Store entry in use every process
        // of this session is asked for its family.
        const std::wstring exe(process.ImageName.Buffer ? process.ImageName.Buffer : L"",
                               process.ImageName.Buffer ? process.ImageName.Length / 2 : 0);
        const DWORD id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(process.UniqueProcessId));
        bool named = false;
        for (const std::wstring &path : paths)
            named = named || SameText(FileNameOf(path), exe);
        DWORD session = 0;
        if ((named || !families.empty()) && SessionOfProcess(id, &session) &&
            session == ownSession) {
            found = named && ImageIsOneOf(id, paths);
            std::wstring family;
            if (!found && !families.empty() && PackageFamilyOfProcess(id, &family)) {
                for (const std::wstring &f : families)
                    found = found || SameText(f, family);
            }
        }
        if (process.NextEntryOffset == 0)
            break;
        at += process.NextEntryOffset;
    }
    return found;
}

ULONGLONG CCallOrPresentationCheck::SystemStartTime()
{
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG nowTicks =
        (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // FILETIME counts 100-nanosecond units.
    return nowTicks - GetTickCount64() * 10000;
}

bool CCallOrPresentationCheck::SessionOfProcess(DWORD processId, DWORD *session)
{
    return ProcessIdToSessionId(processId, session) != FALSE;
}

HRESULT CCallOrPresentationCheck::QueryNotificationState(QUERY_USER_NOTIFICATION_STATE *state)
{
    return SHQueryUserNotificationState(state);
}

HRESULT CCallOrPresentationCheck::CreateDeviceEnumerator(IMMDeviceEnumerator **enumerator)
{
    return CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                            __uuidof(IMMDeviceEnumerator), reinterpret_cast<void **>(enumerator));
}

SourceAnswer CCallOrPresentationCheck::CameraSensorAnswer()
{
    // Declared first, so that it goes last: the platform is shut down and its libraries
    // unloaded only once the monitor and every report were released.
    CSensorMonitorLibrary library;
    return SensorActivityAnswer(
        [&](IMFSensorActivitiesReportCallback *callback, IMFSensorActivityMonitor **monitor) {
            return CreateSensorActivityMonitor(library, callback, monitor);
        },
        [this](DWORD processId) { return IsOtherProcessOfThisSession(processId); });
}

HRESULT
CCallOrPresentationCheck::CreateSensorActivityMonitor(CSensorMonitorLibrary &library,
                                                      IMFSensorActivitiesReportCallback *callback,
                                                      IMFSensorActivityMonitor **monitor)
{
    return library.CreateMonitor(callback, monitor);
}

bool CCallOrPresentationCheck::PackageFamilyOfProcess(DWORD processId, std::wstring *family)
{
    // Windows 8 and later; a system without it runs no Store app.
    using GetPackageFamilyNameFn = LONG(WINAPI *)(HANDLE, UINT32 *, PWSTR);
    const auto getFamily = reinterpret_cast<GetPackageFamilyNameFn>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetPackageFamilyName")));
    if (!getFamily)
        return false;
    HANDLE opened = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!opened)
        return false;
    // A family name has at most 64 characters; an entry's name at most 255.
    wchar_t name[MAX_KEY_NAME];
    UINT32 length = MAX_KEY_NAME;
    const bool known =
        getFamily(opened, &length, name) == ERROR_SUCCESS && length > 0 && length <= MAX_KEY_NAME;
    CloseHandle(opened);
    if (known)
        family->assign(name, length - 1);
    return known;
}
