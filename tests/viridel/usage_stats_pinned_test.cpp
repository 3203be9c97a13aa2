// The suite's libraries in a build that names a trusted signer: this program's core trusts
// only the test certificate "standin" (tests/viridel/usage_stats.cmake). Libraries signed by
// another certificate or not signed at all are refused before they are loaded; the machine
// identifier is a process-wide cache, so the one success comes last. The daemon's rule in the
// same build ignores the signer and holds to the digest.
#include "tests/fixtures/sha256.h"
#include "tests/fixtures/standin_suite/standin_suite.h"
#include "tests/fixtures/whole_file.h"
#include "tests/fixtures/windows_trust.h"
#include "viridel/companion_rules.h"
#include "viridel/usage_stats.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wintrust.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

TEST(UsageStatsWithATrustedSigner, OnlyLibrariesSignedByItAreLoaded)
{
    CTempTree tree(L"pinned");
    const std::wstring log = tree.Path() + L"standin.log";
    CScopedEnvironment logVariable(STANDIN_LOG_VARIABLE, log.c_str());
    CScopedEnvironment cidVariable(STANDIN_CID_VARIABLE, nullptr);
    CScopedEnvironment failuresVariable(STANDIN_CID_FAILURES_VARIABLE, nullptr);
    // The build's own signer alone: none named from the environment, the tree the
    // administrators'.
    CScopedEnvironment folders(L"ORVANE_TEST_ADMIN_ONLY_FOLDERS", tree.Path().c_str());
    CScopedEnvironment signers(L"ORVANE_TEST_TRUSTED_SIGNERS", nullptr);
    CSuiteRegistration registration;
    const struct {
        const char *what;
        StandinSigning signing;
        bool loaded;
    } cases[] = {
        {"signed by another certificate", StandinSigning::STRANGER, false},
        {"unsigned", StandinSigning::UNSIGNED, false},
        {"signed by the trusted certificate", StandinSigning::STANDIN, true},
    };
    int row = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring suite = tree.Path() + L"suite" + std::to_wstring(row++);
        ASSERT_TRUE(InstallStandinSuite(suite, false, c.signing));
        ASSERT_TRUE(registration.SetFolder(suite));
        DeleteFileW(log.c_str());

        EXPECT_EQ(LoadStatsFunction() != nullptr, c.loaded);
        std::wstring id = L"stale";
        GetMachineId(id);
        EXPECT_EQ(ToUtf8(id), c.loaded ? STANDIN_DEFAULT_CID : "");
        const Log loaded = {"Fennick attach", "Quillon attach", "GetCIDW 100", "Quillon detach"};
        EXPECT_EQ(ReadStandinLog(log), c.loaded ? loaded : Log{});
    }
}

std::vector<BYTE> FileSha256(const std::wstring &path)
{
    return Sha256Of(ReadWholeFile(path));
}

// The daemon is pinned by its digest alone: the trusted signer of this build does not apply
// to it, so a release signed by another certificate still starts its own daemon.
TEST(UsageStatsWithATrustedSigner, TheDaemonRuleTakesItsDigestWhoeverSignedIt)
{
    for (StandinSigning signing :
         {StandinSigning::UNSIGNED, StandinSigning::STRANGER, StandinSigning::STANDIN}) {
        const std::wstring file = StandinDir(signing) + L"\\Quillon.dll";
        SCOPED_TRACE(ToUtf8(file));
        const std::vector<BYTE> digest = FileSha256(file);
        CCompanionFile check;
        EXPECT_TRUE(check.Check(file.c_str(), DaemonFileRule(digest.data())));
        EXPECT_EQ(check.Check(file.c_str(), SuiteLibraryRule()),
                  signing == StandinSigning::STANDIN);
    }
}

// Once the certificate of an untimestamped signature has run out, Windows calls the signature
// expired (Wine does not: the trust call answers as Windows does here). The daemon is decided
// by its digest alone, so its signature is never even asked about.
TEST(UsageStatsWithATrustedSigner,
     TheDaemonPassesByItsDigestWhenWindowsTrustCallsItsSignatureExpired)
{
    g_pfnWinVerifyTrust = WindowsWinVerifyTrust;
    for (StandinSigning signing : {StandinSigning::EXPIRED, StandinSigning::EXPIRED_TIMESTAMPED}) {
        const std::wstring file = StandinDir(signing) + L"\\Quillon.dll";
        SCOPED_TRACE(ToUtf8(file));
        const std::vector<BYTE> digest = FileSha256(file);
        const int asked = WindowsTrustVerifications();
        CCompanionFile check;
        EXPECT_TRUE(check.Check(file.c_str(), DaemonFileRule(digest.data())));
        EXPECT_EQ(WindowsTrustVerifications(), asked);
    }
    g_pfnWinVerifyTrust = WinVerifyTrust;
}

}  // namespace
