// Usage reports end to end: the real OrvaneViridel.exe beside the stand-in suite libraries
// reports what real clicks do, and finds the suite where an installation puts it.
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/standin_suite/standin_suite.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/viridel_program.h"
#include "tests/standin_signer.h"
#include "viridel/build_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both points are in client coordinates, the element's corner plus half its size: 136 + 39 = 175
// and 45 + 11 = 56 here, (439, 56) for the reminder switch.
const POINT kColourSwitch = {136 + 39, 45 + 11};
const POINT kReminderSwitch = {400 + 39, 45 + 11};

// The argument goes in unescaped right after "type=", so it can carry further parameters:
// "reston&interval=2&resttime=5" puts both values between the type and "&appver". The tests
// compare whole lines, so the order of the parameters counts too.
std::string Report(const char *typeAndExtra)
{
    return "ProcessStats " + ToUtf8(ORVANE_STATS_ENDPOINT) +
           "/track.htm?program=viridel&type=" + typeAndExtra +
           "&appver=1.0.0.1002&m=" + STANDIN_DEFAULT_CID;
}

// Matches keep their order in the log, which lets callers check the sequence of reports as well as
// their number. A line shorter than `start` compares unequal and is dropped.
std::vector<std::string> LinesStartingWith(const std::vector<std::string> &lines,
                                           const std::string &start)
{
    std::vector<std::string> found;
    for (const std::string &line : lines) {
        if (line.compare(0, start.size(), start) == 0)
            found.push_back(line);
    }
    return found;
}

class ViridelStats : public ViridelProgramTest {
protected:
    void SetUp() override
    {
        ViridelProgramTest::SetUp();
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // One fixed name serves every test of this fixture, so two of them running at the same
        // time would mix their lines.
        m_log = std::wstring(temp) + L"orvane-standin-log.txt";
        // A log left by an interrupted run would add its lines to this one's. When there is no
        // such file the call fails, and that is harmless.
        DeleteFileW(m_log.c_str());
    }
    void TearDown() override
    {
        DeleteFileW(m_log.c_str());
        ViridelProgramTest::TearDown();
    }

    // Copies both programs of the test build into `folder`: it takes the signer and the
    // administrators' folders that CStandinTrust names, where the product build names no
    // signer and so loads no suite library.
    static void InstallPrograms(const std::wstring &folder)
    {
        for (const wchar_t *file : {L"OrvaneViridel.exe", L"OrvaneVigil.exe"})
            ASSERT_TRUE(CopyFileW((TestProgramsDir() + L"\\" + file).c_str(),
                                  (folder + file).c_str(), FALSE));
    }

    std::wstring m_log;
};

TEST_F(ViridelStats, RealClicksReachTheSuiteRegisteredWithoutATrailingBackslash)
{
    CTempTree tree(L"orvane-stats-registered");
    const std::wstring suite = tree.Path() + L"Suite";
    ASSERT_TRUE(InstallStandinSuite(suite, false));
    CreateDirectoryW((tree.Path() + L"Programs").c_str(), nullptr);
    const std::wstring programs = tree.Path() + L"Programs\\";
    InstallPrograms(programs);
    CSuiteRegistration registration;
    ASSERT_TRUE(registration.SetFolder(suite));  // no backslash at the end
    CScopedEnvironment log(STANDIN_LOG_VARIABLE, m_log.c_str());
    CStandinTrust trust(tree.Path());

    CLaunchedProgram program;
    HWND window = StartProgram(program, programs + L"OrvaneViridel.exe");
    ASSERT_NE(window, nullptr);
    ClickClient(window, kColourSwitch.x, kColourSwitch.y);
    ClickClient(window, kColourSwitch.x, kColourSwitch.y);
    ClickClient(window, kReminderSwitch.x, kReminderSwitch.y);
    ClickClient(window, kReminderSwitch.x, kReminderSwitch.y);  // off reports nothing
    CloseProgram(program, window);
    EndProcessesNamed(L"OrvaneVigil.exe");

    const std::vector<std::string> lines = ReadStandinLog(m_log);
    const std::vector<std::string> expected = {Report("load"), Report("eyeon"), Report("eyeoff"),
                                               Report("reston&interval=2&resttime=5")};
    EXPECT_EQ(LinesStartingWith(lines, "ProcessStats "), expected);
    EXPECT_EQ(LinesStartingWith(lines, "Fennick attach").size(), 1u) << "loaded once";
    EXPECT_EQ(LinesStartingWith(lines, "Quillon attach").size(), 1u)
        << "the identifier is asked for once, then kept";
}

