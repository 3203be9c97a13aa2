#pragma once
// At an uninstall, every other user of the machine gets back what the programs changed for
// them, as the uninstalling user does: the reminder's log-on entry goes, with its mark in the
// start-up list, and a window colour still the eye-protection green becomes white (from that
// user's next log-on on, as the colours are read then), unless that user's record has High
// Contrast on. The users are the profiles the system lists; the caller's own is left to the
// uninstaller. A user whose hive is loaded (logged on, or a service) is edited in place;
// another user's hive is loaded from the profile folder for the edit and unloaded again. A
// profile whose hive cannot be loaded (in use elsewhere, no file) is skipped.
// Needs an administrator's rights (the backup and restore privileges, which it enables).

// Unloads a hive loaded under HKEY_USERS\name from `file` for the edit. Windows keeps the
// edits of a loaded hive in its file; Wine drops them as it unloads. Tests put a call here
// that saves the hive into its file first, as Windows would have it; the program never
// touches it.
using UnloadUserHiveCall = long (*)(const wchar_t *name, const wchar_t *file);
extern UnloadUserHiveCall g_pfnUnloadUserHive;

// The number of users whose hive was edited.
int GiveBackOtherUsersForUninstall();
