#pragma once
// The program folder outside Program Files, which the setup creates: owned by the
// Administrators, SYSTEM and the Administrators with full control, the users with read and
// execute, protected from what the folder above would pass down. The rights are set through
// a handle to the folder itself, opened without following links, so that a junction or a
// link planted in its place between its creation and the rights is refused, never secured.
#include <windows.h>

#include <string>

// The one call that sets the rights through the handle (SetKernelObjectSecurity: the folder
// is new and empty, so nothing inside waits for the rights to be passed down). Wine carries
// out only the access list's Unix mode bits of it, keeping no owner and no protection: the
// seam of the tests.
using FolderSecuritySetter = bool (*)(HANDLE folder, SECURITY_INFORMATION what,
                                      PSECURITY_DESCRIPTOR descriptor);
bool SetFolderSecurity(HANDLE folder, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor);

// Creates the folder path, whose parent exists, and secures it. False when it already
// exists or cannot be made or secured; a folder it made and could not secure goes again.
bool CreateProgramFolder(const std::wstring &path, FolderSecuritySetter set = SetFolderSecurity);
// Secures the existing folder path: false, nothing set, when the path names a link, a
// junction or anything but a folder of its own, or when the rights cannot be set.
bool SecureProgramFolder(const std::wstring &path, FolderSecuritySetter set = SetFolderSecurity);
