// The daemon's watch on the settings folder and the scheduler that relies on it, against the
// real settings file of the Wine prefix: every change of the file is seen within one step,
// and a quiet folder reads as quiet.
#include "settings/settings_store.h"
#include "settings/settings_write_lock.h"
#include "tests/fixtures/settings_file.h"
#include "vigil/rest_environment.h"
#include "vigil/rest_scheduler.h"
#include "vigil/settings_change_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace {

// A step of the daemon's clock in this test, and the longest the platform may take to pass a
// change on to the watch: well inside one step of the daemon's real second.
const DWORD kStepMs = 20;
const DWORD kNoticeMs = 500;

// True as soon as the watch reports a change, false when none came within the time.
bool ReportsAChangeWithin(CSettingsChangeWatch &watch, DWORD ms)
{
    const DWORD start = GetTickCount();
    do {
        if (watch.HasChanged())
            return true;
        Sleep(5);
    } while (GetTickCount() - start < ms);
    return false;
}

// Waits until the platform has delivered everything of the last change, then tells whether
// the watch stays quiet for `ms`. A watch that reports changes for two seconds on end sees
// nothing and answers yes to everything: not quiet.
bool QuietFor(CSettingsChangeWatch &watch, DWORD ms)
{
    Sleep(100);
    for (int drained = 0; watch.HasChanged(); ++drained) {
        if (drained == 20)
            return false;
        Sleep(100);
    }
    return !ReportsAChangeWithin(watch, ms);
}

// A thread serving a watch until it goes, as the daemon's main thread serves it while it
// waits for the worker.
class CServingThread {
public:
    explicit CServingThread(CSettingsChangeWatch &watch)
        : CServingThread([&watch] { watch.StartServed(); },
                         [&watch](HANDLE until) { watch.ServeUntil(until); })
    {
    }
    explicit CServingThread(CDesktopRestEnvironment &environment)
        : CServingThread([&environment] { environment.StartWatchingSettings(); },
                         [&environment](HANDLE until) { environment.WatchSettingsUntil(until); })
    {
    }
    ~CServingThread()
    {
        SetEvent(m_done);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        CloseHandle(m_done);
    }

private:
    CServingThread(const std::function<void()> &start, std::function<void(HANDLE)> serve)
        : m_serve(std::move(serve)), m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        start();
        m_thread = CreateThread(nullptr, 0, Serve, this, 0, nullptr);
    }
    static DWORD WINAPI Serve(void *self)
    {
        auto *serving = static_cast<CServingThread *>(self);
        serving->m_serve(serving->m_done);
        return 0;
    }

    std::function<void(HANDLE)> m_serve;
    HANDLE m_done;
    HANDLE m_thread = nullptr;
};

using SettingsChangeWatch = SettingsFileTest;

TEST_F(SettingsChangeWatch, EveryChangeOfTheFileIsReportedAndAQuietFolderIsQuiet)
{
    ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
    CSettingsChangeWatch watch;
    EXPECT_TRUE(watch.HasChanged()) << "the first answer starts the watch";
    EXPECT_TRUE(QuietFor(watch, 300));

    const std::wstring replacement = m_folder + L"\\OrvaneViridel.new";
    const struct {
        const char *name;
        std::function<void()> change;
    } changes[] = {
        {"a value written", [] { WriteSetting(L"interval", L"3"); }},
        {"the switch turned off", [] { WriteSetting(L"run", L"false"); }},
        {"the file removed", [this] { DeleteFileW(m_file.c_str()); }},
        {"the file created", [] { WriteSetting(L"run", L"true"); }},
        {"the file replaced by another",
         [&] {
             WritePrivateProfileStringW(L"eye", L"run", L"false", replacement.c_str());
             MoveFileExW(replacement.c_str(), m_file.c_str(), MOVEFILE_REPLACE_EXISTING);
         }},
    };
    for (const auto &c : changes) {
        c.change();
        EXPECT_TRUE(ReportsAChangeWithin(watch, kNoticeMs)) << c.name;
        EXPECT_TRUE(QuietFor(watch, 200)) << "after " << c.name;
    }

    // Another folder's files are not the settings.
    std::wstring appData;
    ASSERT_TRUE(GetAppDataFolder(appData));
    const std::wstring elsewhere = appData + L"OrvaneWatchTest.ini";
    WritePrivateProfileStringW(L"eye", L"run", L"false", elsewhere.c_str());
    EXPECT_TRUE(QuietFor(watch, 300)) << "a file outside the folder counted";
    DeleteFileW(elsewhere.c_str());
}

