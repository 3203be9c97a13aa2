#include "setup/program_folder.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "setup/folder_identity.h"
#include "tests/fixtures/unix_command.h"
#include "tests/setup/setup_test_folder.h"

namespace {

// What the rights' setter was handed: Wine would carry out only the mode bits of it.
struct CSetterCall {
    CFileIdentity folder;  // of the handle, read while it is open
    SECURITY_INFORMATION what;
    bool protected_list;
    std::wstring owner;
    std::vector<std::wstring> entries;  // "sid mask flags" for each allow entry, in order
};
std::vector<CSetterCall> g_calls;
bool g_setterAnswer = true;

std::wstring SidText(PSID sid)
{
    wchar_t *text = nullptr;
    if (sid == nullptr || !ConvertSidToStringSidW(sid, &text))
        return L"(none)";
    std::wstring result = text;
    LocalFree(text);
    return result;
}

bool RecordingSetter(HANDLE folder, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor)
{
    PSID owner = nullptr;
    PACL access_list = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    GetSecurityDescriptorDacl(descriptor, &present, &access_list, &defaulted);
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    CSetterCall call = {{}, what, (control & SE_DACL_PROTECTED) != 0, SidText(owner), {}};
    ReadFileIdentity(folder, call.folder);
    for (DWORD i = 0; access_list != nullptr && i < access_list->AceCount; ++i) {
        void *entry = nullptr;
        if (!GetAce(access_list, i, &entry))
            continue;
        ACE_HEADER *header = static_cast<ACE_HEADER *>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            call.entries.push_back(L"not an allow entry");
            continue;
        }
        ACCESS_ALLOWED_ACE *allowed = static_cast<ACCESS_ALLOWED_ACE *>(entry);
        wchar_t mask[40];
        swprintf(mask, 40, L" %#lx %#x", allowed->Mask, header->AceFlags);
        call.entries.push_back(SidText(&allowed->SidStart) + mask);
    }
    g_calls.push_back(call);
    return g_setterAnswer;
}

bool IsFolder(const std::wstring &path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

const std::vector<std::wstring> PROGRAM_FOLDER_ENTRIES = {
    L"S-1-5-32-544 0x1f01ff 0x3",  // Administrators: full control, to files and folders
    L"S-1-5-18 0x1f01ff 0x3",      // SYSTEM: the same
    L"S-1-5-32-545 0x1200a9 0x3",  // Users: read and execute
};

// The setter gets the owner, the protected list and its entries, to be set through a handle
// to the folder itself; a folder that was there already, or whose rights are refused, is not the
// program folder, and only the one the setup made goes again.
TEST(ProgramFolderTest, MadeWithOwnerAndProtectedRightsOrNotAtAll)
{
    struct Case {
        const char *what;
        bool there_before;
        bool setter_answer;
        bool made;
        size_t setter_calls;
        bool there_after;
    } cases[] = {
        {"a new folder", false, true, true, 1, true},
        {"a new folder whose rights are refused", false, false, false, 1, false},
        {"a folder that is there already", true, true, false, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CSetupTestFolder root(L"Program Folder Test");
        std::wstring folder = root.Path() + L"\\EyeCare";
        if (c.there_before)
            root.Make(L"EyeCare");
        g_calls.clear();
        g_setterAnswer = c.setter_answer;
        EXPECT_EQ(CreateProgramFolder(folder, RecordingSetter), c.made);
        EXPECT_EQ(IsFolder(folder), c.there_after);
        ASSERT_EQ(g_calls.size(), c.setter_calls);
        if (c.setter_calls == 0)
            continue;
        const CSetterCall &call = g_calls[0];
        EXPECT_EQ(call.what, static_cast<SECURITY_INFORMATION>(
                                 OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                 PROTECTED_DACL_SECURITY_INFORMATION));
        CScopedHandle made(OpenForIdentity(folder));
        CFileIdentity made_identity;
        if (c.there_after) {
            ASSERT_TRUE(made.IsValid() && ReadFileIdentity(made.Get(), made_identity));
            EXPECT_TRUE(call.folder == made_identity);
        }
        EXPECT_TRUE(call.protected_list);
        EXPECT_EQ(call.owner, L"S-1-5-32-544");
        EXPECT_EQ(call.entries, PROGRAM_FOLDER_ENTRIES);
    }
    g_setterAnswer = true;
}

std::wstring Quoted(const std::string &unix_path)
{
    return L"\"" + std::wstring(unix_path.begin(), unix_path.end()) + L"\"";
}

// Only a folder of its own is secured: a link planted where the setup made the folder (Wine
// makes no junctions, but follows a symbolic link of the Unix side as Windows follows one),
// or a file there, is refused with nothing set, and the folder it leads to keeps its rights.
TEST(ProgramFolderTest, ALinkOrAFileInThePlaceOfTheFolderIsRefused)
{
    CSetupTestFolder root(L"Program Folder Test");
    std::wstring elsewhere = root.Make(L"Elsewhere");
    std::wstring own = root.Make(L"Own");
    std::wstring file = root.Write(L"AFile");
    std::wstring link = root.Path() + L"\\Linked";
    ASSERT_TRUE(RunUnixProgram(L"ln",
                               L"-s " + Quoted(UnixPath(elsewhere)) + L" " +
                                   Quoted(UnixPath(root.Path()) + "/Linked"),
                               10000));
    ASSERT_TRUE(IsFolder(link));

    struct Case {
        const wchar_t *what;
        std::wstring path;
        bool secured;
    } cases[] = {
        {L"a folder of its own", own, true},
        {L"a link to a folder", link, false},
        {L"a file", file, false},
        {L"nothing", root.Path() + L"\\Missing", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_calls.clear();
        EXPECT_EQ(SecureProgramFolder(c.path, RecordingSetter), c.secured);
        EXPECT_EQ(g_calls.size(), c.secured ? 1u : 0u);
    }
    EXPECT_TRUE(IsFolder(elsewhere));
}

}  // namespace
