// The reminder switch's own steps, in the test's process: the daemon's path is built whole
// or not at all, a running daemon is ended only while its process id still names the
// daemon, and the download page is opened before the call returns.
#include "settings/settings_store.h"
#include "tests/fixtures/browser_recorder.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/viridel_program.h"
#include "viridel/build_settings.h"
#include "viridel/reminder_switch.h"
#include "viridel/web_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring ModulePath(HMODULE module)
{
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size())));
    return path;
}

std::wstring FolderOf(const std::wstring &path)
{
    return path.substr(0, path.find_last_of(L'\\'));
}

TEST(DaemonPath, IsTheDaemonBesideTheModuleOrNothingWhenThatPathCannotBeHadWhole)
{
    EXPECT_EQ(DaemonPathBeside(nullptr), FolderOf(ModulePath(nullptr)) + L"\\OrvaneVigil.exe");
    EXPECT_EQ(DaemonPath(), DaemonPathBeside(nullptr));
    // No file name at all: not "OrvaneVigil.exe" looked for in the current folder.
    EXPECT_EQ(DaemonPathBeside(reinterpret_cast<HMODULE>(0x7ff0000)), L"");

    // A library whose path is longer than a path buffer holds: the cut path names another
    // folder ("...\xxxxx" of "...\xxxxxxxxxx").
    CScratchFolder scratch(L"orvane-long-path");
    std::wstring folder = L"\\\\?\\" + scratch.Path();
    for (int i = 0; i < 3; ++i) {
        folder += L"\\" + std::wstring(100, wchar_t(L'a' + i));
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    }
    const std::wstring library = folder + L"\\companion_sample_lib.dll";
    ASSERT_TRUE(CopyFileW((FolderOf(ModulePath(nullptr)) + L"\\companion_sample_lib.dll").c_str(),
                          library.c_str(), FALSE));
    HMODULE loaded = LoadLibraryExW(library.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(loaded, nullptr) << GetLastError();
    ASSERT_GE(ModulePath(loaded).size(), size_t(MAX_PATH));
    EXPECT_EQ(DaemonPathBeside(loaded), L"");
    FreeLibrary(loaded);
    RemoveTree(L"\\\\?\\" + scratch.Path());
}

// A program that is not the daemon: the daemon's own file under another name, which runs
// as long as the reminder is on.
class EndingTheDaemon : public SettingsFileTest {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
        ASSERT_EQ(WriteSetting(L"interval", L"2"), 0);
        ASSERT_EQ(WriteSetting(L"resttime", L"5"), 0);
    }
    bool StartAs(CLaunchedProgram &program, const std::wstring &path)
    {
        if (!CopyFileW((ProductBinDir() + L"\\OrvaneVigil.exe").c_str(), path.c_str(), FALSE))
            return false;
        return program.Start(path, L"-OrvaneViridel") && !program.WaitForExit(1500);
    }
    CScratchFolder m_scratch{L"orvane-end-daemon"};
};

TEST_F(EndingTheDaemon, OnlyAProcessThatStillRunsTheDaemonsFileIsEnded)
{
    const struct {
        const wchar_t *file;
        bool ended;
    } cases[] = {
        {L"Unrelated.exe", false},   // the id was reused by another program
        {L"orvanevigil.EXE", true},  // letter case does not matter
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.file)));
        CLaunchedProgram program;
        ASSERT_TRUE(StartAs(program, m_scratch.Path() + L"\\" + c.file));
        const DWORD id = GetProcessId(program.Process());
        EXPECT_EQ(EndProcessNamed(id, L"OrvaneVigil.exe"), c.ended);
        if (c.ended) {
            DWORD code = 99;
            EXPECT_TRUE(program.WaitForExit(0, &code)) << "waited for its end";
            EXPECT_EQ(code, 0u);
        } else {
            EXPECT_TRUE(program.IsRunning());
        }
    }
    // A process that has ended names nothing, even while a handle keeps its id taken.
    CLaunchedProgram ended;
    ASSERT_TRUE(StartAs(ended, m_scratch.Path() + L"\\OrvaneVigil.exe"));
    const DWORD id = GetProcessId(ended.Process());
    TerminateProcess(ended.Process(), 3);
    ASSERT_TRUE(ended.WaitForExit(5000));
    EXPECT_FALSE(EndProcessNamed(id, L"OrvaneVigil.exe"));
}

SHELLEXECUTEINFOW g_asked;
bool g_handedOn;
BOOL WINAPI RecordShellExecute(SHELLEXECUTEINFOW *info)
{
    g_asked = *info;
    g_handedOn = ShellExecuteExW(info) != FALSE;
    return g_handedOn;
}

// Not elevated, the program opens the page with ShellExecuteExW (viridel/web_page.h).
TEST(DownloadPage, IsOpenedThroughTheShellBeforeTheCallReturns)
{
    CBrowserRecorder browser;
    const WebPageCalls saved = g_webPageCalls;
    g_webPageCalls.isElevated = [] { return false; };
    g_webPageCalls.shellExecuteEx = RecordShellExecute;
    const bool opened = OpenDownloadPage();
    g_webPageCalls = saved;
    ASSERT_TRUE(opened);
    // Without this the shell may hand the page on from a thread of its own, which the
    // program's end right after would cut off.
    EXPECT_TRUE(g_asked.fMask & SEE_MASK_NOASYNC);
    EXPECT_STREQ(g_asked.lpVerb, L"open");
    EXPECT_STREQ(g_asked.lpFile, ORVANE_DOWNLOAD_URL);
    EXPECT_EQ(g_asked.nShow, SW_SHOW);
    EXPECT_TRUE(g_handedOn);
    EXPECT_TRUE(WaitUntil([&] { return !browser.Pages().empty(); }, 5000));
    ASSERT_EQ(browser.Pages().size(), 1u);
    EXPECT_EQ(browser.Pages()[0], ORVANE_DOWNLOAD_URL);
}

}  // namespace
