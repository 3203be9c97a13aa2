// install_probe.exe COMMAND ARGS...: reads what an installation left in the Wine prefix for
// installer_test.sh, and drives the uninstaller's dialog. Prints its answer on standard
// output (UTF-8); exits 0, 1 when the thing asked for is not there (in time), 2 on a bad
// command line.
//
//   colour                  the window colour a program started now sees, as "R G B"
//   processes NAME          "PID START PATH" for each process of that executable name (of
//                           every process for *), START in milliseconds since 1970
//   window CLASS SECONDS    waits for a visible top-level window of CLASS and prints the
//                           path of the program that shows it
//   shortcut LINK           the target path of a shell link
//   resources FILE          "version A.B.C.D" (the product version) and "icon W W ..."
//                           (the widths of the first icon group, 256 for 0)
//   checkbox TITLE          "checked" or "unchecked": the one check box of the dialog whose
//                           title begins with TITLE (waits up to 30 s for it)
//   tick TITLE              clicks that check box
//   press TITLE             waits up to 60 s until the dialog's default button (id 1) is
//                           enabled, then clicks it
//   hold PATH SECONDS       opens the file for reading, letting others only read it (as a
//                           scanner or a program that has not ended yet does), prints "held"
//                           and keeps it so for SECONDS
//   acl PATH                the file's or folder's access list in the system's text form
//   run COMMANDLINE         runs a command line as written (no argument quoted again), waits
//                           for it and prints its exit code
//   shortname PATH          the path in its 8.3 short form
//   regvalue KEY NAME       a registry value's data (KEY begins with HKLM\, HKCU\ or HKU\):
//                           text as it is, a number as 0x..., as `reg query` shows them, but
//                           in UTF-8
//   parent NAME             "PID PARENT" for each process of that executable name
//   shell SECONDS           shows a stand-in for the user's shell (its window registered as
//                           the shell's), prints "shell PID" and keeps it so for SECONDS
//   savehive KEY FILE       writes HKCU\KEY and everything below it into a new hive FILE
//   loadhive FILE NAME      loads the hive FILE as HKU\NAME, where it stays when the probe ends
//   unloadhive NAME         unloads HKU\NAME
#include "tests/fixtures/stand_in_shell.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

void Print(const std::wstring &line)
{
    std::wstring text = line + L"\n";
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr,
                                nullptr);
    std::string bytes(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &bytes[0], n, nullptr, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), stdout);
    fflush(stdout);
}

std::wstring ProcessPath(HANDLE process)
{
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (!QueryFullProcessImageNameW(process, 0, path, &size))
        return L"?";
    return path;
}

// Repeats `found` every 100 ms until it answers true or the time is up.
template <class F> bool WaitFor(DWORD milliseconds, F found)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (found())
            return true;
        if (GetTickCount() - start >= milliseconds)
            return false;
        Sleep(100);
    }
}

int Colour(int, wchar_t **)
{
    COLORREF c = GetSysColor(COLOR_WINDOW);
    wchar_t text[32];
    swprintf(text, 32, L"%u %u %u", GetRValue(c), GetGValue(c), GetBValue(c));
    Print(text);
    return 0;
}

int Processes(int, wchar_t **args)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 1;
    PROCESSENTRY32W entry = {sizeof entry};
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (wcscmp(args[0], L"*") != 0 && _wcsicmp(entry.szExeFile, args[0]) != 0)
            continue;
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process)
            continue;
        FILETIME created, exited, kernel, user;
        unsigned long long start = 0;
        if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
            ULARGE_INTEGER t;
            t.LowPart = created.dwLowDateTime;
            t.HighPart = created.dwHighDateTime;
            // FILETIME counts 100 ns steps from 1601.
            start = (t.QuadPart - 116444736000000000ULL) / 10000;
        }
        wchar_t head[64];
        swprintf(head, 64, L"%lu %llu ", entry.th32ProcessID, start);
        Print(head + ProcessPath(process));
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return 0;
}

int Window(int, wchar_t **args)
{
    HWND window = nullptr;
    DWORD seconds = wcstoul(args[1], nullptr, 10);
    if (!WaitFor(seconds * 1000, [&] {
            window = FindWindowW(args[0], nullptr);
            return window && IsWindowVisible(window);
        }))
        return 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    Print(process ? ProcessPath(process) : L"?");
    if (process)
        CloseHandle(process);
    return 0;
}

