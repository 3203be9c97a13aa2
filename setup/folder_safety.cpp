#include "setup/folder_safety.h"

#include <aclapi.h>
#include <sddl.h>

#include "setup/folder_identity.h"

namespace {

// FILE_FS_DEVICE_INFORMATION of NtQueryVolumeInformationFile, class FileFsDeviceInformation.
struct CFsDeviceInformation {
    ULONG DeviceType;
    ULONG Characteristics;
};
// The system writes it; nothing here reads it. Its size is what counts.
struct CIoStatusBlock {
    union {
        LONG Status;    // cppcheck-suppress unusedStructMember ; written by the system
        PVOID Pointer;  // cppcheck-suppress unusedStructMember ; written by the system
    };
    ULONG_PTR Information;  // cppcheck-suppress unusedStructMember ; written by the system
};
const int FILE_FS_DEVICE_INFORMATION_CLASS = 4;
const ULONG DEVICE_REMOTE = 0x00000010;                    // FILE_REMOTE_DEVICE
const ULONG DEVICE_TYPE_NETWORK_FILE_SYSTEM = 0x00000014;  // FILE_DEVICE_NETWORK_FILE_SYSTEM
typedef LONG(NTAPI *QueryVolumeInformationFile)(HANDLE, CIoStatusBlock *, PVOID, ULONG, int);

bool DeviceIsRemote(HANDLE folder)
{
    auto query = reinterpret_cast<QueryVolumeInformationFile>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryVolumeInformationFile")));
    if (query == nullptr)
        return false;
    CIoStatusBlock status = {};
    CFsDeviceInformation device = {};
    if (query(folder, &status, &device, sizeof(device), FILE_FS_DEVICE_INFORMATION_CLASS) < 0)
        return false;
    return (device.Characteristics & DEVICE_REMOTE) != 0 ||
           device.DeviceType == DEVICE_TYPE_NETWORK_FILE_SYSTEM;
}

// Where the device does not say (a drive the system maps to a share by its own record of
// drive types), the drive type of the volume the handle's final path lies on.
bool DriveTypeIsRemoteFallback(HANDLE folder)
{
    wchar_t final_path[MAX_PATH * 4];
    DWORD length = GetFinalPathNameByHandleW(folder, final_path, ARRAYSIZE(final_path),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= ARRAYSIZE(final_path))
        return false;
    std::wstring path(final_path, length);
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return true;
    // Asked of "N:\", not "\\?\N:\": Wine answers the latter as a fixed disk.
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        path.erase(0, 4);
    wchar_t root[MAX_PATH * 4];
    if (!GetVolumePathNameW(path.c_str(), root, ARRAYSIZE(root)))
        return false;
    return GetDriveTypeW(root) == DRIVE_REMOTE;
}

bool IsTrustedSid(PSID sid)
{
    static const wchar_t *const TRUSTED[] = {
        L"S-1-5-18",                                                        // SYSTEM
        L"S-1-5-32-544",                                                    // Administrators
        L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",  // TrustedInstaller
    };
    for (const wchar_t *text : TRUSTED) {
        PSID trusted = nullptr;
        if (!ConvertStringSidToSidW(text, &trusted))
            continue;
        bool equal = EqualSid(sid, trusted) != FALSE;
        LocalFree(trusted);
        if (equal)
            return true;
    }
    return false;
}

// The rights that let someone replace a folder: rename or delete it (or, on a folder above,
// what it holds), or give themselves those rights.
const ACCESS_MASK REPLACING_RIGHTS = DELETE | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER;

}  // namespace

bool IsRemoteFolder(HANDLE folder)
{
    return DeviceIsRemote(folder) || DriveTypeIsRemoteFallback(folder);
}

bool OnlyAdministratorsMayReplace(PSECURITY_DESCRIPTOR descriptor)
{
    if (descriptor == nullptr || !IsValidSecurityDescriptor(descriptor))
        return false;
    // The owner may always change the access list.
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || owner == nullptr ||
        !IsTrustedSid(owner))
        return false;
    BOOL present = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted))
        return false;
    // No list, or an empty one that is not there at all, lets everyone do everything.
    if (!present || dacl == nullptr)
        return false;
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                               FILE_ALL_ACCESS};
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        ACE_HEADER *header = nullptr;
        if (!GetAce(dacl, index, reinterpret_cast<void **>(&header)))
            return false;
        if ((header->AceFlags & INHERIT_ONLY_ACE) != 0)
            continue;  // only for what is made inside
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE &&
            header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE)
            continue;
        // Both allow types keep the mask and the SID where ACCESS_ALLOWED_ACE does.
        auto *ace = reinterpret_cast<ACCESS_ALLOWED_ACE *>(header);
        ACCESS_MASK rights = ace->Mask;
        MapGenericMask(&rights, &mapping);
        if ((rights & REPLACING_RIGHTS) != 0 && !IsTrustedSid(&ace->SidStart))
            return false;
    }
    return true;
}

bool ReadFolderSecurity(HANDLE folder, const std::wstring &path, std::vector<BYTE> &descriptor)
{
    PSECURITY_DESCRIPTOR read = nullptr;
    if (GetSecurityInfo(folder, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        nullptr, nullptr, &read) != ERROR_SUCCESS)
        return false;
    const BYTE *bytes = static_cast<const BYTE *>(read);
    descriptor.assign(bytes, bytes + GetSecurityDescriptorLength(read));
    LocalFree(read);
    return true;
}

bool FoldersAboveAreSafe(const std::wstring &full_path, FolderSecurityReader read)
{
    for (std::wstring folder = ParentFolder(full_path); !folder.empty();
         folder = ParentFolder(folder)) {
        CScopedHandle handle(OpenForIdentity(folder, READ_CONTROL));
        if (!handle.IsValid()) {
            DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                continue;  // made later
            return false;
        }
        std::vector<BYTE> descriptor;
        if (!read(handle.Get(), folder, descriptor) || descriptor.empty() ||
            !OnlyAdministratorsMayReplace(descriptor.data()))
            return false;
    }
    return true;
}
