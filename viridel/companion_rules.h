#pragma once
// The rules the program checks its companion files by: the suite's libraries pass on their
// form and signature; the daemon must in addition be the very file the build was made with.
#include "viridel/companion_file_check.h"

CompanionFileRule SuiteLibraryRule();
// sha256: the daemon's digest that the build embedded (32 bytes).
CompanionFileRule DaemonFileRule(const BYTE *sha256);
