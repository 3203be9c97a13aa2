#include "setup/folder_safety.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include <set>

#include "setup/folder_identity.h"
#include "tests/setup/setup_test_folder.h"

namespace {

std::vector<BYTE> Descriptor(const wchar_t *sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return {};
    const BYTE *bytes = static_cast<const BYTE *>(descriptor);
    std::vector<BYTE> copy(bytes, bytes + GetSecurityDescriptorLength(descriptor));
    LocalFree(descriptor);
    return copy;
}

#define TRUSTED_INSTALLER L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
// A stock volume root: authenticated users may add folders, and get modify rights only on
// what they make (inherit-only entries).
#define STOCK_ROOT                                                                                 \
    L"O:" TRUSTED_INSTALLER L"D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)"         \
    L"(A;OICIIO;SDGXGWGR;;;AU)(A;;0x4;;;AU)"

// Who may replace the folder, by its owner and the allow entries that apply to it.
TEST(FolderSafetyTest, OnlyAdministratorsMayReplaceByOwnerAndAllowEntries)
{
    struct Case {
        const wchar_t *what;
        const wchar_t *sddl;
        bool safe;
    } cases[] = {
        {L"a stock volume root", STOCK_ROOT, true},
        {L"the program folder's own rights",
         L"O:BAD:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)", true},
        {L"owned by the system", L"O:SYD:(A;;FA;;;SY)(A;;0x1200af;;;WD)", true},
        {L"a folder a user made at the root, inheriting modify rights for users",
         L"O:S-1-5-21-1-2-3-1001D:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)"
         L"(A;OICIID;0x1301bf;;;AU)(A;OICIIOID;GA;;;CO)",
         false},
        {L"owned by a user, rights fine", L"O:S-1-5-21-1-2-3-1001D:PAI(A;OICI;FA;;;BA)", false},
        {L"users may delete it", L"O:BAD:(A;;FA;;;BA)(A;;0x10000;;;BU)", false},
        {L"users may delete what it holds", L"O:BAD:(A;;FA;;;BA)(A;;0x40;;;BU)", false},
        {L"users may change its rights", L"O:BAD:(A;;FA;;;BA)(A;;0x40000;;;BU)", false},
        {L"users may take it over", L"O:BAD:(A;;FA;;;BA)(A;;0x80000;;;BU)", false},
        {L"users hold every right, as a generic one", L"O:BAD:(A;;GA;;;BU)", false},
        {L"users hold every right only on what is made inside",
         L"O:BAD:(A;;FA;;;BA)(A;OICIIO;GA;;;BU)", true},
        {L"a deny entry is no grant", L"O:BAD:(D;;FA;;;WD)(A;;FA;;;BA)", true},
        {L"an empty access list", L"O:BAD:", true},
    };
    for (const Case &test : cases) {
        std::vector<BYTE> descriptor = Descriptor(test.sddl);
        ASSERT_FALSE(descriptor.empty()) << test.what;
        EXPECT_EQ(OnlyAdministratorsMayReplace(descriptor.data()), test.safe) << test.what;
    }
    EXPECT_FALSE(OnlyAdministratorsMayReplace(nullptr));

    // No access list at all lets everyone do everything. (Wine reads the text form of that,
    // "D:NO_ACCESS_CONTROL", as an empty list, so it is built by hand.)
    SECURITY_DESCRIPTOR no_list;
    ASSERT_TRUE(InitializeSecurityDescriptor(&no_list, SECURITY_DESCRIPTOR_REVISION));
    std::vector<BYTE> administrators = Descriptor(L"O:BA");
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    ASSERT_TRUE(GetSecurityDescriptorOwner(administrators.data(), &owner, &defaulted));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&no_list, owner, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&no_list, TRUE, nullptr, FALSE));
    EXPECT_FALSE(OnlyAdministratorsMayReplace(&no_list));
}

// The security read's answers for the tests: a stock root for every folder but the ones
// named unsafe, and the folders asked about, in order.
struct CSecurityAnswers {
    std::vector<std::wstring> unsafe;
    std::vector<std::wstring> asked;
    bool fail = false;
};
CSecurityAnswers *g_pAnswers = nullptr;

bool AnswerFromTable(HANDLE folder, const std::wstring &path, std::vector<BYTE> &descriptor)
{
    g_pAnswers->asked.push_back(path);
    if (g_pAnswers->fail)
        return false;
    bool unsafe = false;
    for (const std::wstring &name : g_pAnswers->unsafe)
        unsafe = unsafe || IsSameFile(name, path);
    descriptor = Descriptor(unsafe ? L"O:S-1-5-21-1-2-3-1001D:(A;;FA;;;AU)" : STOCK_ROOT);
    // The handle the rule opened is the folder it names.
    CFileIdentity by_handle;
    CScopedHandle named(OpenForIdentity(path));
    CFileIdentity by_path;
    EXPECT_TRUE(ReadFileIdentity(folder, by_handle) && named.IsValid() &&
                ReadFileIdentity(named.Get(), by_path) && by_handle == by_path);
    return true;
}

// Every existing folder above the program folder is judged, up to the volume's root and not
// beyond, and one that others may replace refuses the folder; one whose security cannot be
// read does too.
TEST(FolderSafetyTest, FoldersAboveAreJudgedUpToTheVolumeRoot)
{
    CSetupTestFolder root(L"Safety Test Folder");
    std::wstring tools = root.Make(L"Tools");
    std::wstring program = tools + L"\\OrvaneViridel";
    CScopedCurrentFolder current(tools);
    struct Case {
        const wchar_t *what;
        std::vector<std::wstring> unsafe;
        bool fail;
        bool safe;
    } cases[] = {
        {L"every folder above safe", {}, false, true},
        {L"the folder just above replaceable", {tools}, false, false},
        {L"the test folder replaceable", {root.Path()}, false, false},
        {L"the volume root replaceable", {L"C:\\"}, false, false},
        {L"the security cannot be read", {}, true, false},
    };
    for (const Case &test : cases) {
        CSecurityAnswers answers;
        answers.unsafe = test.unsafe;
        answers.fail = test.fail;
        g_pAnswers = &answers;
        EXPECT_EQ(FoldersAboveAreSafe(program + L"\\Deeper", AnswerFromTable), test.safe)
            << test.what;
        g_pAnswers = nullptr;
    }
    CSecurityAnswers answers;
    g_pAnswers = &answers;
    EXPECT_TRUE(FoldersAboveAreSafe(program + L"\\Deeper", AnswerFromTable));
    g_pAnswers = nullptr;
    std::vector<std::wstring> expected = {tools, root.Path(), L"C:\\"};
    EXPECT_EQ(answers.asked, expected);
}

TEST(FolderSafetyTest, ALocalFolderIsNotRemote)
{
    CSetupTestFolder root(L"Remote Test Folder");
    CScopedHandle folder(OpenForIdentity(root.Path()));
    ASSERT_TRUE(folder.IsValid());
    EXPECT_FALSE(IsRemoteFolder(folder.Get()));
}

}  // namespace
