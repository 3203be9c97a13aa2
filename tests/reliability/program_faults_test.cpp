// Both programs facing faults: the daemon killed in the middle of a rest, settings files that
// are read-only or full of garbage, the "Brumelo" folder missing, and the eye-care program
// killed right after it switched the colour mode on. Neither program may crash, show a
// message or lose the user's colour.
#include "settings/settings_store.h"
#include "tests/fixtures/accessible_client.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/time_scaled_daemon.h"
#include "tests/fixtures/viridel_program.h"
#include "viridel/color_mode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

const UINT ID_COLOR_ON = 1007, ID_COLOR_OFF = 1008, ID_REMINDER_ON = 1009;
// The reminder switch's two halves in the main window's accessible object.
const LONG kReminderSwitchOff = 5, kReminderSwitchOn = 6;

// Whether a process of this name ran at any moment while the watch lived: one that starts
// and ends at once is missed by a single look at the process list.
class CProcessWatch {
public:
    explicit CProcessWatch(const wchar_t *exe)
        : m_thread([this, exe] {
              while (!m_bStop && !m_bSeen) {
                  if (!ProcessesNamed(exe).empty())
                      m_bSeen = true;
                  Sleep(1);
              }
          })
    {
    }
    ~CProcessWatch() { Stop(); }
    // Stops watching; true when one was seen.
    bool Stop()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_bSeen;
    }

private:
    std::atomic<bool> m_bStop{false}, m_bSeen{false};
    std::thread m_thread;
};

// Every visible top-level window of the process, whatever its class.
int VisibleWindows(DWORD processId)
{
    return static_cast<int>(ProcessWindows(processId).size());
}

// The daemon's full-screen rest window, if it shows one.
HWND RestWindowOf(DWORD processId)
{
    return ProcessWindowFitting(processId, nullptr, CoversTheScreen);
}

void WriteBytes(const std::wstring &path, const std::string &bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // Wine keeps the last profile file it read; make sure this one is read afresh.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
}

std::string Utf16WithByteOrderMark(const std::wstring &text)
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

using ProgramFaults = ViridelProgramTest;

TEST_F(ProgramFaults, DaemonKilledInTheMiddleOfARestComesBackWithTheEyeCareProgram)
{
    ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
    ASSERT_EQ(WriteSetting(L"interval", L"1"), 0);
    ASSERT_EQ(WriteSetting(L"resttime", L"5"), 0);
    CTimeScaledDaemon::SetPace(L"0", L"10");
    CLaunchedProgram daemon;
    const bool started = daemon.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel");
    CTimeScaledDaemon::SetPace(nullptr, nullptr);
    ASSERT_TRUE(started);
    const DWORD pid = GetProcessId(daemon.Process());
    // The prompt runs out by itself; the five-minute rest then lasts three seconds here.
    ASSERT_TRUE(WaitUntil([pid] { return RestWindowOf(pid) != nullptr; }, 60000)) << "no rest came";
    ASSERT_TRUE(TerminateProcess(daemon.Process(), 9));
    ASSERT_TRUE(daemon.WaitForExit(WAIT_DEADLINE_MS));
    EXPECT_TRUE(ProcessesNamed(L"OrvaneVigil.exe").empty());

    CLaunchedProgram viridel;
    HWND window = StartProgram(viridel);
    ASSERT_NE(window, nullptr);
    // The reminder is still recorded as on, so opening the program starts a daemon again.
    ASSERT_TRUE(WaitUntil([] { return !ProcessesNamed(L"OrvaneVigil.exe").empty(); }))
        << "no daemon came back";
    const std::vector<DWORD> daemons = ProcessesNamed(L"OrvaneVigil.exe");
    EXPECT_EQ(daemons.size(), 1u);
    EXPECT_EQ(ProcessImagePath(daemons[0]), ProductBinDir() + L"\\OrvaneVigil.exe");
    CloseProgram(viridel, window);
}