int Shortcut(int, wchar_t **args)
{
    CoInitialize(nullptr);
    IShellLinkW *link = nullptr;
    IPersistFile *file = nullptr;
    wchar_t target[MAX_PATH] = {};
    bool read = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IShellLinkW, (void **)&link)) &&
                SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void **)&file)) &&
                SUCCEEDED(file->Load(args[0], STGM_READ)) &&
                SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0));
    if (file)
        file->Release();
    if (link)
        link->Release();
    CoUninitialize();
    if (!read)
        return 1;
    Print(target);
    return 0;
}

BOOL CALLBACK FirstIconGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found)
{
    *(LPWSTR *)found = IS_INTRESOURCE(name) ? name : _wcsdup(name);
    return FALSE;
}

int Resources(int, wchar_t **args)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(args[0], &ignored);
    std::vector<BYTE> block(size);
    VS_FIXEDFILEINFO *info = nullptr;
    UINT length = 0;
    if (!size || !GetFileVersionInfoW(args[0], 0, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\", (void **)&info, &length))
        return 1;
    wchar_t text[64];
    swprintf(text, 64, L"version %u.%u.%u.%u", HIWORD(info->dwProductVersionMS),
             LOWORD(info->dwProductVersionMS), HIWORD(info->dwProductVersionLS),
             LOWORD(info->dwProductVersionLS));
    Print(text);

    HMODULE module = LoadLibraryExW(args[0], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    LPWSTR group = nullptr;
    if (!module)
        return 1;
    EnumResourceNamesW(module, RT_GROUP_ICON, FirstIconGroup, (LONG_PTR)&group);
    HRSRC resource = group ? FindResourceW(module, group, RT_GROUP_ICON) : nullptr;
    const BYTE *dir =
        resource ? (const BYTE *)LockResource(LoadResource(module, resource)) : nullptr;
    if (!dir)
        return 1;
    // A group is a 6-byte header (its third word the count), then 14-byte entries that
    // begin with the width.
    std::wstring widths = L"icon";
    WORD count = *(const WORD *)(dir + 4);
    for (WORD i = 0; i < count; ++i) {
        BYTE width = dir[6 + 14 * i];
        widths += L" " + std::to_wstring(width ? width : 256);
    }
    Print(widths);
    return 0;
}

struct DialogSearch {
    const wchar_t *title;
    HWND dialog;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM param)
{
    DialogSearch *search = (DialogSearch *)param;
    wchar_t className[64] = {}, title[256] = {};
    GetClassNameW(window, className, 64);
    GetWindowTextW(window, title, 256);
    if (IsWindowVisible(window) && wcscmp(className, L"#32770") == 0 &&
        wcsncmp(title, search->title, wcslen(search->title)) == 0) {
        search->dialog = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK MatchCheckBox(HWND window, LPARAM found)
{
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    LONG type = GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
    if (IsWindowVisible(window) && wcscmp(className, L"Button") == 0 &&
        (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)) {
        *(HWND *)found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindDialog(const wchar_t *title, DWORD milliseconds)
{
    DialogSearch search = {title, nullptr};
    WaitFor(milliseconds, [&] {
        EnumWindows(MatchDialog, (LPARAM)&search);
        return search.dialog != nullptr;
    });
    return search.dialog;
}

HWND FindCheckBox(const wchar_t *title)
{
    HWND box = nullptr;
    WaitFor(30000, [&] {
        HWND dialog = FindDialog(title, 0);
        if (dialog)
            EnumChildWindows(dialog, MatchCheckBox, (LPARAM)&box);
        return box != nullptr;
    });
    return box;
}

int CheckBox(int, wchar_t **args)
{
    HWND box = FindCheckBox(args[0]);
    if (!box)
        return 1;
    Print(SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? L"checked" : L"unchecked");
    return 0;
}

int Tick(int, wchar_t **args)
{
    HWND box = FindCheckBox(args[0]);
    if (!box)
        return 1;
    SendMessageW(box, BM_CLICK, 0, 0);
    return 0;
}

int Press(int, wchar_t **args)
{
    HWND button = nullptr;
    if (!WaitFor(60000, [&] {
            HWND dialog = FindDialog(args[0], 0);
            button = dialog ? GetDlgItem(dialog, IDOK) : nullptr;
            return button && IsWindowVisible(button) && IsWindowEnabled(button);
        }))
        return 1;
    SendMessageW(button, BM_CLICK, 0, 0);
    return 0;
}

int Hold(int, wchar_t **args)
{
    HANDLE file = CreateFileW(args[0], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    Print(L"held");
    Sleep(wcstoul(args[1], nullptr, 10) * 1000);
    CloseHandle(file);
    return 0;
}

int Acl(int, wchar_t **args)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    if (GetNamedSecurityInfoW(args[0], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return 1;
    LPWSTR text = nullptr;
    BOOL converted = ConvertSecurityDescriptorToStringSecurityDescriptorW(
        descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr);
    LocalFree(descriptor);
    if (!converted)
        return 1;
    Print(text);
    LocalFree(text);
    return 0;
}

int Run(int, wchar_t **args)
{
    std::wstring line = args[0];
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return 1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    Print(std::to_wstring(code));
    return 0;
}

int ShortName(int, wchar_t **args)
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetShortPathNameW(args[0], path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 1;
    Print(path);
    return 0;
}

int RegValue(int, wchar_t **args)
{
    std::wstring key = args[0];
    HKEY root = nullptr;
    if (key.compare(0, 5, L"HKLM\\") == 0)
        root = HKEY_LOCAL_MACHINE;
    else if (key.compare(0, 5, L"HKCU\\") == 0)
        root = HKEY_CURRENT_USER;
    else if (key.compare(0, 4, L"HKU\\") == 0)
        root = HKEY_USERS;
    else
        return 2;
    DWORD type = 0, size = 0;
    std::wstring subkey = key.substr(key.find(L'\\') + 1);
    if (RegGetValueW(root, subkey.c_str(), args[1], RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr,
                     &size) != ERROR_SUCCESS)
        return 1;
    std::vector<BYTE> data(size + sizeof(wchar_t));
    if (RegGetValueW(root, subkey.c_str(), args[1], RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(),
                     &size) != ERROR_SUCCESS)
        return 1;
    if (type == REG_DWORD) {
        wchar_t text[16];
        swprintf(text, 16, L"0x%lx", *(const DWORD *)data.data());
        Print(text);
    } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
        Print((const wchar_t *)data.data());
    } else {
        return 1;
    }
    return 0;
}

int Parent(int, wchar_t **args)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 1;
    PROCESSENTRY32W entry = {sizeof entry};
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, args[0]) == 0)
            Print(std::to_wstring(entry.th32ProcessID) + L" " +
                  std::to_wstring(entry.th32ParentProcessID));
    }
    CloseHandle(snapshot);
    return 0;
}

int Shell(int, wchar_t **args)
{
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 1};
    CStandInShell shell(CStandInShell::ICONS_IN_PROGMAN, screen);
    if (!shell.Registered())
        return 1;
    Print(L"shell " + std::to_wstring(GetCurrentProcessId()));
    Sleep(wcstoul(args[0], nullptr, 10) * 1000);
    return 0;
}

// Hives need the backup privilege to be saved and the restore privilege to be loaded.
void EnableHivePrivileges()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token))
        return;
    for (const wchar_t *name : {SE_BACKUP_NAME, SE_RESTORE_NAME}) {
        TOKEN_PRIVILEGES privileges = {1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
        if (LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid))
            AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    }
    CloseHandle(token);
}

