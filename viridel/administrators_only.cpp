// The rules of viridel/administrators_only.h, each a small function: who counts as an
// administrator, which entries of an access list apply where, and which rights change what.
#include "viridel/administrators_only.h"

#include <cstddef>

namespace {

// What lets someone change a library folder: add a file or a folder to it, remove or rename
// it or what it holds, or rewrite its owner or access list (and so grant themselves the rest).
const ACCESS_MASK kFolderChangeRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | DELETE |
                                        FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER |
                                        GENERIC_WRITE | GENERIC_ALL;
// What lets someone replace a file's code: write to it, remove it, or rewrite its owner or
// access list.
const ACCESS_MASK kFileChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC |
                                      WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
// What lets someone rebuild the path through a folder above: remove or rename it or what it
// holds, or rewrite its owner or access list. Adding a folder of one's own is harmless (every
// stock volume root lets authenticated users do it), and generic write on a folder adds
// nothing beyond adding.
const ACCESS_MASK kAboveChangeRights =
    DELETE | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

// S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464, the installer service's
// account that owns the system's own files.
bool IsTrustedInstaller(PSID sid)
{
    static const DWORD kSubAuthorities[] = {80,         956008885,  3418522649,
                                            1831038044, 1853292631, 2271478464};
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    const PSID_IDENTIFIER_AUTHORITY authority = GetSidIdentifierAuthority(sid);
    if (!authority || memcmp(authority, &nt, sizeof nt) != 0 ||
        *GetSidSubAuthorityCount(sid) != ARRAYSIZE(kSubAuthorities))
        return false;
    for (DWORD i = 0; i < ARRAYSIZE(kSubAuthorities); ++i) {
        if (*GetSidSubAuthority(sid, i) != kSubAuthorities[i])
            return false;
    }
    return true;
}

bool IsAdministrative(PSID sid)
{
    return IsWellKnownSid(sid, WinLocalSystemSid) ||
           IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsTrustedInstaller(sid);
}

// CREATOR OWNER and CREATOR GROUP match nobody on the object that carries them; on what is
// made below it they stand for its maker, who had to be allowed to make it here. Where only
// administrators may add files, as the folder rule demands, the maker is an administrator.
bool StandsForTheMaker(PSID sid)
{
    return IsWellKnownSid(sid, WinCreatorOwnerSid) || IsWellKnownSid(sid, WinCreatorGroupSid);
}

// An inherit-only entry is there for what the object holds, not for the object itself.
bool AppliesToTheObject(const ACE_HEADER &header)
{
    return (header.AceFlags & INHERIT_ONLY_ACE) == 0;
}

// The entries that files made in a folder receive.
bool InheritedByFiles(const ACE_HEADER &header)
{
    return (header.AceFlags & OBJECT_INHERIT_ACE) != 0;
}

// The rights that, granted by an entry that applies to the object itself, let someone other
// than an administrator change it.
ACCESS_MASK RightsRefusedOnTheObject(AdministratorsOnlyRole role)
{
    switch (role) {
    case AdministratorsOnlyRole::LIBRARY_FOLDER:
        return kFolderChangeRights;
    case AdministratorsOnlyRole::LIBRARY_FILE:
        return kFileChangeRights;
    case AdministratorsOnlyRole::FOLDER_ABOVE:
        return kAboveChangeRights;
    }
    return ~ACCESS_MASK(0);
}

// The rights refused on what a folder's files inherit: a library there must not be
// replaceable. Only the library folder's role asks about them.
ACCESS_MASK RightsRefusedOnInheritingFiles(AdministratorsOnlyRole role)
{
    return role == AdministratorsOnlyRole::LIBRARY_FOLDER ? kFileChangeRights : 0;
}

// The trustee of an allow entry, or null when the entry's bytes do not hold a whole SID.
// Plain and conditional allow entries share the layout: header, mask, SID.
PSID AllowedTrustee(const ACE_HEADER *header)
{
    // A SID is 8 bytes of revision, count and authority, then 4 for each sub-authority.
    const size_t sidOffset = offsetof(ACCESS_ALLOWED_ACE, SidStart);
    if (header->AceSize < sidOffset + 8)
        return nullptr;
    const PSID sid = const_cast<BYTE *>(reinterpret_cast<const BYTE *>(header) + sidOffset);
    const size_t room = header->AceSize - sidOffset;
    if (room < 8 + 4 * static_cast<size_t>(*GetSidSubAuthorityCount(sid)) || !IsValidSid(sid))
        return nullptr;
    return sid;
}

// One entry of the access list. Deny entries only take rights away. An allow entry of a kind
// whose trustee is not where a plain one keeps it (object, compound), or of a kind not known
// here, is not read: it is refused, as though it granted everything.
bool EntryKeepsOthersOut(const ACE_HEADER *header, AdministratorsOnlyRole role)
{
    switch (header->AceType) {
    case ACCESS_DENIED_ACE_TYPE:
    case ACCESS_DENIED_CALLBACK_ACE_TYPE:
        return true;
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
        break;
    default:
        return false;
    }
    const PSID trustee = AllowedTrustee(header);
    if (!trustee)
        return false;
    if (IsAdministrative(trustee) || StandsForTheMaker(trustee))
        return true;
    const ACCESS_MASK mask = reinterpret_cast<const ACCESS_ALLOWED_ACE *>(header)->Mask;
    if (AppliesToTheObject(*header) && (mask & RightsRefusedOnTheObject(role)) != 0)
        return false;
    if (InheritedByFiles(*header) && (mask & RightsRefusedOnInheritingFiles(role)) != 0)
        return false;
    return true;
}

bool OwnedByAnAdministrator(PSECURITY_DESCRIPTOR descriptor)
{
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    return GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) && owner &&
           IsValidSid(owner) && IsAdministrative(owner);
}

bool AccessListKeepsOthersOut(PSECURITY_DESCRIPTOR descriptor, AdministratorsOnlyRole role)
{
    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    // No list, or a null one, grants everyone everything.
    if (!GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) || !present || !list ||
        !IsValidAcl(list))
        return false;
    for (DWORD i = 0; i < list->AceCount; ++i) {
        void *entry = nullptr;
        if (!GetAce(list, i, &entry) ||
            !EntryKeepsOthersOut(static_cast<const ACE_HEADER *>(entry), role))
            return false;
    }
    return true;
}

}  // namespace

bool IsChangedByAdministratorsOnly(PSECURITY_DESCRIPTOR descriptor, AdministratorsOnlyRole role)
{
    return descriptor && IsValidSecurityDescriptor(descriptor) &&
           OwnedByAnAdministrator(descriptor) && AccessListKeepsOthersOut(descriptor, role);
}
