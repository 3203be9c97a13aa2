// What an uninstall gives back to the machine's other users, against the real registry: made-up
// profiles in the system's profile list, each with a hive file written by RegSaveKeyW (Wine
// writes and reads its own format through these calls), one loaded as a logged-on user's is.
#include "viridel/other_users.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

const wchar_t kProfileList[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kColorsKey[] = L"Control Panel\\Colors";
const wchar_t kSetUpMark[] =
    L"Software\\Microsoft\\Active Setup\\Installed Components\\Brumelo.OrvaneViridel";
const wchar_t kScratch[] = L"Software\\OrvaneTest\\Hive";
const wchar_t kStartupList[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
const wchar_t kAutoRun[] = L"\"C:\\Tools\\OrvaneVigil.exe\" -orvaneviridel";

// Saving a hive needs the backup privilege and loading one the restore privilege, and even an
// elevated token holds them disabled. Nothing is reported here: a privilege the account lacks
// shows later, when RegSaveKeyW or RegLoadKeyW fails its assertion.
void EnablePrivilege(const wchar_t *name)
{
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token);
    TOKEN_PRIVILEGES privileges = {1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
    LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid);
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
}

// Creates the missing parent keys too. A failed ASSERT leaves only this helper, so the caller
// carries on with the test marked as failed.
void SetText(HKEY root, const std::wstring &subKey, const wchar_t *name, const wchar_t *text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and counts the closing null: "1 2 3" is stored as 12 bytes.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text),
                   static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// A value's text, "(none)" when the key or the value is missing.
std::wstring Text(HKEY root, const std::wstring &subKey, const wchar_t *name)
{
    wchar_t text[256] = {};
    DWORD bytes = sizeof text - sizeof(wchar_t);
    // Only a REG_SZ value is accepted, so a value of another type, or one too long for the buffer,
    // also reads as "(none)".
    if (RegGetValueW(root, subKey.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &bytes) !=
        ERROR_SUCCESS)
        return L"(none)";
    return text;
}

// The start-up list's mark of the entry, disabled as Task Manager leaves it.
void SetStartupMark(HKEY root, const std::wstring &subKey)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const BYTE disabled[12] = {3};
    RegSetValueExW(key, L"OrvaneVigil", 0, REG_BINARY, disabled, sizeof disabled);
    RegCloseKey(key);
}

bool StartupMarkExists(HKEY root, const std::wstring &subKey)
{
    return RegGetValueW(root, subKey.c_str(), L"OrvaneVigil", RRF_RT_ANY, nullptr, nullptr,
                        nullptr) == ERROR_SUCCESS;
}

bool KeyExists(HKEY root, const std::wstring &subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// What a user's hive holds of ours.
struct UserValues {
    std::wstring autoRun, colour;
    bool mark;
    bool startupMark;  // the start-up list's mark of the entry
};

UserValues Read(HKEY hive, const std::wstring &prefix)
{
    return {Text(hive, prefix + kRunKey, L"OrvaneVigil"),
            Text(hive, prefix + kColorsKey, L"Window"), KeyExists(hive, prefix + kSetUpMark),
            StartupMarkExists(hive, prefix + kStartupList)};
}

// A hive file with the reminder's log-on entry and its start-up list mark, the given window
// colour and the set-up mark,
// and the High Contrast flags when given.
void WriteHiveFile(const std::wstring &file, const wchar_t *colour,
                   const wchar_t *highContrastFlags = nullptr)
{
    const std::wstring scratch = kScratch;
    if (highContrastFlags)
        SetText(HKEY_CURRENT_USER, scratch + L"\\Control Panel\\Accessibility\\HighContrast",
                L"Flags", highContrastFlags);
    SetText(HKEY_CURRENT_USER, scratch + L"\\" + kRunKey, L"OrvaneVigil", kAutoRun);
    SetText(HKEY_CURRENT_USER, scratch + L"\\" + kColorsKey, L"Window", colour);
    SetText(HKEY_CURRENT_USER, scratch + L"\\" + kSetUpMark, L"Version", L"2026,1225,2200,0");
    SetStartupMark(HKEY_CURRENT_USER, scratch + L"\\" + kStartupList);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kScratch, 0, KEY_READ, &key), ERROR_SUCCESS);
    DeleteFileW(file.c_str());
    ASSERT_EQ(RegSaveKeyW(key, file.c_str(), nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\OrvaneTest");
}

// The file must not be loaded elsewhere at this point. If loading fails, the returned texts match
// no expected value, so the comparisons fail too.
UserValues ReadHiveFile(const std::wstring &file)
{
    if (RegLoadKeyW(HKEY_USERS, L"OrvaneTest-Read", file.c_str()) != ERROR_SUCCESS)
        return {L"(not loaded)", L"(not loaded)", false};
    UserValues values = Read(HKEY_USERS, L"OrvaneTest-Read\\");
    RegUnLoadKeyW(HKEY_USERS, L"OrvaneTest-Read");
    return values;
}

// Windows' answer at the unload: the edits are in the file. Wine drops them, so the hive is
// saved into its file first.
long UnloadKeepingTheEditsAsWindowsDoes(const wchar_t *name, const wchar_t *file)
{
    // The loaded hive keeps its own file in use, so the copy goes to a second file that replaces
    // the first after the unload.
    const std::wstring saved = std::wstring(file) + L".saved";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_USERS, name, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DeleteFileW(saved.c_str());
        RegSaveKeyW(key, saved.c_str(), nullptr);
        RegCloseKey(key);
    }
    // Comes after RegCloseKey, because a hive with an open key cannot be unloaded. This result,
    // not the file move's, is what the caller gets.
    const long unloaded = RegUnLoadKeyW(HKEY_USERS, name);
    MoveFileExW(saved.c_str(), file, MOVEFILE_REPLACE_EXISTING);
    return unloaded;
}

