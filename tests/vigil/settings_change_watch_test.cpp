// The daemon's watch on the settings folder and the scheduler that relies on it, against the
// real settings file of the Wine prefix: every change of the file is seen within one step,
// and a quiet folder reads as quiet.
#include "settings/settings_store.h"
#include "tests/fixtures/settings_file.h"
#include "vigil/rest_environment.h"
#include "vigil/rest_scheduler.h"
#include "vigil/settings_change_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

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
// the watch stays quiet for `ms`.
bool QuietFor(CSettingsChangeWatch &watch, DWORD ms)
{
    Sleep(100);
    while (watch.HasChanged())
        Sleep(100);
    return !ReportsAChangeWithin(watch, ms);
}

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

TEST_F(SettingsChangeWatch, WithoutTheFolderEveryStepReads)
{
    const std::wstring moved = m_folder + L".away";
    ASSERT_TRUE(MoveFileW(m_folder.c_str(), moved.c_str()));
    bool answers[3] = {};
    {
        CSettingsChangeWatch watch;
        for (bool &answer : answers)
            answer = watch.HasChanged();
    }
    ASSERT_TRUE(MoveFileW(moved.c_str(), m_folder.c_str()));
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

// The daemon's main thread serving the watch while it waits for the scheduler to end.
class CServingThread {
public:
    explicit CServingThread(CDesktopRestEnvironment &environment)
        : m_environment(environment), m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        environment.StartWatchingSettings();
        m_thread = CreateThread(nullptr, 0, Serve, this, 0, nullptr);
    }
    ~CServingThread()
    {
        SetEvent(m_done);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        CloseHandle(m_done);
    }

private:
    static DWORD WINAPI Serve(void *self)
    {
        auto *serving = static_cast<CServingThread *>(self);
        serving->m_environment.WatchSettingsUntil(serving->m_done);
        return 0;
    }

    CDesktopRestEnvironment &m_environment;
    HANDLE m_done;
    HANDLE m_thread = nullptr;
};

TEST_F(SchedulerOnTheRealFile, ASwitchChangeIsSeenWithinOneStepWhenEverItComes)
{
    const struct {
        int step;
        const wchar_t *run;
    } cases[] = {
        {1, L"false"}, {7, L"false"}, {59, L"TRUE"}, {60, L"false"}, {61, L""}, {150, L"false"},
    };
    // The watch asked at every step, and served by another thread as in the daemon.
    for (bool served : {false, true}) {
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
