#include "viridel/companion_rules.h"

// ORVANE_TRUSTED_SIGNERS comes from the build (orvane_viridel_core in viridel/core.cmake),
// checked there: fingerprints of 64 hexadecimal digits, separated by commas, or nothing.

std::wstring (*g_pfnTestTrustedSigners)() = nullptr;

CompanionFileRule SuiteLibraryRule()
{
    CompanionFileRule rule;
    rule.trustedSigners = ORVANE_TRUSTED_SIGNERS;
    if (g_pfnTestTrustedSigners)
        rule.trustedSigners += L"," + g_pfnTestTrustedSigners();
    rule.signerRequired = true;
    rule.redirectingManifestRefused = true;
    return rule;
}

// The digest settles which file it is, signature and all. Asking about the signature would
// add nothing but a date: once the certificate of an untimestamped signature runs out,
// Windows calls it expired, and the program would refuse its own daemon for good. Naming
// signers would add a way for a release signed by another certificate to do the same.
CompanionFileRule DaemonFileRule(const BYTE *sha256)
{
    CompanionFileRule rule;
    rule.pSha256 = sha256;
    rule.signatureChecked = false;
    return rule;
}