TEST_F(ViridelStats, TheSuiteIsFoundInTheFolderAboveTheProgramAndNotWithoutItsMark)
{
    const struct {
        const char *what;
        bool markAbove;  // Brumelo.exe in the folder above the program's
        bool reported;
    } cases[] = {
        {"Brumelo.exe above the program", true, true},
        {"the libraries without the suite's program", false, false},
    };
    CSuiteRegistration registration;
    registration.Remove();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(m_log.c_str());
        CTempTree tree(L"orvane-stats-parent");
        ASSERT_TRUE(InstallStandinSuite(tree.Path(), c.markAbove));
        CreateDirectoryW((tree.Path() + L"Eye care").c_str(), nullptr);
        const std::wstring programs = tree.Path() + L"Eye care\\";
        InstallPrograms(programs);
        // Libraries beside the program itself are not the suite's without its program.
        ASSERT_TRUE(InstallStandinSuite(programs, false));
        CScopedEnvironment log(STANDIN_LOG_VARIABLE, m_log.c_str());
        CStandinTrust trust(tree.Path());

        CLaunchedProgram program;
        HWND window = StartProgram(program, programs + L"OrvaneViridel.exe");
        ASSERT_NE(window, nullptr);
        ClickClient(window, kColourSwitch.x, kColourSwitch.y);
        CloseProgram(program, window);

        const std::vector<std::string> lines = ReadStandinLog(m_log);
        if (c.reported) {
            EXPECT_EQ(LinesStartingWith(lines, "ProcessStats "),
                      (std::vector<std::string>{Report("load"), Report("eyeon")}));
        } else {
            EXPECT_TRUE(lines.empty()) << "nothing loaded, nothing sent";
        }
    }
}

// The release zip unpacked into a folder that others can write to: whoever plants the
// suite's program and libraries beside the elevated program must not get them loaded, however
// they are signed. Reports come only from libraries of a named signer, in a folder that the
// administrators alone can change.
TEST_F(ViridelStats, OnlyANamedSignersLibrariesInAnAdministratorsFolderReport)
{
    const struct {
        const char *what;
        StandinSigning signing;
        bool administratorsFolder, signerNamed, reported;
    } cases[] = {
        {"signed, in the administrators' folder", StandinSigning::STANDIN, true, true, true},
        {"unsigned, in the administrators' folder", StandinSigning::UNSIGNED, true, true, false},
        {"signed, in a folder users can write to", StandinSigning::STANDIN, false, true, false},
        {"signed, no signer named", StandinSigning::STANDIN, true, false, false},
    };
    CSuiteRegistration registration;
    registration.Remove();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(m_log.c_str());
        CTempTree tree(L"orvane-stats-planted");
        InstallPrograms(tree.Path());
        ASSERT_TRUE(InstallStandinSuite(tree.Path(), true, c.signing));
        CScopedEnvironment log(STANDIN_LOG_VARIABLE, m_log.c_str());
        CStandinTrust trust(tree.Path());
        CScopedEnvironment folders(L"ORVANE_TEST_ADMIN_ONLY_FOLDERS",
                                   c.administratorsFolder ? tree.Path().c_str() : nullptr);
        CScopedEnvironment signers(L"ORVANE_TEST_TRUSTED_SIGNERS",
                                   c.signerNamed ? ORVANE_TEST_STANDIN_SIGNER : nullptr);

        CLaunchedProgram program;
        HWND window = StartProgram(program, tree.Path() + L"OrvaneViridel.exe");
        ASSERT_NE(window, nullptr);
        ClickClient(window, kColourSwitch.x, kColourSwitch.y);
        ClickClient(window, kColourSwitch.x, kColourSwitch.y);
        CloseProgram(program, window);

        const std::vector<std::string> lines = ReadStandinLog(m_log);
        if (c.reported) {
            EXPECT_EQ(
                LinesStartingWith(lines, "ProcessStats "),
                (std::vector<std::string>{Report("load"), Report("eyeon"), Report("eyeoff")}));
        } else {
            EXPECT_TRUE(lines.empty()) << "nothing loaded, nothing sent";
        }
    }
}

}  // namespace
