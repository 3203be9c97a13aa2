// What one fresh process of the eye-care program reports, in order. The version and the
// machine identifier are process-wide caches, so each report depends on those before it:
// this program runs the whole story in one test and nothing else, and carries no version
// resource, so its reports name no version.
#include "tests/fixtures/standin_suite/standin_suite.h"
#include "viridel/build_settings.h"
#include "viridel/usage_stats.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

TEST(UsageStatsInAFreshProcess, IdentifierIsRetriedUntilObtainedAndThenReusedWithoutLoading)
{
    CTempTree tree(L"fresh");
    const std::wstring log = tree.Path() + L"standin.log";
    CScopedEnvironment logVariable(STANDIN_LOG_VARIABLE, log.c_str());
    CScopedEnvironment cidVariable(STANDIN_CID_VARIABLE, L"cid-of-this-machine");
    CScopedEnvironment failuresVariable(STANDIN_CID_FAILURES_VARIABLE, L"1");
    CStandinTrust trust(tree.Path());
    CSuiteRegistration registration;
    registration.Remove();
    const std::string url = ToUtf8(ORVANE_STATS_ENDPOINT) + "/track.htm?program=viridel&type=";

    // No version resource: the output is left as it was, and the field stays empty.
    std::wstring version = L"as before";
    EXPECT_EQ(GetAppVersionString(version), -2);
    EXPECT_EQ(version, L"as before");
    {
        SCOPED_TRACE("no suite: URLs are built, nothing is loaded");
        EXPECT_EQ(LoadStatsFunction(), nullptr);
        EXPECT_EQ(ToUtf8(MakeUsageReportUrl(L"load", L"")), url + "load&appver=&m=");
        EXPECT_EQ(ReadStandinLog(log), Log{});
    }

    const std::wstring suite = tree.Path() + L"Suite";
    ASSERT_TRUE(InstallStandinSuite(suite, false));
    ASSERT_TRUE(registration.SetFolder(suite));
    {
        SCOPED_TRACE("identity library without its export: loaded, unloaded, no identifier");
        ASSERT_TRUE(CopyFileW((StandinDir() + L"\\NoExport.dll").c_str(),
                              (suite + L"\\Quillon.dll").c_str(), FALSE));
        std::wstring id = L"stale";
        GetMachineId(id);
        EXPECT_EQ(id, L"");
        EXPECT_EQ(ReadStandinLog(log), (Log{"NoExport attach", "NoExport detach"}));
        ASSERT_TRUE(InstallStandinSuite(suite, false));
        DeleteFileW(log.c_str());
    }
    {
        SCOPED_TRACE("unsigned libraries: neither is loaded, and nothing is shown");
        ASSERT_TRUE(InstallStandinSuite(suite, false, StandinSigning::UNSIGNED));
        std::wstring id = L"stale";
        GetMachineId(id);
        EXPECT_EQ(id, L"");
        EXPECT_EQ(LoadStatsFunction(), nullptr);
        EXPECT_EQ(ToUtf8(MakeUsageReportUrl(L"load", L"")), url + "load&appver=&m=");
        EXPECT_EQ(ReadStandinLog(log), Log{});
        ASSERT_TRUE(InstallStandinSuite(suite, false));
    }
    {
        SCOPED_TRACE("the first GetCIDW fails, the second succeeds, then the cache serves");
        PFN_PROCESS_STATS send = LoadStatsFunction();
        ASSERT_NE(send, nullptr);
        ReportUsage(send, L"load", L"");
        ReportUsage(send, L"eyeon", L"");
        ReportUsage(send, L"reston", L"&interval=3&resttime=10");
        std::wstring id;
        GetMachineId(id);
        EXPECT_EQ(id, L"cid-of-this-machine");
        EXPECT_EQ(ReadStandinLog(log),
                  (Log{
                      "Fennick attach",
                      "Quillon attach",
                      "GetCIDW 100",
                      "Quillon detach",
                      "ProcessStats " + url + "load&appver=&m=",
                      "Quillon attach",
                      "GetCIDW 100",
                      "Quillon detach",
                      "ProcessStats " + url + "eyeon&appver=&m=cid-of-this-machine",
                      "ProcessStats " + url +
                          "reston&interval=3&resttime=10&appver=&m=cid-of-this-machine",
                  }));
    }
}

}  // namespace
