#include "viridel/companion_rules.h"

#include "viridel/build_settings.h"

CompanionFileRule SuiteLibraryRule()
{
    CompanionFileRule rule;
    rule.trustedSigners = ORVANE_TRUSTED_SIGNERS;
    return rule;
}

CompanionFileRule DaemonFileRule(const BYTE *sha256)
{
    CompanionFileRule rule = SuiteLibraryRule();
    rule.pSha256 = sha256;
    return rule;
}
