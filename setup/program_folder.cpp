#include "setup/program_folder.h"

#include <sddl.h>

#include "setup/folder_identity.h"

namespace {

// Owner Administrators; full control for the Administrators and SYSTEM, read and execute for
// the users, each passed to what the folder holds; protected.
const wchar_t PROGRAM_FOLDER_SDDL[] =
    L"O:BAD:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";

// A descriptor made from text, freed with it.
class CScopedDescriptor {
public:
    explicit CScopedDescriptor(const wchar_t *sddl)
    {
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1,
                                                                  &m_pDescriptor, nullptr))
            m_pDescriptor = nullptr;
    }
    ~CScopedDescriptor() { LocalFree(m_pDescriptor); }
    CScopedDescriptor(const CScopedDescriptor &) = delete;
    CScopedDescriptor &operator=(const CScopedDescriptor &) = delete;
    PSECURITY_DESCRIPTOR Get() const { return m_pDescriptor; }

private:
    PSECURITY_DESCRIPTOR m_pDescriptor = nullptr;
};

// The path by which the system reaches an opened file, empty when it cannot say.
std::wstring ReachedPath(HANDLE file)
{
    wchar_t path[MAX_PATH * 2];
    DWORD length = GetFinalPathNameByHandleW(file, path, ARRAYSIZE(path), VOLUME_NAME_DOS);
    return length > 0 && length < ARRAYSIZE(path) ? std::wstring(path, length) : std::wstring();
}

bool SameText(const std::wstring &first, const std::wstring &second)
{
    return CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                                static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

// Whether the handle is a folder of its own at the path: not a link or a junction (on
// Windows the handle, opened without following links, is the link itself), and reached
// as the path's own entry of its parent folder (Wine follows a link even so, and the handle
// is then the folder it leads to, somewhere else).
bool IsFolderItself(HANDLE folder, const std::wstring &path)
{
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (!GetFileInformationByHandleEx(folder, FileAttributeTagInfo, &tag, sizeof(tag)) ||
        !(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    std::wstring parent_path = ParentFolder(path);
    size_t name_start = path.find_last_of(L'\\');
    if (parent_path.empty() || name_start == std::wstring::npos)
        return false;
    CScopedHandle parent(OpenForIdentity(parent_path));
    if (!parent.IsValid())
        return false;
    std::wstring parent_reached = ReachedPath(parent.Get());
    std::wstring reached = ReachedPath(folder);
    if (parent_reached.empty() || reached.empty())
        return false;
    if (parent_reached.back() != L'\\')
        parent_reached += L'\\';
    return SameText(reached, parent_reached + path.substr(name_start + 1));
}

}  // namespace

bool SetFolderSecurity(HANDLE folder, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor)
{
    return SetKernelObjectSecurity(folder, what, descriptor) != FALSE;
}

bool SecureProgramFolder(const std::wstring &path, FolderSecuritySetter set)
{
    // No sharing of deletion: while the handle is open, the folder can be neither removed nor
    // renamed, so the rights land on the folder checked.
    CScopedHandle folder(CreateFileW(path.c_str(), READ_CONTROL | WRITE_DAC | WRITE_OWNER,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr));
    if (!folder.IsValid() || !IsFolderItself(folder.Get(), path))
        return false;
    CScopedDescriptor descriptor(PROGRAM_FOLDER_SDDL);
    return descriptor.Get() != nullptr &&
           set(folder.Get(),
               OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                   PROTECTED_DACL_SECURITY_INFORMATION,
               descriptor.Get());
}

bool CreateProgramFolder(const std::wstring &path, FolderSecuritySetter set)
{
    // Made with its rights already, so that it never holds what the folder above passes
    // down; set again through the handle, as a system may ignore the rights at creation.
    CScopedDescriptor descriptor(PROGRAM_FOLDER_SDDL);
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor.Get(), FALSE};
    if (descriptor.Get() == nullptr || !CreateDirectoryW(path.c_str(), &attributes))
        return false;
    if (SecureProgramFolder(path, set))
        return true;
    // Only an empty folder goes, and a link planted in its place is removed as a link.
    RemoveDirectoryW(path.c_str());
    return false;
}