struct Profile {
    const wchar_t *sid;
    const wchar_t *colour;  // of the hive written; none: the profile has no hive file
    bool loaded;            // as a user logged on elsewhere has it
    UserValues after;
    const wchar_t *highContrastFlags;  // the user's recorded High Contrast flags, or none
};

class OtherUsers : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnablePrivilege(SE_BACKUP_NAME);
        EnablePrivilege(SE_RESTORE_NAME);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_root = std::wstring(temp) + L"OrvaneProfiles";
        CreateDirectoryW(m_root.c_str(), nullptr);
        g_pfnUnloadUserHive = UnloadKeepingTheEditsAsWindowsDoes;
    }
    void TearDown() override
    {
        for (const std::wstring &sid : m_sids) {
            // Unloading comes first because a loaded hive's file cannot be deleted, and the file
            // goes before its folder because RemoveDirectoryW takes only empty ones. For a hive
            // that is not loaded the call simply fails.
            RegUnLoadKeyW(HKEY_USERS, sid.c_str());
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(kProfileList) + L"\\" + sid).c_str());
            const std::wstring folder = m_root + L"\\" + sid;
            DeleteFileW((folder + L"\\NTUSER.DAT").c_str());
            RemoveDirectoryW(folder.c_str());
        }
        RemoveDirectoryW(m_root.c_str());
    }
    // The profile's folder, listed as Windows lists it (an expandable path).
    std::wstring AddProfile(const Profile &profile)
    {
        // Noted before anything is created, so TearDown cleans up even if the test stops halfway.
        m_sids.push_back(profile.sid);
        const std::wstring folder = m_root + L"\\" + profile.sid;
        CreateDirectoryW(folder.c_str(), nullptr);
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                        (std::wstring(kProfileList) + L"\\" + profile.sid).c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
        // Names the folder created above as long as TEMP is the directory that GetTempPathW
        // returned.
        const std::wstring listed = L"%TEMP%\\OrvaneProfiles\\" + std::wstring(profile.sid);
        RegSetValueExW(key, L"ProfileImagePath", 0, REG_EXPAND_SZ,
                       reinterpret_cast<const BYTE *>(listed.c_str()),
                       static_cast<DWORD>((listed.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        // Only the path is returned; a test that wants a hive there writes it itself.
        return folder + L"\\NTUSER.DAT";
    }
    std::wstring m_root;
    std::vector<std::wstring> m_sids;
};

TEST_F(OtherUsers, EveryOtherProfileLosesTheEntryAndTheGreenWithWindowsKeepingTheEditsAtUnload)
{
    const Profile profiles[] = {
        {L"S-1-5-21-1111-2222-3333-1001",
         L"204 232 207",
         false,
         {L"(none)", L"255 255 255", false}},
        {L"S-1-5-21-1111-2222-3333-1002", L"10 20 30", false, {L"(none)", L"10 20 30", false}},
        {L"S-1-5-21-1111-2222-3333-1003", L"204 232 207", true, {L"(none)", L"255 255 255", false}},
        {L"S-1-5-21-1111-2222-3333-1004", nullptr, false, {}},
        // High Contrast on in that user's record (bit 1) decides their colours; off, it does not.
        {L"S-1-5-21-1111-2222-3333-1006",
         L"204 232 207",
         false,
         {L"(none)", L"204 232 207", false},
         L"127"},
        {L"S-1-5-21-1111-2222-3333-1007",
         L"204 232 207",
         true,
         {L"(none)", L"255 255 255", false},
         L"126"},
    };
    for (const Profile &p : profiles) {
        const std::wstring file = AddProfile(p);
        if (p.colour)
            WriteHiveFile(file, p.colour, p.highContrastFlags);
        if (p.loaded) {
            ASSERT_EQ(RegLoadKeyW(HKEY_USERS, p.sid, file.c_str()), ERROR_SUCCESS);
        }
    }
    // The uninstalling user is the uninstaller's to look after.
    SetText(HKEY_CURRENT_USER, kRunKey, L"OrvaneVigil", kAutoRun);
    SetStartupMark(HKEY_CURRENT_USER, kStartupList);
    const std::wstring ownColour = Text(HKEY_CURRENT_USER, kColorsKey, L"Window");

    EXPECT_EQ(GiveBackOtherUsersForUninstall(), 5);

    for (const Profile &p : profiles) {
        if (!p.colour)
            continue;
        SCOPED_TRACE(testing::Message() << p.sid);
        const UserValues after = p.loaded ? Read(HKEY_USERS, std::wstring(p.sid) + L"\\")
                                          : ReadHiveFile(m_root + L"\\" + p.sid + L"\\NTUSER.DAT");
        EXPECT_EQ(after.autoRun, p.after.autoRun);
        EXPECT_EQ(after.colour, p.after.colour);
        EXPECT_EQ(after.mark, p.after.mark);
        EXPECT_FALSE(after.startupMark) << "the start-up list's mark goes with the entry";
    }
    EXPECT_FALSE(KeyExists(HKEY_USERS, L"OrvaneViridel-Uninstall")) << "a hive left loaded";
    EXPECT_EQ(Text(HKEY_CURRENT_USER, kRunKey, L"OrvaneVigil"), kAutoRun);
    EXPECT_TRUE(StartupMarkExists(HKEY_CURRENT_USER, kStartupList));
    RegDeleteTreeW(HKEY_CURRENT_USER, kStartupList);
    EXPECT_EQ(Text(HKEY_CURRENT_USER, kColorsKey, L"Window"), ownColour);
    HKEY run = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
        RegDeleteValueW(run, L"OrvaneVigil");
        RegCloseKey(run);
    }
}

TEST_F(OtherUsers, AHiveThatAnUninstallWhichDiedLeftLoadedIsUnloadedAndEveryUserStillMended)
{
    const Profile green = {
        L"S-1-5-21-1111-2222-3333-1005", L"204 232 207", false, {L"(none)", L"255 255 255", false}};
    const std::wstring file = AddProfile(green);
    WriteHiveFile(file, green.colour);
    // What a run that was killed after loading another user's hive leaves behind.
    const std::wstring leftOver = m_root + L"\\left-over.dat";
    WriteHiveFile(leftOver, L"1 2 3");
    ASSERT_EQ(RegLoadKeyW(HKEY_USERS, L"OrvaneViridel-Uninstall", leftOver.c_str()), ERROR_SUCCESS);

    EXPECT_EQ(GiveBackOtherUsersForUninstall(), 1);

    const UserValues after = ReadHiveFile(file);
    EXPECT_EQ(after.autoRun, green.after.autoRun);
    EXPECT_EQ(after.colour, green.after.colour);
    EXPECT_FALSE(KeyExists(HKEY_USERS, L"OrvaneViridel-Uninstall")) << "a hive left loaded";
    RegUnLoadKeyW(HKEY_USERS, L"OrvaneViridel-Uninstall");
    DeleteFileW(leftOver.c_str());
}

}  // namespace
