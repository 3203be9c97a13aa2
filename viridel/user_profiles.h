#pragma once
// The machine's other users, as the system lists their profiles: the walk that both the
// eye-care program's uninstall command and the setup program's plug-in make over every user
// but the caller's own.
#include <windows.h>

// Called once for each profile but the caller's, with the open profile list and the user's
// SID as text; true when that user was edited.
using OtherUserCall = bool (*)(HKEY profiles, const wchar_t *sid, void *context);

// The number of users for whom `call` returned true. None when the profile list cannot be
// read.
int ForEachOtherUser(OtherUserCall call, void *context);
