// The other logged-on users' log-on entries of the reminder after a move, against the real
// registry: made-up profiles in the system's profile list, each hive written by RegSaveKeyW
// and loaded under HKEY_USERS\<SID> as a logged-on user's is; a listed user whose hive is not
// loaded stands for one who is not logged on.
#include "setup/logon_entries.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/setup/setup_test_folder.h"

namespace {

const wchar_t kProfileList[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kScratch[] = L"Software\\OrvaneSetupTest\\Hive";

void EnablePrivilege(const wchar_t *name)
{
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token);
    TOKEN_PRIVILEGES privileges = {1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
    LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid);
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
}

void SetEntry(HKEY root, const std::wstring &sub_key, DWORD type, const std::wstring &text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, sub_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"OrvaneVigil", 0, type, reinterpret_cast<const BYTE *>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// The entry's text whatever its type, "(none)" when it is missing.
std::wstring Entry(HKEY root, const std::wstring &sub_key)
{
    wchar_t text[512] = {};
    DWORD bytes = sizeof text - sizeof(wchar_t);
    if (RegGetValueW(root, sub_key.c_str(), L"OrvaneVigil",
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, text,
                     &bytes) != ERROR_SUCCESS)
        return L"(none)";
    return text;
}

class LogOnEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnablePrivilege(SE_BACKUP_NAME);
        EnablePrivilege(SE_RESTORE_NAME);
    }
    void TearDown() override
    {
        for (const std::wstring &sid : m_sids) {
            RegUnLoadKeyW(HKEY_USERS, sid.c_str());
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(kProfileList) + L"\\" + sid).c_str());
        }
    }
    // A listed user whose hive holds the entry (of `type`, none when text is empty), loaded
    // under their SID when logged on.
    void AddUser(const wchar_t *sid, bool logged_on, DWORD type, const std::wstring &text)
    {
        m_sids.push_back(sid);
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kProfileList) + L"\\" + sid).c_str(), 0,
                        nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        RegCloseKey(key);
        if (!logged_on)
            return;
        RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kScratch) + L"\\" + kRunKey).c_str(), 0,
                        nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        RegCloseKey(key);
        if (!text.empty())
            SetEntry(HKEY_CURRENT_USER, std::wstring(kScratch) + L"\\" + kRunKey, type, text);
        const std::wstring file = m_folder.Path() + L"\\" + sid + L".dat";
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kScratch, 0, KEY_READ, &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSaveKeyW(key, file.c_str(), nullptr), ERROR_SUCCESS);
        RegCloseKey(key);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\OrvaneSetupTest");
        ASSERT_EQ(RegLoadKeyW(HKEY_USERS, sid, file.c_str()), ERROR_SUCCESS);
    }
    CSetupTestFolder m_folder{L"Log-on Entries Test"};
    std::vector<std::wstring> m_sids;
};

TEST_F(LogOnEntries, ALoggedOnUsersPlainEntryOfTheOldFolderNamesTheNewOne)
{
    const std::wstring old_folder = m_folder.Make(L"Old Place");
    const std::wstring new_folder = m_folder.Make(L"New Place");
    const std::wstring moved = L"\"" + new_folder + L"\\OrvaneVigil.exe\" -orvaneviridel";
    const std::wstring of_old = L"\"" + old_folder + L"\\OrvaneVigil.exe\" -orvaneviridel";
    const std::wstring of_elsewhere = L"\"C:\\Tools\\OrvaneVigil.exe\" -orvaneviridel";
    std::wstring upper_case = of_old;
    CharUpperW(&upper_case[0]);
    struct Case {
        const wchar_t *sid;
        bool logged_on;
        DWORD type;
        std::wstring before, after;
    } cases[] = {
        {L"S-1-5-21-4444-5555-6666-2001", true, REG_SZ, of_old, moved},
        {L"S-1-5-21-4444-5555-6666-2002", true, REG_SZ, upper_case, moved},
        {L"S-1-5-21-4444-5555-6666-2003", true, REG_SZ, of_elsewhere, of_elsewhere},
        // Not plain text: not the reminder's entry.
        {L"S-1-5-21-4444-5555-6666-2004", true, REG_EXPAND_SZ, of_old, of_old},
        {L"S-1-5-21-4444-5555-6666-2005", true, REG_SZ, L"", L"(none)"},
        // Not logged on: the per-user set-up mends it at their next log-on.
        {L"S-1-5-21-4444-5555-6666-2006", false, REG_SZ, L"", L"(not loaded)"},
    };
    for (const Case &c : cases)
        AddUser(c.sid, c.logged_on, c.type, c.before);
    // The setup program's own user is the script's to look after.
    const std::wstring own_before = Entry(HKEY_CURRENT_USER, kRunKey);
    SetEntry(HKEY_CURRENT_USER, kRunKey, REG_SZ, of_old);

    EXPECT_EQ(PointOtherUsersLogOnEntries(old_folder, new_folder), 2);

    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sid);
        if (c.logged_on) {
            EXPECT_EQ(Entry(HKEY_USERS, std::wstring(c.sid) + L"\\" + kRunKey), c.after);
        }
    }
    EXPECT_EQ(Entry(HKEY_CURRENT_USER, kRunKey), of_old);
    if (own_before == L"(none)") {
        HKEY run = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
            RegDeleteValueW(run, L"OrvaneVigil");
            RegCloseKey(run);
        }
    } else {
        SetEntry(HKEY_CURRENT_USER, kRunKey, REG_SZ, own_before);
    }
}

}  // namespace