// The folder itself changes under the watch: missing when the watch starts and appearing
// later (made, or renamed into place), or replaced by another folder renamed into its place.
// Each time the change counts, the watch goes on with the folder that now has the name, and
// the old folder's file counts no more. Served by a thread as in the daemon, and asked alone.
TEST_F(SettingsChangeWatch, AFolderThatAppearsOrIsReplacedIsWatchedFromThenOn)
{
    const std::wstring away = m_folder + L".away";
    const std::wstring fresh = m_folder + L".new";
    const auto move = [](const std::wstring &from, const std::wstring &to) {
        ASSERT_TRUE(MoveFileW(from.c_str(), to.c_str())) << "error " << GetLastError();
    };
    const struct {
        const char *name;
        std::function<void()> before;  // before the watch starts
        std::function<void()> change;  // while it watches
    } cases[] = {
        {"missing at start, then renamed into place", [&] { move(m_folder, away); },
         [&] { move(away, m_folder); }},
        {"missing at start, then made", [&] { move(m_folder, away); },
         [&] { ASSERT_TRUE(CreateDirectoryW(m_folder.c_str(), nullptr)); }},
        {"replaced by a rename", [&] { ASSERT_TRUE(CreateDirectoryW(fresh.c_str(), nullptr)); },
         [&] {
             move(m_folder, away);
             move(fresh, m_folder);
         }},
    };
    for (bool served : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << (served ? "served: " : "asked: ") << c.name);
            // Each case on a folder new to the platform: under Wine a notification armed on a
            // folder with a past of renames (the replacement of an earlier case, renamed away
            // and back) once reported nothing at all.
            const std::wstring used = m_folder + L".used";
            DeleteFileW(m_file.c_str());
            DeleteFileW(CSettingsWriteLock::LockFileFor(m_file).c_str());
            move(m_folder, used);
            ASSERT_TRUE(RemoveDirectoryW(used.c_str()));
            ASSERT_TRUE(CreateDirectoryW(m_folder.c_str(), nullptr));
            WritePrivateProfileStringW(nullptr, nullptr, nullptr, m_file.c_str());
            ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
            c.before();
            {
                CSettingsChangeWatch watch;
                std::unique_ptr<CServingThread> serving;
                if (served)
                    serving = std::make_unique<CServingThread>(watch);
                EXPECT_TRUE(watch.HasChanged()) << "the first answer";
                EXPECT_TRUE(QuietFor(watch, 200)) << "before the change";
                c.change();
                EXPECT_TRUE(ReportsAChangeWithin(watch, kNoticeMs)) << "the folder's change";
                EXPECT_TRUE(QuietFor(watch, 200)) << "after the folder's change";
                // Wine caches the last profile file it read; the folder is another now.
                WritePrivateProfileStringW(nullptr, nullptr, nullptr, m_file.c_str());
                ASSERT_EQ(WriteSetting(L"interval", L"3"), 0);
                EXPECT_TRUE(ReportsAChangeWithin(watch, kNoticeMs)) << "a write after it";
                EXPECT_TRUE(QuietFor(watch, 200)) << "after the write";
                const std::wstring oldFile = away + L"\\OrvaneViridel.ini";
                if (GetFileAttributesW(away.c_str()) != INVALID_FILE_ATTRIBUTES) {
                    WritePrivateProfileStringW(L"eye", L"run", L"false", oldFile.c_str());
                    EXPECT_TRUE(QuietFor(watch, 200)) << "the old folder's file counted";
                }
            }
            const std::wstring awayFile = away + L"\\OrvaneViridel.ini";
            DeleteFileW(awayFile.c_str());
            DeleteFileW(CSettingsWriteLock::LockFileFor(awayFile).c_str());
            RemoveDirectoryW(away.c_str());
            RemoveDirectoryW(fresh.c_str());
            ASSERT_NE(GetFileAttributesW(m_folder.c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }
}

// Arms nothing the first `s_lRefusals` times, as Windows answers for a removed folder.
volatile LONG s_lRefusals = 0;
BOOL WINAPI RefusingRearm(HANDLE notification)
{
    if (InterlockedDecrement(&s_lRefusals) >= 0)
        return FALSE;
    return FindNextChangeNotification(notification);
}

TEST_F(SettingsChangeWatch, ANotificationThePlatformEndsIsArmedAnewTheWindowsAnswerThroughASeam)
{
    const ChangeNotificationRearm saved = g_pfnRearmChangeNotification;
    g_pfnRearmChangeNotification = RefusingRearm;
    for (bool served : {true, false}) {
        SCOPED_TRACE(served ? "served" : "asked");
        ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
        CSettingsChangeWatch watch;
        std::unique_ptr<CServingThread> serving;
        if (served)
            serving = std::make_unique<CServingThread>(watch);
        EXPECT_TRUE(watch.HasChanged()) << "the first answer";
        EXPECT_TRUE(QuietFor(watch, 200)) << "before the notification ended";
        InterlockedExchange(&s_lRefusals, 1);
        ASSERT_EQ(WriteSetting(L"interval", L"3"), 0);
        EXPECT_TRUE(ReportsAChangeWithin(watch, kNoticeMs)) << "the write that ended it";
        EXPECT_LE(s_lRefusals, 0) << "the notification was never armed again";
        EXPECT_TRUE(QuietFor(watch, 200)) << "the watch was given up";
        ASSERT_EQ(WriteSetting(L"interval", L"4"), 0);
        EXPECT_TRUE(ReportsAChangeWithin(watch, kNoticeMs)) << "a write after it";
    }
    InterlockedExchange(&s_lRefusals, 0);
    g_pfnRearmChangeNotification = saved;
}

HRESULT WINAPI FailingFolderQuery(HWND, int, HANDLE, DWORD, LPWSTR)
{
    return E_FAIL;
}

TEST_F(SettingsChangeWatch, WithoutTheApplicationDataFolderEveryStepReads)
{
    const AppDataFolderQuery saved = g_pfnQueryAppDataFolder;
    g_pfnQueryAppDataFolder = FailingFolderQuery;
    wchar_t appData[MAX_PATH] = {};
    GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
    SetEnvironmentVariableW(L"APPDATA", nullptr);
    bool answers[3] = {};
    {
        CSettingsChangeWatch watch;
        for (bool &answer : answers)
            answer = watch.HasChanged();
    }
    SetEnvironmentVariableW(L"APPDATA", appData);
    g_pfnQueryAppDataFolder = saved;
    for (bool answer : answers)
        EXPECT_TRUE(answer);
}

// The daemon's own environment with a shorter step; actions run at chosen steps, at the start
// of the step's sleep, as a write from the eye-care program lands in the middle of one.
class CShortStepEnvironment : public CDesktopRestEnvironment {
public:
    CShortStepEnvironment() : CDesktopRestEnvironment(kStepMs) {}
    void Sleep(DWORD milliseconds) override
    {
        auto action = atStep.find(++steps);
        if (action != atStep.end())
            action->second();
        if (steps == 1000)
            WriteSetting(L"run", L"false");  // a runaway scheduler ends all the same
        CDesktopRestEnvironment::Sleep(milliseconds);
    }
    INT_PTR RunPrompt(int) override { return 1; }

    int steps = 0;
    std::map<int, std::function<void()>> atStep;
};

using SchedulerOnTheRealFile = SettingsFileTest;

TEST_F(SchedulerOnTheRealFile, ASwitchChangeIsSeenWithinOneStepWhenEverItComes)
{
    const struct {
        int step;
        const wchar_t *run;
    } cases[] = {
        {1, L"false"}, {7, L"false"}, {59, L"TRUE"}, {60, L"false"}, {61, L""}, {150, L"false"},
    };
    // The watch asked at every step, and served by another thread as in the daemon.
    for (bool served : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << (served ? "served" : "asked")
                                            << ", \"run\" changed in step " << c.step);
            ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
            ASSERT_EQ(WriteSetting(L"interval", L"1"), 0);
            ASSERT_EQ(WriteSetting(L"resttime", L"5"), 0);
            CShortStepEnvironment environment;
            std::unique_ptr<CServingThread> serving;
            if (served)
                serving = std::make_unique<CServingThread>(environment);
            // Other keys change on the way without ending anything.
            environment.atStep[c.step / 2] = [] { WriteSetting(L"interval", L"2"); };
            const wchar_t *run = c.run;
            environment.atStep[c.step] = [run] { WriteSetting(L"run", run); };
            (new CViridel(environment))->Run();
            EXPECT_EQ(environment.steps, c.step);
        }
    }
}

}  // namespace
