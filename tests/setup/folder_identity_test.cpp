#include "setup/folder_identity.h"

#include "setup/command_line.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/setup/setup_test_folder.h"

namespace {

// Every spelling of one folder names it, from wherever the process stands; other folders and
// missing ones do not.
TEST(FolderIdentityTest, SpellingsOfOneFolderNameItAndOthersDoNot)
{
    CSetupTestFolder root(L"Identity Test Folder");
    std::wstring folder = root.Make(L"Program Folder");
    std::wstring other = root.Make(L"Other Folder");
    std::wstring short_folder = ShortPath(folder);
    ASSERT_NE(short_folder, folder) << "no short name to test with";
    CScopedCurrentFolder current(folder);
    struct Case {
        std::wstring spelling;
        bool same;
    } cases[] = {
        {folder, true},
        {short_folder, true},
        {folder + L"\\", true},
        {folder + L".", true},
        {folder + L"\\..\\Program Folder", true},
        {L"c:" + folder.substr(2), true},
        {L"C:", true},  // drive C's current folder, which is this one now
        {other, false},
        {root.Path(), false},
        {L"C:\\", false},
        {folder + L"\\Missing", false},
        {L"", false},
    };
    for (const Case &test : cases)
        EXPECT_EQ(IsSameFile(test.spelling, folder), test.same)
            << "spelling " << test.spelling.c_str();
}

// A folder's parent stops at its volume's root, whatever the current folder: "C:" would be
// the current folder of drive C.
TEST(FolderIdentityTest, ParentStopsAtTheVolumeRoot)
{
    CSetupTestFolder root(L"Parent Test Folder");
    CScopedCurrentFolder current(root.Make(L"Current"));
    struct Case {
        const wchar_t *path;
        const wchar_t *parent;
    } cases[] = {
        {L"C:\\x", L"C:\\"},
        {L"C:\\a\\b", L"C:\\a"},
        {L"C:\\a\\b\\c", L"C:\\a\\b"},
        {L"C:\\", L""},
    };
    for (const Case &test : cases)
        EXPECT_EQ(ParentFolder(test.path), test.parent) << "path " << test.path;
    EXPECT_EQ(FullPath(L"C:\\a\\b\\"), L"C:\\a\\b");
    EXPECT_EQ(FullPath(L"C:\\"), L"C:\\");
}

// Started in one folder, a folder elsewhere on the drive does not lie inside it: the walk up
// from it passes the drive's root, never its current folder.
TEST(FolderIdentityTest, AFolderElsewhereOnTheDriveIsNotInsideTheCurrentOne)
{
    CSetupTestFolder root(L"Inside Test Folder");
    std::wstring current_folder = root.Make(L"Program Files Here");
    std::wstring inside = root.Make(L"Program Files Here\\Brumelo");
    CSetupTestFolder elsewhere(L"Unzipped Elsewhere");
    CScopedCurrentFolder current(current_folder);
    EXPECT_TRUE(IsInOrBelow(inside, current_folder));
    EXPECT_TRUE(IsInOrBelow(current_folder, current_folder));
    EXPECT_FALSE(IsInOrBelow(elsewhere.Path(), current_folder));
    EXPECT_FALSE(IsInOrBelow(L"C:\\", current_folder));
}

// The existing part of a path in its long form, and what is still to be made; a drive that
// is not there, or a file on the way, makes the path unusable.
TEST(FolderIdentityTest, ExistingPartOfAPathAndWhatIsLeftToMake)
{
    CSetupTestFolder root(L"Existing Part Folder");
    std::wstring folder = root.Make(L"Long Folder Name");
    root.Write(L"a file");
    std::wstring missing_drive;
    DWORD drives = GetLogicalDrives();
    for (wchar_t letter = L'Q'; letter <= L'Y' && missing_drive.empty(); ++letter)
        if ((drives & (1u << (letter - L'A'))) == 0)
            missing_drive = std::wstring(1, letter) + L":\\Apps";
    ASSERT_FALSE(missing_drive.empty());
    CScopedCurrentFolder current(folder);
    struct Case {
        std::wstring path;
        bool usable;
        std::wstring existing;
        std::wstring rest;
    } cases[] = {
        {folder, true, folder, L""},
        {ShortPath(folder) + L"\\New\\Deeper", true, folder, L"\\New\\Deeper"},
        {L"C:\\Orvane Not There Yet", true, L"C:\\", L"Orvane Not There Yet"},
        {L"C:\\Orvane Not There\\Nor Here", true, L"C:\\", L"Orvane Not There\\Nor Here"},
        {missing_drive, false, L"", L""},
        {root.Path() + L"\\a file\\Program", false, L"", L""},
    };
    for (const Case &test : cases) {
        std::wstring existing, rest;
        EXPECT_EQ(SplitExistingFolder(FullPath(test.path), existing, rest), test.usable)
            << "path " << test.path.c_str();
        EXPECT_EQ(existing, test.existing) << "path " << test.path.c_str();
        EXPECT_EQ(rest, test.rest) << "path " << test.path.c_str();
    }
}

// A file's identity is its 128-bit id where the file system gives one; the 64-bit index
// only stands in where that fails. Wine gives both from the same inode, so the file system's
// answers come from a table: two files whose 64-bit indexes agree, as they may on ReFS.
struct CFakeFileIds {
    bool has_file_id;
    BYTE id[16];
    ULONGLONG index;
};
bool QueryFakeFileId(HANDLE file, ULONGLONG &volume, BYTE id[16])
{
    const auto *fake = static_cast<const CFakeFileIds *>(file);
    volume = 7;
    memcpy(id, fake->id, 16);
    return fake->has_file_id;
}
bool QueryFakeFileIndex(HANDLE file, ULONGLONG &volume, ULONGLONG &index)
{
    volume = 7;
    index = static_cast<const CFakeFileIds *>(file)->index;
    return true;
}

TEST(FolderIdentityTest, TheFileIdDecidesAndTheIndexOnlyWhereItFails)
{
    const CFileIdQueries fake = {QueryFakeFileId, QueryFakeFileIndex};
    struct Case {
        const wchar_t *what;
        CFakeFileIds first, second;
        bool same;
    } cases[] = {
        {L"128-bit ids differ, 64-bit indexes agree",
         {true, {1, 0, 0, 0, 0, 0, 0, 0, 9}, 5},
         {true, {1, 0, 0, 0, 0, 0, 0, 0, 8}, 5},
         false},
        {L"128-bit ids agree", {true, {1, 2}, 5}, {true, {1, 2}, 6}, true},
        {L"no 128-bit ids, indexes differ", {false, {}, 5}, {false, {}, 6}, false},
        {L"no 128-bit ids, indexes agree", {false, {}, 5}, {false, {}, 5}, true},
    };
    for (Case &test : cases) {
        CFileIdentity first, second;
        ASSERT_TRUE(ReadFileIdentity(&test.first, first, fake));
        ASSERT_TRUE(ReadFileIdentity(&test.second, second, fake));
        EXPECT_EQ(first == second, test.same) << test.what;
    }
}

// The folder given with /D= is the rest of the line, blanks inside included, even after the
// setup program has ended its copy of the line before it.
TEST(GivenFolderTest, TheRestOfTheLineAfterTheLastD)
{
    struct Case {
        std::wstring line;
        const wchar_t *folder;
    } cases[] = {
        {L"\"setup.exe\" /S /D=C:\\My Apps\\Orvane", L"C:\\My Apps\\Orvane"},
        {std::wstring(L"setup.exe /S") + L'\0' + L"/D=Q:\\Apps  ", L"Q:\\Apps"},
        {std::wstring(L"setup.exe /S ") + L'\0' + L"D=Q:\\Apps", L""},
        {std::wstring(L"setup.exe /S") + L'\0' + L" /D=Q:\\Apps", L"Q:\\Apps"},
        {L"setup.exe /S /D=C:\\a /D=C:\\b", L"C:\\b"},
        {L"setup.exe /S", L""},
        {L"setup.exe /S /d=C:\\lower", L""},
    };
    for (const Case &test : cases)
        EXPECT_EQ(FolderGivenIn(test.line), test.folder);
}

}  // namespace
