#pragma once
// The rules the program checks its companion files by. The suite's libraries must carry a
// valid signature by one of the signers the build names; a build that names none loads no
// suite library at all. The daemon is pinned instead by the digest the build embedded, and
// decided by it alone.
#include "viridel/companion_file_check.h"

#include <string>

CompanionFileRule SuiteLibraryRule();
// sha256: the daemon's digest that the build embedded (32 bytes).
CompanionFileRule DaemonFileRule(const BYTE *sha256);

// Signers trusted on the suite's libraries besides the build's own, in the build setting's
// form. Null in the program; the test build names its throw-away certificate here.
extern std::wstring (*g_pfnTestTrustedSigners)();
