#include "setup/program_ending.h"

#include <tlhelp32.h>

#include "setup/folder_identity.h"

namespace {

struct CWindowSearch {
    DWORD process_id;
    const std::wstring *window_class;
    HWND found;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM parameter)
{
    CWindowSearch *search = reinterpret_cast<CWindowSearch *>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t class_name[256];
    if (owner != search->process_id || GetClassNameW(window, class_name, 256) == 0 ||
        *search->window_class != class_name)
        return TRUE;
    search->found = window;
    return FALSE;
}

// Asks the process to close through its window: true once it has ended in the time.
bool AskedToClose(HANDLE process, DWORD process_id, const std::wstring &window_class,
                  DWORD close_wait_ms)
{
    CWindowSearch search = {process_id, &window_class, nullptr};
    EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr)
        return false;
    DWORD_PTR result = 0;
    SendMessageTimeoutW(search.found, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, close_wait_ms, &result);
    return WaitForSingleObject(process, close_wait_ms) == WAIT_OBJECT_0;
}

std::wstring ImagePath(HANDLE process)
{
    wchar_t path[MAX_PATH * 2];
    DWORD length = ARRAYSIZE(path);
    return QueryFullProcessImageNameW(process, 0, path, &length) ? std::wstring(path, length)
                                                                 : std::wstring();
}

}  // namespace

SessionOfProcessCall g_pfnSessionOfProcess = ProcessIdToSessionId;

CEndedPrograms EndProgramsOf(const std::wstring &folder, const std::wstring &name,
                             const std::wstring &window_class, DWORD close_wait_ms)
{
    CEndedPrograms ended = {0, 0};
    const std::wstring file = folder + L"\\" + name;
    CScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.IsValid())
        return ended;
    DWORD own_session = 0;
    g_pfnSessionOfProcess(GetCurrentProcessId(), &own_session);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
         more = Process32NextW(snapshot.Get(), &entry)) {
        // The image's name only narrows the search; its file's identity decides.
        if (CompareStringOrdinal(entry.szExeFile, -1, name.c_str(), -1, TRUE) != CSTR_EQUAL)
            continue;
        CScopedHandle process(
            OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                        entry.th32ProcessID));
        if (!process.IsValid() || !IsSameFile(ImagePath(process.Get()), file))
            continue;
        // Windows keeps each session's windows to itself: the setup program can neither find
        // nor message another session's window, nor ask its user. That session's daemon holds
        // no state, and its eye-care program cannot be asked, so both are ended at once; the
        // daemon starts again at that user's next log-on, from the entry mended for them.
        DWORD session = own_session;
        const bool other_session =
            g_pfnSessionOfProcess(entry.th32ProcessID, &session) && session != own_session;
        ++(other_session ? ended.in_other_sessions : ended.in_this_session);
        if (!other_session && !window_class.empty() &&
            AskedToClose(process.Get(), entry.th32ProcessID, window_class, close_wait_ms))
            continue;
        TerminateProcess(process.Get(), 1);
        WaitForSingleObject(process.Get(), 10000);
    }
    return ended;
}
