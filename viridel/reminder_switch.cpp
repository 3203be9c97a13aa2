#include "viridel/reminder_switch.h"

#include "settings/settings_store.h"
#include "viridel/build_settings.h"
#include "viridel/companion_rules.h"
#include "viridel/daemon_digest.h"
#include "viridel/startup_list.h"
#include "viridel/user_registry.h"
#include "viridel/web_page.h"

#include <shellapi.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <cwchar>

namespace {

const wchar_t kDaemonFile[] = L"OrvaneVigil.exe";
const wchar_t kRunKey[] = L"software\\microsoft\\windows\\currentversion\\run";
const wchar_t kRunValue[] = L"OrvaneVigil";
// A terminated daemon holds its single-instance lock until it has really ended; a fresh one
// started before that would find the lock and end at once.
const DWORD kDaemonEndWaitMs = 5000;

DWORD SessionOf(DWORD processId)
{
    DWORD session = 0;
    return ProcessIdToSessionId(processId, &session) ? session : MAXDWORD;
}

// Holds the daemon file if it passes its check. Otherwise the installation is damaged: the
// user is told, the download page opens and the program ends here, launching nothing. A
// path that could not be built whole (empty) fails the check as well.
//
// The reminder is recorded off first. A reminder left on would run this check again at
// every start, in the first view, and end the program before the user could reach either
// switch; the log-on entry would start the damaged file at every log-on. Recorded before
// the message, it holds even when the program is ended while the message waits.
void CheckDaemonOrQuit(HWND owner, CCompanionFile &daemon, const std::wstring &path)
{
    if (!path.empty() && daemon.Check(path.c_str(), DaemonFileRule(OrvaneDaemonSha256)))
        return;
    WriteSetting(L"run", L"false");
    SetDaemonAutoRun(nullptr, false);
    MessageBoxW(owner, L"文件损坏，请重新下载", L"OrvaneViridel", MB_OK);
    OpenDownloadPage(owner);
    TerminateProcess(GetCurrentProcess(), 0);
}

// The daemon works only with the marker argument.
void LaunchDaemon(const std::wstring &path)
{
    ShellExecuteW(nullptr, L"open", path.c_str(), L"-OrvaneViridel", nullptr, SW_HIDE);
}

// The file name of the process's executable is `exe` (letter case ignored).
bool RunsExecutable(HANDLE process, const wchar_t *exe)
{
    std::wstring image(32768, L'\0');
    DWORD size = static_cast<DWORD>(image.size());
    if (!QueryFullProcessImageNameW(process, 0, &image[0], &size))
        return false;
    image.resize(size);
    return lstrcmpiW(PathFindFileNameW(image.c_str()), exe) == 0;
}

std::wstring Decimal(int value)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%d", value);
    return text;
}

}  // namespace

std::wstring DaemonPathBeside(HMODULE module)
{
    // Anything short of the whole path is refused: an empty one would leave a relative
    // "OrvaneVigil.exe", looked for in the current folder, and a cut one names another
    // folder.
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || PathIsRelativeW(path))
        return L"";
    if (!PathRemoveFileSpecW(path) || !PathAddBackslashW(path) || !PathAppendW(path, kDaemonFile))
        return L"";
    return path;
}

std::wstring DaemonPath()
{
    return DaemonPathBeside(nullptr);
}

bool OpenDownloadPage(HWND owner)
{
    return OpenWebPage(ORVANE_DOWNLOAD_URL, owner) != WebPageRoute::NONE;
}

bool EndProcessNamed(DWORD processId, const wchar_t *exe)
{
    // Process ids are reused: the one found in the list may name another program by now.
    // The open handle keeps this process and its id from going away, so what is checked
    // through it is what is terminated.
    HANDLE process = OpenProcess(
        PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return false;
    const bool ours = WaitForSingleObject(process, 0) == WAIT_TIMEOUT &&
                      SessionOf(processId) == SessionOf(GetCurrentProcessId()) &&
                      RunsExecutable(process, exe);
    const bool ended = ours && TerminateProcess(process, 0);
    if (ended)
        WaitForSingleObject(process, kDaemonEndWaitMs);
    CloseHandle(process);
    return ended;
}

DWORD FindProcessByName(const wchar_t *name)
{
    if (!name)
        return 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    const DWORD ownSession = SessionOf(GetCurrentProcessId());
    DWORD found = 0;
    PROCESSENTRY32W entry = {sizeof entry};
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
         more = Process32NextW(snapshot, &entry)) {
        if (lstrcmpiW(entry.szExeFile, name) == 0 && SessionOf(entry.th32ProcessID) == ownSession)
            found = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return found;
}

void SetDaemonAutoRun(const wchar_t *path, bool add)
{
    if (add) {
        const std::wstring command = L"\"" + std::wstring(path) + L"\" -orvaneviridel";
        WriteUserRegString(kRunKey, kRunValue, command.c_str());
        return;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, kRunValue);
    RegCloseKey(key);
}

void EnsureDaemonRunning(HWND owner)
{
    if (FindProcessByName(kDaemonFile))
        return;
    const std::wstring path = DaemonPath();
    CCompanionFile daemon;
    CheckDaemonOrQuit(owner, daemon, path);
    LaunchDaemon(path);
    daemon.Release();
    SetDaemonAutoRun(path.c_str(), true);
}

LRESULT TurnReminderOn(IReminderView &view)
{
    // Written before the daemon is replaced, so the fresh one reads the new values. Where
    // "run" cannot be recorded (no settings folder), a daemon would read no "true" and end
    // at once, and a log-on entry would start one that does the same: the switch stays off,
    // as the file has it, and nothing is started or registered.
    if (WriteSetting(L"run", L"true") != 0)
        return 1;
    WriteSetting(L"interval", Decimal(view.Interval()).c_str());
    WriteSetting(L"resttime", Decimal(view.RestTime()).c_str());

    const std::wstring path = DaemonPath();
    CCompanionFile daemon;
    CheckDaemonOrQuit(view.OwnerWindow(), daemon, path);
    if (DWORD running = FindProcessByName(kDaemonFile))
        EndProcessNamed(running, kDaemonFile);
    LaunchDaemon(path);
    daemon.Release();

    // Finds the daemon just launched, so it starts no second one.
    view.RefreshView();
    SetDaemonAutoRun(path.c_str(), true);
    const std::wstring extra =
        L"&interval=" + Decimal(view.Interval()) + L"&resttime=" + Decimal(view.RestTime());
    view.ReportUsage(L"reston", extra.c_str());
    // The user's choice in the start-up list stands; they learn what it means.
    if (IsDaemonAutoRunDisabledInStartupList(HKEY_CURRENT_USER))
        view.TellUser(L"休息提醒已开启。但它在 Windows 的启动项中已被禁用，登录 Windows 时不会"
                      L"自动开始提醒。如需每次登录自动提醒，请在任务管理器的“启动”页或"
                      L"“设置 > 应用 > 启动”中重新启用 OrvaneVigil。");
    return 1;
}

LRESULT TurnReminderOff(IReminderView &view)
{
    WriteSetting(L"run", L"false");
    view.RefreshView();
    SetDaemonAutoRun(nullptr, false);
    return 1;
}
