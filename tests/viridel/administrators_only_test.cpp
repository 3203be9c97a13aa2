// Whether only administrators can change a folder or a file, judged from descriptors written as
// a stock Windows keeps them. Wine keeps no owner and no protected list, so the descriptors are
// built here rather than read from its folders.
#include "viridel/administrators_only.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include <string>

namespace {

using Role = AdministratorsOnlyRole;
const Role FOLDER = Role::LIBRARY_FOLDER, FILE_ = Role::LIBRARY_FILE, ABOVE = Role::FOLDER_ABOVE;

#define TI L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
#define PACKAGES L"S-1-15-2-1"
#define USER L"S-1-5-21-1004336348-1177238915-682003330-1001"

// C:\Program Files as Windows 10 and 11 ship it.
#define PROGRAM_FILES_ENTRIES                                                                      \
    L"(A;;FA;;;" TI L")(A;CIIO;GA;;;" TI L")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)"                  \
    L"(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)"                  \
    L"(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;" PACKAGES L")(A;OICIIO;GXGR;;;" PACKAGES L")"
const wchar_t kProgramFiles[] = L"O:" TI L"G:" TI L"D:PAI" PROGRAM_FILES_ENTRIES;
// A library an installer put there: it inherits the folder's entries for files.
const wchar_t kInstalledLibrary[] = L"O:BAG:SYD:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)"
                                    L"(A;ID;0x1200a9;;;BU)(A;ID;0x1200a9;;;" PACKAGES L")";
// The volume's root: authenticated users may add folders of their own to it, and have modify
// rights in what they make there.
const wchar_t kVolumeRoot[] = L"O:SYG:SYD:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)"
                              L"(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGXGWGR;;;AU)(A;;0x4;;;AU)";
// C:\Tools made by a user: owned by them, and what the root passes on to a new folder.
const wchar_t kToolsOfAUser[] =
    L"O:" USER L"G:" USER L"D:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)"
    L"(A;ID;0x1301bf;;;AU)(A;OICIIOID;SDGXGWGR;;;AU)";
// The same folder made by an administrator still lets the users change it.
const wchar_t kToolsOfAnAdministrator[] =
    L"O:BAG:SYD:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)"
    L"(A;ID;0x1301bf;;;AU)(A;OICIIOID;SDGXGWGR;;;AU)";

struct DescriptorCase {
    const char *what;
    std::wstring sddl;  // empty: no descriptor at all
    Role role;
    bool administratorsOnly;
};

const DescriptorCase kCases[] = {
    {"Program Files, as a library folder", kProgramFiles, FOLDER, true},
    {"Program Files, as a folder above", kProgramFiles, ABOVE, true},
    {"a library installed there", kInstalledLibrary, FILE_, true},
    {"the volume's root, as a folder above", kVolumeRoot, ABOVE, true},
    // Users may add a folder there, so it holds no libraries.
    {"the volume's root, as a library folder", kVolumeRoot, FOLDER, false},
    {"C:\\Tools made by a user, as a library folder", kToolsOfAUser, FOLDER, false},
    {"C:\\Tools made by a user, as a folder above", kToolsOfAUser, ABOVE, false},
    {"C:\\Tools made by an administrator, users inheriting modify", kToolsOfAnAdministrator, FOLDER,
     false},
    {"C:\\Tools made by an administrator, as a folder above", kToolsOfAnAdministrator, ABOVE,
     false},

    // Every folder under Wine, Program Files and the root included: the Wine user owns it.
    {"any folder as Wine keeps it",
     L"O:S-1-5-21-0-0-0-1000D:(A;OICI;FA;;;SY)(A;OICI;FA;;;S-1-5-21-0-0-0-1000)"
     L"(A;OICI;0x1200a9;;;WD)",
     ABOVE, false},

    // Owners.
    {"owned by SYSTEM", L"O:SYD:(A;;FA;;;SY)", FOLDER, true},
    {"owned by a user", L"O:" USER L"D:PAI" PROGRAM_FILES_ENTRIES, FOLDER, false},
    {"a library owned by a user", L"O:" USER L"D:(A;;FA;;;SY)(A;;0x1200a9;;;BU)", FILE_, false},
    {"owned by everyone", L"O:WDD:PAI" PROGRAM_FILES_ENTRIES, ABOVE, false},
    {"without an owner", L"D:PAI" PROGRAM_FILES_ENTRIES, FOLDER, false},

    // Entries by where they apply: to the folder, to its files, to its subfolders only.
    {"users given modify on the files to come",
     std::wstring(kProgramFiles) + L"(A;OIIO;0x1301bf;;;BU)", FOLDER, false},
    // What files below a folder above inherit is judged where they are.
    {"users given modify on the files to come, above",
     std::wstring(kProgramFiles) + L"(A;OIIO;0x1301bf;;;BU)", ABOVE, true},
    {"users given full control of subfolders only, inherit-only",
     std::wstring(kProgramFiles) + L"(A;CIIO;FA;;;BU)", FOLDER, true},
    {"CREATOR OWNER given full control of what its maker makes",
     L"O:BAD:P(A;;FA;;;BA)(A;OICIIO;GA;;;CO)(A;OICIIO;GA;;;CG)", FOLDER, true},
    {"users may add files", std::wstring(kProgramFiles) + L"(A;;0x2;;;BU)", FOLDER, false},
    {"users may add subfolders", std::wstring(kProgramFiles) + L"(A;;0x4;;;BU)", FOLDER, false},
    {"users may add files, above", std::wstring(kProgramFiles) + L"(A;;0x6;;;BU)", ABOVE, true},
    {"users may delete what it holds, above", std::wstring(kProgramFiles) + L"(A;;0x40;;;BU)",
     ABOVE, false},
    {"users may delete it, above", std::wstring(kProgramFiles) + L"(A;;SD;;;BU)", ABOVE, false},
    {"users may rewrite its list", std::wstring(kProgramFiles) + L"(A;;WD;;;BU)", ABOVE, false},
    {"users may take it over", std::wstring(kProgramFiles) + L"(A;;WO;;;BU)", FOLDER, false},
    {"everyone given generic all", std::wstring(kProgramFiles) + L"(A;;GA;;;WD)", ABOVE, false},
    {"users given generic write", std::wstring(kProgramFiles) + L"(A;;GW;;;BU)", FOLDER, false},
    {"a library users may write", std::wstring(kInstalledLibrary) + L"(A;;0x2;;;BU)", FILE_, false},
    {"a library users may append to", std::wstring(kInstalledLibrary) + L"(A;;0x4;;;BU)", FILE_,
     false},
    {"a library users may delete", std::wstring(kInstalledLibrary) + L"(A;;SD;;;BU)", FILE_, false},
    // A deny entry only takes rights away.
    {"users denied everything", L"O:BAD:(D;;FA;;;BU)(A;;FA;;;BA)", FOLDER, true},

    // Lists that let everyone in.
    {"no access list", L"O:BA", FOLDER, false},
    // An empty list grants nobody anything; the owner may still rewrite it.
    {"an empty access list", L"O:BAD:", FOLDER, true},
    {"no descriptor", L"", FOLDER, false},
};

TEST(AdministratorsOnly, OnlyAnAdministratorsOwnerAndListThatKeepEveryoneElseOutPass)
{
    for (const DescriptorCase &c : kCases) {
        SCOPED_TRACE(c.what);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!c.sddl.empty()) {
            ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
                c.sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
                << "error " << GetLastError();
        }
        EXPECT_EQ(IsChangedByAdministratorsOnly(descriptor, c.role), c.administratorsOnly);
        LocalFree(descriptor);
    }

    // A null access list, which Wine's SDDL reader does not make.
    SCOPED_TRACE("a null access list");
    SECURITY_DESCRIPTOR absolute;
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    ASSERT_TRUE(InitializeSecurityDescriptor(&absolute, SECURITY_DESCRIPTOR_REVISION) &&
                CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) &&
                SetSecurityDescriptorOwner(&absolute, administrators, FALSE) &&
                SetSecurityDescriptorDacl(&absolute, TRUE, nullptr, FALSE));
    EXPECT_FALSE(IsChangedByAdministratorsOnly(&absolute, ABOVE));
}

}  // namespace
