#pragma once
// The daemon's part in each user's first log-on after an install or a move: the system's
// per-user set-up runs "OrvaneVigil.exe logon" once for every user, with that user's rights
// and without a console. It makes the user's "Brumelo" settings folder (which the programs
// themselves never create, as the setup program does it for the installing user), and a
// log-on entry of the reminder that the user already has comes to name this daemon, the one
// installed now (after a move it names a deleted folder). No window, no mutex, no COM.

// `daemonPath` is the full path of this daemon's file. A log-on entry that is not plain text
// (REG_SZ) is not the reminder's and stays as it is; a missing one stays missing.
void SetUpUserAtLogon(const wchar_t *daemonPath);
