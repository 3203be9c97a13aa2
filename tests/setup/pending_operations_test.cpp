#include "setup/pending_operations.h"

#include <gtest/gtest.h>

#include "setup/product_files.h"
#include "tests/setup/setup_test_folder.h"

namespace {

const wchar_t TEST_KEY[] = L"Software\\Orvane Setup Tests\\Session Manager";
const wchar_t VALUE[] = L"PendingFileRenameOperations";

// A registry key of the test's own in place of the Session Manager's: a fresh wineserver would
// carry the real value's operations out.
class PendingOperationsTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, TEST_KEY);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TEST_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &m_hKey, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        RegCloseKey(m_hKey);
        RegDeleteTreeW(HKEY_CURRENT_USER, TEST_KEY);
    }
    void Write(const std::vector<CPendingOperation> &operations)
    {
        std::vector<wchar_t> data = FormatPendingOperations(operations);
        ASSERT_EQ(RegSetValueExW(m_hKey, VALUE, 0, REG_MULTI_SZ,
                                 reinterpret_cast<const BYTE *>(data.data()),
                                 static_cast<DWORD>(data.size() * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    // The operations in the value; none when it is gone.
    std::vector<CPendingOperation> Read()
    {
        DWORD size = 0;
        if (RegQueryValueExW(m_hKey, VALUE, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
            return {};
        std::vector<wchar_t> data(size / sizeof(wchar_t));
        RegQueryValueExW(m_hKey, VALUE, nullptr, nullptr, reinterpret_cast<BYTE *>(data.data()),
                         &size);
        return ParsePendingOperations(data);
    }
    HKEY m_hKey = nullptr;
};

std::wstring Nt(const std::wstring &path)
{
    return L"\\??\\" + path;
}

// Which operations are the setup's own: the product's file names directly in the program
// folder (by the folder's identity and the file's long name), and the folder itself.
TEST_F(PendingOperationsTest, OursAreTheProductsFilesInItsFolder)
{
    CSetupTestFolder root(L"Pending Test Folder");
    std::wstring folder = root.Make(L"OrvaneViridel Program");
    std::wstring other = root.Make(L"Other Product");
    root.Make(L"OrvaneViridel Program\\sub");
    std::wstring daemon = root.Write(L"OrvaneViridel Program\\OrvaneVigil.exe");
    std::wstring short_daemon = ShortPath(daemon);
    ASSERT_NE(short_daemon.substr(short_daemon.rfind(L'\\')), L"\\OrvaneVigil.exe");
    CSetupTestFolder root_file_folder(L"OrvaneVigil.exe");  // something in the root to name
    CScopedCurrentFolder current(folder);
    struct Case {
        std::wstring source;
        std::wstring target;
        bool ours;
    } cases[] = {
        {Nt(daemon), L"", true},
        {Nt(folder + L"\\Uninstall OrvaneViridel.exe"), L"", true},
        {Nt(folder), L"", true},
        {Nt(ShortPath(folder) + L"\\OrvaneViridel.exe"), L"", true},
        {Nt(short_daemon), L"", true},
        {Nt(folder + L"\\orvanevigil.EXE.previous"), L"!" + Nt(daemon), true},
        {Nt(folder + L"\\infected.dll"), L"", false},
        {Nt(folder + L"\\infected.dll"), L"!" + Nt(folder + L"\\OrvaneVigil.exe"), true},
        {Nt(L"C:\\OrvaneVigil.exe"), L"", false},
        {Nt(L"C:\\OrvaneViridel.exe"), L"", false},
        {Nt(other + L"\\OrvaneVigil.exe"), L"", false},
        {Nt(folder + L"\\sub\\OrvaneVigil.exe"), L"", false},
        {Nt(other), L"", false},
    };
    for (const Case &test : cases)
        EXPECT_EQ(IsOurPendingOperation({test.source, test.target}, folder), test.ours)
            << test.source.c_str() << " -> " << test.target.c_str();
}

// Only the operations picked go; the others stay in their order, and a value left empty goes.
TEST_F(PendingOperationsTest, CancellingKeepsOthersInOrder)
{
    std::vector<CPendingOperation> operations = {
        {L"\\??\\C:\\a\\ours.exe", L""},
        {L"\\??\\C:\\b\\theirs.dll", L""},
        {L"\\??\\C:\\b\\new.dll", L"!\\??\\C:\\b\\old.dll"},
        {L"\\??\\C:\\a\\ours.exe", L"\\??\\C:\\a\\ours.previous"},
    };
    Write(operations);
    auto ours = [](const CPendingOperation &operation) {
        return operation.source.find(L"ours") != std::wstring::npos;
    };
    EXPECT_TRUE(CancelPendingOperations(m_hKey, ours));
    std::vector<CPendingOperation> expected = {operations[1], operations[2]};
    EXPECT_EQ(Read(), expected);

    Write({operations[0], operations[3]});
    EXPECT_TRUE(CancelPendingOperations(m_hKey, ours));
    EXPECT_EQ(RegQueryValueExW(m_hKey, VALUE, nullptr, nullptr, nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(CancelPendingOperations(m_hKey, ours)) << "no value: nothing to cancel";
}

// Another installer's operation written while ours are being judged stays: the value is read
// again before it is written.
TEST_F(PendingOperationsTest, AnOperationAddedMeanwhileStays)
{
    CPendingOperation ours = {L"\\??\\C:\\a\\ours.exe", L""};
    CPendingOperation theirs = {L"\\??\\C:\\b\\theirs.dll", L""};
    CPendingOperation added = {L"\\??\\C:\\c\\added.dll", L""};
    Write({ours, theirs});
    bool written = false;
    EXPECT_TRUE(CancelPendingOperations(m_hKey, [&](const CPendingOperation &operation) {
        if (!written) {
            written = true;
            Write({ours, theirs, added});
        }
        return operation == ours;
    }));
    std::vector<CPendingOperation> expected = {theirs, added};
    EXPECT_EQ(Read(), expected);
}

// Deletions (an empty target) and renames read back as pairs, whatever the empty strings.
TEST(PendingOperationsFormatTest, DeletionsAndRenamesReadBackAsPairs)
{
    std::vector<CPendingOperation> operations = {{L"\\??\\C:\\x", L""},
                                                 {L"\\??\\C:\\y", L""},
                                                 {L"\\??\\C:\\z", L"\\??\\C:\\w"},
                                                 {L"\\??\\C:\\v", L""}};
    EXPECT_EQ(ParsePendingOperations(FormatPendingOperations(operations)), operations);
    EXPECT_TRUE(ParsePendingOperations({L'\0'}).empty());
}

// Only a folder that the product's files alone keep may be left for the restart: it is
// removed then only if it is empty.
TEST(ProductFilesTest, OnlyAFolderOfTheProductsFilesWouldBeEmptyOnceTheyGo)
{
    CSetupTestFolder root(L"Product Files Folder");
    struct Case {
        const wchar_t *what;
        std::vector<std::wstring> files;
        std::vector<std::wstring> folders;
        bool only_ours;
    } cases[] = {
        {L"empty", {}, {}, true},
        {L"the product's files", {L"OrvaneVigil.exe", L"uninstall orvaneviridel.exe"}, {}, true},
        {L"set aside by an upgrade", {L"OrvaneViridel.exe.previous"}, {}, true},
        {L"a user's file beside them", {L"OrvaneVigil.exe", L"my-notes.txt"}, {}, false},
        {L"a folder inside", {L"OrvaneVigil.exe"}, {L"OrvaneViridel.exe"}, false},
    };
    int index = 0;
    for (const Case &test : cases) {
        std::wstring folder = root.Make(std::to_wstring(index++));
        for (const std::wstring &file : test.files)
            root.Write(folder.substr(root.Path().size() + 1) + L"\\" + file);
        for (const std::wstring &inner : test.folders)
            root.Make(folder.substr(root.Path().size() + 1) + L"\\" + inner);
        EXPECT_EQ(HoldsOnlyProductFiles(folder), test.only_ours) << test.what;
    }
    EXPECT_FALSE(HoldsOnlyProductFiles(root.Path() + L"\\Missing"));
}

}  // namespace
