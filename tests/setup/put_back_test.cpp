#include "setup/put_back.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "setup/folder_identity.h"
#include "setup/pending_operations.h"
#include "tests/setup/setup_test_folder.h"

// The answers printed as the numbers the setup script sees.
void PrintTo(SetAsideResult result, std::ostream *out)
{
    *out << static_cast<int>(result);
}
void PrintTo(RestoreResult result, std::ostream *out)
{
    *out << static_cast<int>(result);
}

namespace {

// The file's bytes, or "(none)" when it is not there.
std::string Content(const std::wstring &path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "(none)";
    char bytes[64];
    DWORD read = 0;
    ReadFile(file, bytes, sizeof(bytes), &read, nullptr);
    CloseHandle(file);
    return std::string(bytes, read);
}

void WriteContent(const std::wstring &path, const std::string &text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

enum Failing { NONE, HELD, REMOVE, RENAME };

// The system's calls, one of them failing where the row says so.
CPutBackCalls FailingCalls(Failing failing)
{
    CPutBackCalls calls = SystemPutBackCalls();
    if (failing == REMOVE)
        calls.remove = [](const std::wstring &) { return false; };
    if (failing == RENAME)
        calls.rename = [](const std::wstring &, const std::wstring &) { return false; };
    return calls;
}

// Opens path as a program that uses it would: others may only read it, so it can be neither
// deleted nor renamed. No handle when hold is false.
HANDLE HoldFile(bool hold, const std::wstring &path)
{
    return hold ? CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr)
                : INVALID_HANDLE_VALUE;
}

// The set-aside of an upgrade, each step failing in turn through the seam and through a file a
// program holds: every failure is answered and leaves the installed file under its name.
TEST(PutBackTest, SetAsideAnswersEveryFailureAndKeepsTheFile)
{
    enum Holding { NOTHING_HELD, FILE_HELD, OLD_COPY_HELD };
    struct Case {
        const char *what;
        bool file_there;
        bool old_copy_there;
        Failing failing;
        Holding holding;
        SetAsideResult result;
        const char *file_after;
        const char *previous_after;
    } cases[] = {
        {"nothing failing", true, false, NONE, NOTHING_HELD, SetAsideResult::SET_ASIDE, "(none)",
         "new"},
        {"an old copy replaced", true, true, NONE, NOTHING_HELD, SetAsideResult::SET_ASIDE,
         "(none)", "new"},
        {"no file to set aside", false, true, NONE, NOTHING_HELD, SetAsideResult::NOTHING_THERE,
         "(none)", "old"},
        {"the old copy not deleted", true, true, REMOVE, NOTHING_HELD,
         SetAsideResult::OLD_COPY_KEPT, "new", "old"},
        {"the old copy held", true, true, NONE, OLD_COPY_HELD, SetAsideResult::OLD_COPY_KEPT, "new",
         "old"},
        {"the file not renamed", true, false, RENAME, NOTHING_HELD, SetAsideResult::RENAME_FAILED,
         "new", "(none)"},
        {"the file held", true, false, NONE, FILE_HELD, SetAsideResult::RENAME_FAILED, "new",
         "(none)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CSetupTestFolder folder(L"Put Back Test");
        std::wstring file = folder.Path() + L"\\OrvaneViridel.exe";
        std::wstring previous = file + L".previous";
        if (c.file_there)
            WriteContent(file, "new");
        if (c.old_copy_there)
            WriteContent(previous, "old");
        {
            CScopedHandle holder(
                HoldFile(c.holding != NOTHING_HELD, c.holding == FILE_HELD ? file : previous));
            EXPECT_EQ(SetAsideFile(folder.Path(), L"OrvaneViridel.exe", FailingCalls(c.failing)),
                      c.result);
        }
        EXPECT_EQ(Content(file), c.file_after);
        EXPECT_EQ(Content(previous), c.previous_after);
    }
}

// The restore of a file an upgrade cut off had set aside: only a set-aside file without the
// installed one is renamed back, and a rename that fails says so with the files unchanged.
TEST(PutBackTest, RestoreSetAsideRenamesBackOnlyWhatIsMissing)
{
    struct Case {
        const char *what;
        bool file_there;
        bool previous_there;
        Failing failing;
        bool held;
        RestoreResult result;
        const char *file_after;
        const char *previous_after;
    } cases[] = {
        {"set aside, nothing failing", false, true, NONE, false, RestoreResult::RESTORED, "old",
         "(none)"},
        {"nothing set aside", true, false, NONE, false, RestoreResult::NOTHING_SET_ASIDE, "new",
         "(none)"},
        {"neither there", false, false, NONE, false, RestoreResult::NOTHING_SET_ASIDE, "(none)",
         "(none)"},
        {"both there", true, true, NONE, false, RestoreResult::BOTH_THERE, "new", "old"},
        {"the rename fails", false, true, RENAME, false, RestoreResult::RENAME_FAILED, "(none)",
         "old"},
        {"the set-aside file held", false, true, NONE, true, RestoreResult::RENAME_FAILED, "(none)",
         "old"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CSetupTestFolder folder(L"Put Back Test");
        std::wstring file = folder.Path() + L"\\OrvaneViridel.exe";
        std::wstring previous = file + L".previous";
        if (c.file_there)
            WriteContent(file, "new");
        if (c.previous_there)
            WriteContent(previous, "old");
        {
            CScopedHandle holder(HoldFile(c.held, previous));
            EXPECT_EQ(RestoreSetAside(folder.Path(), L"OrvaneViridel.exe", FailingCalls(c.failing)),
                      c.result);
        }
        EXPECT_EQ(Content(file), c.file_after);
        EXPECT_EQ(Content(previous), c.previous_after);
    }
}

// Each step of the put-back failing in turn: the attempt says so and leaves the files as they
// were before that step; once nothing fails, a second attempt finishes it.
TEST(PutBackTest, EveryStepCheckedAndRetriedAfterAFailure)
{
    struct Case {
        const char *what;
        bool set_aside;
        bool previous_there;
        Failing failing;
        bool done;
        const char *file_after;      // the file's bytes after the first attempt
        const char *previous_after;  // the set-aside copy's
        const char *file_retried;    // after a second attempt, when the first failed
    } cases[] = {
        {"set aside, nothing failing", true, true, NONE, true, "old", "(none)", "old"},
        {"set aside, the new file held", true, true, HELD, false, "new", "old", "old"},
        {"set aside, the new file not removed", true, true, REMOVE, false, "new", "old", "old"},
        {"set aside, the old file not renamed", true, true, RENAME, false, "(none)", "old", "old"},
        {"set aside, but the copy is gone", true, false, NONE, false, "new", "(none)", "new"},
        {"written where there was none", false, false, NONE, true, "(none)", "(none)", "(none)"},
        {"written, and held", false, false, HELD, false, "new", "(none)", "(none)"},
        {"written, and not removed", false, false, REMOVE, false, "new", "(none)", "(none)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CSetupTestFolder folder(L"Put Back Test");
        std::wstring file = folder.Path() + L"\\OrvaneViridel.exe";
        std::wstring previous = file + L".previous";
        WriteContent(file, "new");
        if (c.previous_there)
            WriteContent(previous, "old");
        {
            // A program that uses the file: others may only read it.
            CScopedHandle holder(c.failing == HELD
                                     ? CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                   nullptr, OPEN_EXISTING, 0, nullptr)
                                     : INVALID_HANDLE_VALUE);
            EXPECT_EQ(PutBackFile(folder.Path(), L"OrvaneViridel.exe", c.set_aside,
                                  FailingCalls(c.failing)),
                      c.done);
            EXPECT_EQ(Content(file), c.file_after);
            EXPECT_EQ(Content(previous), c.previous_after);
        }
        if (!c.done) {
            EXPECT_EQ(PutBackFile(folder.Path(), L"OrvaneViridel.exe", c.set_aside),
                      c.previous_there || !c.set_aside);
        }
        EXPECT_EQ(Content(file), c.file_retried);
    }
}

// The last resort: the restart puts the old file back over the new one, or deletes a file the
// upgrade wrote; nothing is scheduled when nothing is left to do, or nothing can be.
TEST(PutBackTest, LastResortLeavesThePutBackForTheRestart)
{
    struct Case {
        const char *what;
        bool set_aside;
        bool file_there;
        bool previous_there;
        bool scheduled;
        const wchar_t *source;  // the operation asked of the restart, relative to the folder
        const wchar_t *target;
    } cases[] = {
        {"set aside", true, true, true, true, L"OrvaneViridel.exe.previous", L"OrvaneViridel.exe"},
        {"set aside, but the copy is gone", true, true, false, false, nullptr, nullptr},
        {"written where there was none", false, true, false, true, L"OrvaneViridel.exe", L""},
        {"written, and already gone", false, false, false, true, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CSetupTestFolder folder(L"Put Back Test");
        std::wstring file = folder.Path() + L"\\OrvaneViridel.exe";
        if (c.file_there)
            WriteContent(file, "new");
        if (c.previous_there)
            WriteContent(file + L".previous", "old");
        std::vector<std::pair<std::wstring, std::wstring>> asked;
        CPutBackCalls calls = SystemPutBackCalls();
        calls.schedule = [&asked](const std::wstring &from, const std::wstring &to) {
            asked.emplace_back(from, to);
            return true;
        };
        EXPECT_EQ(SchedulePutBack(folder.Path(), L"OrvaneViridel.exe", c.set_aside, calls),
                  c.scheduled);
        if (c.source == nullptr) {
            EXPECT_TRUE(asked.empty());
            continue;
        }
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, folder.Path() + L"\\" + c.source);
        EXPECT_EQ(asked[0].second, *c.target ? folder.Path() + L"\\" + c.target : L"");
    }
}

// What the system's scheduling call leaves in the restart's list: a rename that replaces the
// file there ("!" before its target).
TEST(PutBackTest, SystemSchedulingWritesAReplacingRename)
{
    const wchar_t *key_path = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
    CSetupTestFolder folder(L"Put Back Test");
    std::wstring file = folder.Path() + L"\\OrvaneViridel.exe";
    WriteContent(file, "new");
    WriteContent(file + L".previous", "old");
    ASSERT_TRUE(SchedulePutBack(folder.Path(), L"OrvaneViridel.exe", true));

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    DWORD size = 0;
    ASSERT_EQ(
        RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size),
        ERROR_SUCCESS);
    std::vector<wchar_t> data(size / sizeof(wchar_t));
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr,
                     reinterpret_cast<BYTE *>(data.data()), &size);
    std::vector<CPendingOperation> operations = ParsePendingOperations(data);
    CPendingOperation expected = {L"\\??\\" + file + L".previous", L"!\\??\\" + file};
    EXPECT_NE(std::find(operations.begin(), operations.end(), expected), operations.end());
    // The restart of this test's prefix must not carry it out.
    RegDeleteValueW(key, L"PendingFileRenameOperations");
    RegCloseKey(key);
}

}  // namespace
