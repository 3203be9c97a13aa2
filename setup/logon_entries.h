#pragma once
// After a move, the reminder's log-on entry of every other user who is logged on (whose hive
// is loaded, under HKEY_USERS\<SID>) comes to name the new folder's daemon: the same rule as
// the per-user set-up at log-on, which mends the entry of the users not logged on at their
// next log-on. Only an entry that is plain text (REG_SZ) and names the old folder's daemon
// (by text, or by identity while that file is there) is rewritten; a missing one stays
// missing.
#include <string>

// The number of users whose entry was rewritten.
int PointOtherUsersLogOnEntries(const std::wstring &old_folder, const std::wstring &new_folder);
