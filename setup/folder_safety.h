#pragma once
// Whether a folder may receive the programs, which run elevated and at every user's log-on:
// it must lie on this computer, and outside Program Files no one but the system and the
// administrators may replace a folder above it.
#include <windows.h>

#include <string>
#include <vector>

// Whether the opened folder lies on another computer, whatever the spelling that reached it
// (a drive letter, a UNC path, a link or a junction into a share).
bool IsRemoteFolder(HANDLE folder);

// Whether only SYSTEM, the Administrators and TrustedInstaller may replace the folder that
// this descriptor guards: its owner is one of them, and no allow entry that applies to the
// folder itself grants anyone else delete, delete-child, write-DAC or write-owner. The
// add-subfolder right every stock volume root gives users is fine.
bool OnlyAdministratorsMayReplace(PSECURITY_DESCRIPTOR descriptor);

// The security read: fills the descriptor (owner and access list) of an opened folder.
// The seam of the rule below; the folder's path comes along for the tests' answers.
using FolderSecurityReader = bool (*)(HANDLE folder, const std::wstring &path,
                                      std::vector<BYTE> &descriptor);
bool ReadFolderSecurity(HANDLE folder, const std::wstring &path, std::vector<BYTE> &descriptor);

// Whether every existing folder above the full path full_path, up to its volume's root, is
// one only administrators may replace (the folder itself is not judged: it is created or
// secured by the setup). False when a folder's security cannot be read.
bool FoldersAboveAreSafe(const std::wstring &full_path,
                         FolderSecurityReader read = ReadFolderSecurity);
