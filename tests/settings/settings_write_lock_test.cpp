// The lock both programs hold around a write of the settings file: one name for every spelling
// of one file, a descriptor that lets the other program in, and a wait that never blocks a
// write for long. That it keeps two writers from losing keys is shown with two real processes
// in tests/reliability/settings_contention_test.cpp.
#include "settings/settings_store.h"
#include "settings/settings_write_lock.h"
#include "tests/fixtures/settings_file.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <thread>
#include <vector>

namespace {

using SettingsWriteLock = SettingsFileTest;

// The result of taking `mutex` without waiting, from a thread of its own (a mutex is
// re-entrant for the thread that holds it, so the test's own thread would always succeed).
DWORD TakeFromAnotherThread(HANDLE mutex)
{
    DWORD result = WAIT_FAILED;
    std::thread([&] {
        result = WaitForSingleObject(mutex, 0);
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
            ReleaseMutex(mutex);
    }).join();
    return result;
}

TEST_F(SettingsWriteLock, EverySpellingOfOneFileMeetsAtOneNameAndOtherFilesDoNot)
{
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring longFolder = std::wstring(temp) + L"Orvane settings of a long name";
    ASSERT_TRUE(CreateDirectoryW(longFolder.c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    wchar_t shortFolder[MAX_PATH] = {};
    GetShortPathNameW(longFolder.c_str(), shortFolder, MAX_PATH);
    ASSERT_STRNE(shortFolder, longFolder.c_str()) << "the platform gave the folder no short name";
    std::wstring lower = m_file;
    CharLowerBuffW(&lower[0], static_cast<DWORD>(lower.size()));
    const std::wstring name = CSettingsWriteLock::NameFor(m_file);
    const std::wstring other = CSettingsWriteLock::NameFor(longFolder + L"\\OrvaneViridel.ini");

    const struct {
        const char *spelling;
        std::wstring path;
        std::wstring expected;
    } cases[] = {
        {"in small letters", lower, name},
        {"through \"..\"", m_folder + L"\\..\\Brumelo\\.\\OrvaneViridel.ini", name},
        {"in a folder by its short name", std::wstring(shortFolder) + L"\\OrvaneViridel.ini",
         other},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CSettingsWriteLock::NameFor(c.path), c.expected) << c.spelling;

    EXPECT_NE(other, name) << "another folder";
    EXPECT_NE(CSettingsWriteLock::NameFor(m_folder + L"\\Other.ini"), name) << "another file";
    EXPECT_EQ(name.compare(0, 6, L"Local\\"), 0) << "not in the session's name space";
    EXPECT_EQ(name.find(L'\\', 6), std::wstring::npos);
    EXPECT_LE(name.size(), 64u);
    RemoveDirectoryW(longFolder.c_str());
}

// What the elevated eye-care program leaves for the daemon, and the daemon for it: the user
// may wait on the lock and release it, nothing more, and nothing below medium integrity may
// touch it.
TEST_F(SettingsWriteLock, TheMutexLetsTheSignedInUserTakeItAndNoMore)
{
    const CSettingsWriteLock lock(m_file);
    ASSERT_TRUE(lock.Held());
    const std::wstring name = CSettingsWriteLock::NameFor(m_file);
    HANDLE reader = OpenMutexW(READ_CONTROL, FALSE, name.c_str());
    ASSERT_TRUE(reader) << "the owner reads the descriptor; error " << GetLastError();
    PACL dacl = nullptr, sacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(reader, SE_KERNEL_OBJECT,
                              DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, &sacl, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(reader);

    wchar_t *text = nullptr;
    ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(
        descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION, &text,
        nullptr));
    const std::wstring sddl = text;
    LocalFree(text);
    LocalFree(descriptor);

    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    std::vector<BYTE> user(256);
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user.data(), 256, &size));
    CloseHandle(token);
    wchar_t *sid = nullptr;
    ASSERT_TRUE(
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(user.data())->User.Sid, &sid));
    // Wine keeps no integrity labels (the medium label the lock asks for is not stored) and
    // does not check this list when the mutex is opened; Windows does both.
    const std::wstring expected = L"D:P(A;;0x100001;;;" + std::wstring(sid) + L")";
    LocalFree(sid);
    EXPECT_EQ(sddl.substr(0, sddl.find(L"S:")), expected);

    HANDLE taker = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
    EXPECT_TRUE(taker) << "error " << GetLastError();
    if (taker)
        CloseHandle(taker);
}

TEST_F(SettingsWriteLock, AWriteWaitsForAHeldLockOnlySoLongAndThenWritesAnyway)
{
    // Another writer takes the lock and hangs while holding it.
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE finish = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread hung([&] {
        const CSettingsWriteLock lock(m_file);
        SetEvent(held);
        WaitForSingleObject(finish, INFINITE);
    });
    ASSERT_EQ(WaitForSingleObject(held, 10000), WAIT_OBJECT_0);

    const DWORD start = GetTickCount();
    const int written = WriteSetting(L"run", L"true");
    const DWORD waited = GetTickCount() - start;
    const std::wstring value = Setting(L"run");
    SetEvent(finish);
    hung.join();
    CloseHandle(held);
    CloseHandle(finish);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(value, L"true") << "written while the other writer still held the lock";
    // The clock ticks in steps of up to 16 ms.
    EXPECT_GE(waited + 20, SETTINGS_WRITE_LOCK_WAIT_MS) << "the write did not wait for the lock";
}

TEST_F(SettingsWriteLock, ALockLeftByAWriterThatEndedIsTakenAndGivenBack)
{
    const std::wstring name = CSettingsWriteLock::NameFor(m_file);
    HANDLE kept = nullptr;
    std::thread([&] {
        // Ends while holding it, as a writer killed in the middle of a write.
        kept = CreateMutexW(nullptr, TRUE, name.c_str());
    }).join();
    ASSERT_TRUE(kept);

    EXPECT_EQ(WriteSetting(L"run", L"true"), 0);
    EXPECT_EQ(Setting(L"run"), L"true");
    EXPECT_EQ(TakeFromAnotherThread(kept), WAIT_OBJECT_0)
        << "the writer kept the lock it found abandoned";
    CloseHandle(kept);
}

}  // namespace