TEST_F(ProgramFaults, DamagedSettingsFilesCrashNeitherProgramAndReadAsTheyShould)
{
    std::string binary(64 * 1024, '\0');
    std::mt19937 random(11);
    for (char &c : binary)
        c = static_cast<char>(random());
    std::string text;
    while (text.size() < 1024 * 1024)
        text += "All work and no rest makes the eyes dry = true\r\n";
    const struct {
        const char *name;
        std::string bytes;
        bool readOnly;
        const wchar_t *run, *interval;
    } files[] = {
        {"read-only", "[eye]\r\nrun=true\r\ninterval=3\r\nresttime=5\r\n", true, L"true", L"3"},
        {"binary bytes", binary, false, L"", L""},
        {"1 MB of text", text, false, L"", L""},
        {"UTF-16 with a byte-order mark",
         Utf16WithByteOrderMark(L"[eye]\r\nrun=false\r\ninterval=4\r\nresttime=5\r\n"), false,
         L"false", L"4"},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        SetFileAttributesW(m_file.c_str(), FILE_ATTRIBUTE_NORMAL);
        WriteBytes(m_file, f.bytes);
        // Read-only as a user makes it; the tests run as root, for whom Wine writes such a
        // file all the same, so a handle that lets others only read keeps every write out.
        HANDLE readersOnly = INVALID_HANDLE_VALUE;
        if (f.readOnly) {
            SetFileAttributesW(m_file.c_str(), FILE_ATTRIBUTE_READONLY);
            readersOnly = CreateFileW(m_file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(readersOnly, INVALID_HANDLE_VALUE);
            EXPECT_EQ(WriteSetting(L"orirgb", L"1"), -2) << "the file can still be written";
        }
        EXPECT_EQ(Setting(L"run"), f.run);
        EXPECT_EQ(Setting(L"interval"), f.interval);

        // The daemon: on with a readable "true", otherwise it ends at once with 0.
        {
            CLaunchedProgram daemon;
            ASSERT_TRUE(daemon.Start(ProductBinDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
            DWORD code = 99;
            if (std::wstring(f.run) == L"true") {
                EXPECT_TRUE(StartsAndStaysUp(daemon.Process(), VIGIL_SINGLE_MUTEX, 3000))
                    << "the daemon ended";
            } else {
                EXPECT_TRUE(daemon.WaitForExit(WAIT_DEADLINE_MS, &code))
                    << "the daemon kept running";
                EXPECT_EQ(code, 0u);
            }
        }
        EndProcessesNamed(L"OrvaneVigil.exe");

        // The eye-care program: its window, the switches worked, and a normal end.
        CLaunchedProgram viridel;
        HWND window = StartProgram(viridel);
        ASSERT_NE(window, nullptr) << "no window";
        for (UINT command : {ID_COLOR_ON, ID_COLOR_OFF}) {
            SendMessageTimeoutW(window, WM_COMMAND, command, 0, SMTO_ABORTIFHUNG, 10000, nullptr);
            EXPECT_TRUE(viridel.IsRunning()) << "after command " << command;
        }
        EXPECT_EQ(VisibleWindows(GetProcessId(viridel.Process())), 1) << "a message was shown";
        if (f.readOnly) {
            EXPECT_EQ(FileBytes(), f.bytes) << "the read-only file was written";
            CloseHandle(readersOnly);
        }
        CloseProgram(viridel, window);
        DWORD code = 99;
        EXPECT_TRUE(viridel.WaitForExit(0, &code));
        EXPECT_EQ(code, 1u) << "not the program's normal end";
        EndProcessesNamed(L"OrvaneVigil.exe");
    }
    SetFileAttributesW(m_file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ProgramFaults, WithoutTheBrumeloFolderBothProgramsRunSilently)
{
    const std::wstring moved = m_folder + L".away";
    ASSERT_TRUE(MoveFileW(m_folder.c_str(), moved.c_str()));
    struct Restore {
        std::wstring from, to;
        ~Restore() { MoveFileW(from.c_str(), to.c_str()); }
    } restore = {moved, m_folder};

    CLaunchedProgram viridel;
    HWND window = StartProgram(viridel);
    ASSERT_NE(window, nullptr);
    const DWORD viridelId = GetProcessId(viridel.Process());
    // "run" cannot be recorded, so switching the reminder on starts no daemon (it would find
    // no switch and end at once) and registers none for the log-on; the switch stays off.
    CProcessWatch daemons(L"OrvaneVigil.exe");
    for (UINT command : {ID_COLOR_ON, ID_COLOR_OFF, ID_REMINDER_ON}) {
        SendMessageTimeoutW(window, WM_COMMAND, command, 0, SMTO_ABORTIFHUNG, 10000, nullptr);
        EXPECT_TRUE(viridel.IsRunning()) << "after command " << command;
    }
    // Each command has run by the time its call returns; a launched daemon would be in the
    // list by then.
    EXPECT_FALSE(daemons.Stop()) << "a daemon was started";
    EXPECT_EQ(AutorunValue(), L"(none)") << "the log-on entry was registered";
    {
        CComApartment com;
        CAccessibleClient client(window);
        ASSERT_TRUE(client);
        EXPECT_EQ(client.State(kReminderSwitchOff) & STATE_SYSTEM_INVISIBLE, 0)
            << "switch shows on";
        EXPECT_NE(client.State(kReminderSwitchOn) & STATE_SYSTEM_INVISIBLE, 0) << "switch shows on";
    }
    WaitUntil([] { return ProcessesNamed(L"OrvaneVigil.exe").empty(); });
    EXPECT_TRUE(ProcessesNamed(L"OrvaneVigil.exe").empty()) << "the daemon kept running";
    EXPECT_EQ(VisibleWindows(viridelId), 1) << "a message was shown";
    EXPECT_EQ(GetFileAttributesW(m_folder.c_str()), INVALID_FILE_ATTRIBUTES)
        << "a program created the folder";

    CLaunchedProgram daemon;
    ASSERT_TRUE(daemon.Start(ProductBinDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
    DWORD code = 99;
    EXPECT_TRUE(daemon.WaitForExit(WAIT_DEADLINE_MS, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(viridel.IsRunning());
    CloseProgram(viridel, window);
}

TEST_F(ProgramFaults, EyeCareProgramKilledRightAfterSwitchingTheColourOnStillGivesItBack)
{
    const COLORREF users = RGB(10, 20, 30);
    const INT index = COLOR_WINDOW;
    SetSysColors(1, &index, &users);
    ASSERT_EQ(WindowColourOfANewProgram(), users);
    {
        CLaunchedProgram viridel;
        HWND window = StartProgram(viridel);
        ASSERT_NE(window, nullptr);
        // Handled by the time the call returns; the program is killed at once.
        SendMessageTimeoutW(window, WM_COMMAND, ID_COLOR_ON, 0, SMTO_ABORTIFHUNG, 10000, nullptr);
        TerminateProcess(viridel.Process(), 9);
        ASSERT_TRUE(viridel.WaitForExit(WAIT_DEADLINE_MS));
    }
    EXPECT_EQ(WindowColourOfANewProgram(), VIRIDEL_GREEN);
    EXPECT_EQ(Setting(L"viridelmode"), L"true");
    EXPECT_EQ(Setting(L"orirgb"), L"1971210");

    // Opened again, the program finds its green and keeps the user's colour; switched off,
    // it gives that colour back.
    CLaunchedProgram viridel;
    HWND window = StartProgram(viridel);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Setting(L"orirgb"), L"1971210");
    SendMessageTimeoutW(window, WM_COMMAND, ID_COLOR_OFF, 0, SMTO_ABORTIFHUNG, 10000, nullptr);
    EXPECT_EQ(WindowColourOfANewProgram(), users);
    EXPECT_EQ(RegistryWindowColour(), L"10 20 30");
    CloseProgram(viridel, window);
}

}  // namespace
