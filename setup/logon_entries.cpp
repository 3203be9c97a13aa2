#include "setup/logon_entries.h"

#include <windows.h>

#include "setup/folder_identity.h"
#include "viridel/user_profiles.h"

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValue[] = L"OrvaneVigil";
const wchar_t kDaemon[] = L"\\OrvaneVigil.exe";

struct CFolders {
    std::wstring old_daemon;
    std::wstring new_command;
};

// The program an entry runs: its first word, in quotes or not.
std::wstring ProgramOf(const std::wstring &command)
{
    if (!command.empty() && command[0] == L'"') {
        const size_t end = command.find(L'"', 1);
        return end == std::wstring::npos ? std::wstring() : command.substr(1, end - 1);
    }
    return command.substr(0, command.find(L' '));
}

bool NamesTheOldDaemon(const std::wstring &program, const std::wstring &old_daemon)
{
    return CompareStringOrdinal(program.c_str(), -1, old_daemon.c_str(), -1, TRUE) == CSTR_EQUAL ||
           IsSameFile(program, old_daemon);
}

bool PointUser(HKEY, const wchar_t *sid, void *context)
{
    const CFolders *folders = static_cast<const CFolders *>(context);
    // Only a logged-on user's hive is loaded under their SID; the others are mended by the
    // per-user set-up at their next log-on.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_USERS, (std::wstring(sid) + L"\\" + kRunKey).c_str(), 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    wchar_t command[MAX_PATH * 2] = {};
    DWORD type = 0, bytes = sizeof command - sizeof(wchar_t);
    bool pointed = false;
    if (RegQueryValueExW(key, kRunValue, nullptr, &type, reinterpret_cast<BYTE *>(command),
                         &bytes) == ERROR_SUCCESS &&
        type == REG_SZ && NamesTheOldDaemon(ProgramOf(command), folders->old_daemon)) {
        const std::wstring &text = folders->new_command;
        pointed = RegSetValueExW(
                      key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                      static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return pointed;
}

}  // namespace

int PointOtherUsersLogOnEntries(const std::wstring &old_folder, const std::wstring &new_folder)
{
    CFolders folders = {old_folder + kDaemon, L"\"" + new_folder + kDaemon + L"\" -orvaneviridel"};
    return ForEachOtherUser(PointUser, &folders);
}
