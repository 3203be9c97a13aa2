#pragma once
// The rules the program checks its companion files by. The suite's libraries must carry a
// valid signature, by one of the trusted signers when the build names any. The daemon is
// pinned instead by the digest the build embedded, and decided by it alone.
#include "viridel/companion_file_check.h"

CompanionFileRule SuiteLibraryRule();
// sha256: the daemon's digest that the build embedded (32 bytes).
CompanionFileRule DaemonFileRule(const BYTE *sha256);
