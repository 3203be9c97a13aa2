#pragma once
// The SHA-256 of the OrvaneVigil.exe the program was built with (32 bytes). The build writes
// it into every executable that launches a daemon, so that a replaced or altered daemon
// fails its check.
#include <windows.h>

extern const BYTE OrvaneDaemonSha256[32];