int SaveHive(int, wchar_t **args)
{
    EnableHivePrivileges();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, args[0], 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 1;
    LONG saved = RegSaveKeyW(key, args[1], nullptr);
    RegCloseKey(key);
    return saved == ERROR_SUCCESS ? 0 : 1;
}

int LoadHive(int, wchar_t **args)
{
    EnableHivePrivileges();
    return RegLoadKeyW(HKEY_USERS, args[1], args[0]) == ERROR_SUCCESS ? 0 : 1;
}

int UnloadHive(int, wchar_t **args)
{
    EnableHivePrivileges();
    return RegUnLoadKeyW(HKEY_USERS, args[0]) == ERROR_SUCCESS ? 0 : 1;
}

struct Command {
    const wchar_t *name;
    int arguments;
    int (*run)(int, wchar_t **);
};

const Command COMMANDS[] = {
    {L"colour", 0, Colour},
    {L"processes", 1, Processes},
    {L"window", 2, Window},
    {L"shortcut", 1, Shortcut},
    {L"resources", 1, Resources},
    {L"checkbox", 1, CheckBox},
    {L"tick", 1, Tick},
    {L"press", 1, Press},
    {L"hold", 2, Hold},
    {L"acl", 1, Acl},
    {L"run", 1, Run},
    {L"shortname", 1, ShortName},
    {L"regvalue", 2, RegValue},
    {L"parent", 1, Parent},
    {L"shell", 1, Shell},
    {L"savehive", 2, SaveHive},
    {L"loadhive", 2, LoadHive},
    {L"unloadhive", 1, UnloadHive},
};

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    for (const Command &command : COMMANDS) {
        if (argc == command.arguments + 2 && wcscmp(argv[1], command.name) == 0)
            return command.run(command.arguments, argv + 2);
    }
    fwprintf(stderr, L"install_probe: unknown command\n");
    return 2;
}
