// The lock both programs hold around a write of the settings file: one lock for every
// spelling of one file, a wait that never blocks a write for long, and names in the log-on
// session that anyone may take, which change nothing. That it keeps two writers of two
// processes from losing keys is shown in tests/reliability/settings_contention_test.cpp.
#include "settings/settings_store.h"
#include "settings/settings_write_lock.h"
#include "tests/fixtures/settings_file.h"

#include <gtest/gtest.h>

#include <sddl.h>
#include <windows.h>

#include <thread>

namespace {

using SettingsWriteLock = SettingsFileTest;

TEST_F(SettingsWriteLock, EverySpellingOfOneFileMeetsAtOneLockAndOtherFilesDoNot)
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

    const CSettingsWriteLock settings(m_file);
    const CSettingsWriteLock other(longFolder + L"\\OrvaneViridel.ini");
    ASSERT_TRUE(settings.Held());
    ASSERT_TRUE(other.Held());
    const struct {
        const char *spelling;
        std::wstring path;
        bool free;
    } cases[] = {
        {"in small letters", lower, false},
        {"through \"..\"", m_folder + L"\\..\\Brumelo\\.\\OrvaneViridel.ini", false},
        {"in a folder by its short name", std::wstring(shortFolder) + L"\\OrvaneViridel.ini",
         false},
        {"another file of the folder", m_folder + L"\\Other.ini", true},
        {"the same name in another folder", std::wstring(temp) + L"OrvaneViridel.ini", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CSettingsWriteLock(c.path, 0).Held(), c.free) << c.spelling;

    DeleteFileW(CSettingsWriteLock::LockFileFor(longFolder + L"\\OrvaneViridel.ini").c_str());
    DeleteFileW(CSettingsWriteLock::LockFileFor(std::wstring(temp) + L"OrvaneViridel.ini").c_str());
    RemoveDirectoryW(longFolder.c_str());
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
    EXPECT_TRUE(CSettingsWriteLock(m_file, 0).Held()) << "given back when its writer let go";
}

// Another account's process in the same log-on session takes the lock's name first: it holds
// a mutex of that name, or makes it an event, or a mutex nobody may open. The lock is had at
// once all the same, and the write goes through it.
TEST_F(SettingsWriteLock, NamesOfTheSessionTakenByAnotherProcessChangeNothing)
{
    const std::wstring name = SettingsLockNameInTheSession(m_folder);
    const struct {
        const char *squatter;
        HANDLE (*take)(const std::wstring &name);
    } cases[] = {
        {"holds a mutex of the name",
         [](const std::wstring &n) { return CreateMutexW(nullptr, TRUE, n.c_str()); }},
        {"holds an event of the name",
         [](const std::wstring &n) { return CreateEventW(nullptr, TRUE, FALSE, n.c_str()); }},
        {"gives the name a mutex nobody may open",
         [](const std::wstring &n) {
             PSECURITY_DESCRIPTOR denyAll = nullptr;
             ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P", SDDL_REVISION_1, &denyAll,
                                                                  nullptr);
             SECURITY_ATTRIBUTES attributes = {sizeof attributes, denyAll, FALSE};
             HANDLE mutex = CreateMutexW(&attributes, TRUE, n.c_str());
             LocalFree(denyAll);
             return mutex;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.squatter);
        // A thread of its own keeps the name for the whole row: a mutex is re-entrant for the
        // thread that holds it, and one whose holder ended would be free.
        HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE finish = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE squatted = nullptr;
        std::thread squatter([&] {
            squatted = c.take(name);
            SetEvent(taken);
            WaitForSingleObject(finish, INFINITE);
            if (squatted)
                CloseHandle(squatted);
        });
        WaitForSingleObject(taken, INFINITE);
        EXPECT_TRUE(squatted) << "error " << GetLastError();
        EXPECT_TRUE(CSettingsWriteLock(m_file, 0).Held()) << "the lock was not had at once";
        EXPECT_EQ(WriteSetting(L"run", L"true"), 0);
        EXPECT_EQ(Setting(L"run"), L"true");
        SetEvent(finish);
        squatter.join();
        CloseHandle(taken);
        CloseHandle(finish);
        ASSERT_EQ(WriteSetting(L"run", L"false"), 0);
    }
}

}  // namespace
