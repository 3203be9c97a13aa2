// The rest scheduler driven through a fake environment whose clock is the count of one-second
// sleeps, against the real settings file of the Wine prefix.
#include "settings/settings_store.h"
#include "tests/fixtures/settings_file.h"
#include "tests/vigil/fake_rest_environment.h"
#include "vigil/rest_environment.h"
#include "vigil/rest_scheduler.h"

#include <gtest/gtest.h>

#include <objbase.h>

namespace {

// Whether this thread is in a COM apartment: a first initialisation answers S_OK, a second
// S_FALSE. The probe's own initialisation is undone either way.
bool ThreadInComApartment()
{
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(result))
        CoUninitialize();
    return result == S_FALSE;
}

using Event = CFakeRestEnvironment::Event;

class RestScheduler : public SettingsFileTest {
protected:
    void Settings(const wchar_t *run, const wchar_t *interval, const wchar_t *rest)
    {
        ASSERT_EQ(WriteSetting(L"run", run), 0);
        ASSERT_EQ(WriteSetting(L"interval", interval), 0);
        ASSERT_EQ(WriteSetting(L"resttime", rest), 0);
    }
    // Runs the scheduler on this thread; it deletes itself before returning.
    int RunScheduler()
    {
        CViridel *worker = new CViridel(env);
        return worker->Run();
    }
    static void SwitchOff() { WriteSetting(L"run", L"false"); }

    CFakeRestEnvironment env;
};

TEST_F(RestScheduler, FirstDueEventComesAfterIntervalTimes3600Passes)
{
    struct Case {
        const wchar_t *interval;
        int dueStep, hours;
    } cases[] = {
        {L"1", 3600, 1},
        {L"23", 82800, 23},
        {L"4294967297", 3600, 1},  // only the low 32 bits count
        {L" +2 hours", 7200, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "interval \"" << std::string(c.interval, c.interval + wcslen(c.interval))
                     << "\"");
        env = CFakeRestEnvironment();
        Settings(L"true", c.interval, L"5");
        env.duringPrompt = SwitchOff;
        EXPECT_EQ(RunScheduler(), CThreadBase::kReleasedItself);
        std::vector<Event> expected = {
            {"call", c.dueStep, 0}, {"fullscreen", c.dueStep, 0}, {"prompt", c.dueStep, c.hours}};
        EXPECT_EQ(env.events, expected) << Describe(env.events);
        EXPECT_EQ(env.steps, c.dueStep);
        EXPECT_EQ(env.sleepLengths, std::vector<DWORD>{1000});
    }
}

TEST_F(RestScheduler, ValuesItDoesNotAcceptEndTheWorkerAtStart)
{
    struct Case {
        const wchar_t *run, *interval, *rest;
    } cases[] = {
        {L"true", L"0", L"5"},   {L"true", L"24", L"5"}, {L"true", L"", L"5"},
        {L"true", L"abc", L"5"}, {L"true", L"-1", L"5"}, {L"true", L"2", L"0"},
        {L"true", L"2", L""},    {L"true", L"2", L"x"},  {L"true", L"4294967296", L"5"},
        {L"TRUE", L"2", L"5"},   {L"truex", L"2", L"5"}, {L"", L"2", L"5"},
        {L"false", L"2", L"5"},  {L"1", L"2", L"5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "run/interval/resttime row " << (&c - cases));
        env = CFakeRestEnvironment();
        Settings(c.run, c.interval, c.rest);
        EXPECT_EQ(RunScheduler(), CThreadBase::kReleasedItself);
        EXPECT_EQ(env.steps, 0);
        EXPECT_TRUE(env.events.empty()) << Describe(env.events);
    }
}

TEST_F(RestScheduler, MissingFileEndsTheWorkerAtStart)
{
    EXPECT_EQ(RunScheduler(), CThreadBase::kReleasedItself);
    EXPECT_EQ(env.steps, 0);
}

TEST_F(RestScheduler, SwitchTurnedOffWhileCountingEndsWithinOnePass)
{
    Settings(L"true", L"1", L"5");
    env.atStep[10] = SwitchOff;
    RunScheduler();
    EXPECT_EQ(env.steps, 10);
    EXPECT_TRUE(env.events.empty());
}

TEST_F(RestScheduler, ComLivesAsLongAsTheWorkerAndTheDialogsArePreparedAtTheFirstDueEvent)
{
    ASSERT_FALSE(ThreadInComApartment());
    Settings(L"true", L"1", L"5");
    env.promptAnswers = {PROMPT_SKIPPED};
    bool whileCounting = false, inFirstPrompt = false, inSecondPrompt = false;
    env.atStep[10] = [&] { whileCounting = ThreadInComApartment(); };
    env.duringPrompt = [&] {
        if (env.steps == 3600) {
            inFirstPrompt = ThreadInComApartment();
        } else {
            inSecondPrompt = ThreadInComApartment();
            SwitchOff();
        }
    };
    RunScheduler();
    EXPECT_TRUE(whileCounting);
    EXPECT_TRUE(inFirstPrompt);
    EXPECT_TRUE(inSecondPrompt);
    // Once, before the first due event's first question.
    EXPECT_EQ(env.preparedAt, std::vector<size_t>{0});
    EXPECT_FALSE(ThreadInComApartment()) << "the worker's end left its apartment open";

    // A worker that ends without a due event prepares nothing, and leaves a thread's COM as
    // it found it.
    env = CFakeRestEnvironment();
    Settings(L"true", L"1", L"5");
    env.atStep[5] = SwitchOff;
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    RunScheduler();
    EXPECT_TRUE(env.preparedAt.empty());
    EXPECT_TRUE(ThreadInComApartment()) << "the worker ended an apartment it did not start";
    CoUninitialize();
}

TEST_F(RestScheduler, EveryOutcomeOfADueEventWaitsAFullIntervalAgain)
{
    Settings(L"true", L"1", L"5");
    // Skipped for a full-screen program, then declined, then taken at once, then run out.
    env.fullScreenAnswers = {true, false, false, false};
    env.promptAnswers = {PROMPT_SKIPPED, PROMPT_REST_NOW, PROMPT_RAN_OUT};
    env.atStep[5 * 3600 - 1] = SwitchOff;
    RunScheduler();
    std::vector<Event> expected = {
        {"call", 3600, 0},        {"fullscreen", 3600, 0},  {"call", 7200, 0},
        {"fullscreen", 7200, 0},  {"prompt", 7200, 1},      {"call", 10800, 0},
        {"fullscreen", 10800, 0}, {"prompt", 10800, 1},     {"rest", 10800, 5},
        {"call", 14400, 0},       {"fullscreen", 14400, 0}, {"prompt", 14400, 1},
        {"call", 14400, 0},       {"rest", 14400, 5},
    };
    EXPECT_EQ(env.events, expected) << Describe(env.events);
    EXPECT_EQ(env.steps, 5 * 3600 - 1);
}

TEST_F(RestScheduler, ACallHoldsTheDueRestBackAndItsEndBringsThePromptWithinFourSteps)
{
    Settings(L"true", L"1", L"5");
    // On from long before the due moment until step 3609.
    env.callOn = [this] { return env.steps < 3609; };
    env.atStep[3612 + 3600 + 1] = SwitchOff;
    RunScheduler();
    // Nothing is asked before the due moment; the counter goes on while the rest waits, and
    // the next interval starts when the prompt closes.
    std::vector<Event> expected = {
        {"call", 3600, 1},        {"call", 3604, 1},       {"call", 3608, 1},
        {"call", 3612, 0},        {"fullscreen", 3612, 0}, {"prompt", 3612, 1},
        {"call", 3612 + 3600, 0}, {"fullscreen", 7212, 0}, {"prompt", 7212, 1},
    };
    EXPECT_EQ(env.events, expected) << Describe(env.events);
}

TEST_F(RestScheduler, APromptEndedDuringACallRestsOnlyWhenTheUserAskedForIt)
{
    const int kCallEnds = 3600 + 10;
    struct Case {
        const char *name;
        INT_PTR first;
        std::vector<Event> expected;
    } cases[] = {
        {"ran out: no rest, the prompt again after the call",
         PROMPT_RAN_OUT,
         {{"call", 3600, 0},
          {"fullscreen", 3600, 0},
          {"prompt", 3600, 1},
          {"call", 3600, 1},
          {"call", 3604, 1},
          {"call", 3608, 1},
          {"call", 3612, 0},
          {"fullscreen", 3612, 0},
          {"prompt", 3612, 1},
          {"call", 3612, 0},
          {"rest", 3612, 5}}},
        {"立即休息: the rest at once",
         PROMPT_REST_NOW,
         {{"call", 3600, 0}, {"fullscreen", 3600, 0}, {"prompt", 3600, 1}, {"rest", 3600, 5}}},
        {"skipped: the next interval",
         PROMPT_SKIPPED,
         {{"call", 3600, 0}, {"fullscreen", 3600, 0}, {"prompt", 3600, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        env = CFakeRestEnvironment();
        Settings(L"true", L"1", L"5");
        // The call begins while the first prompt is open.
        bool call = false;
        env.callOn = [&call] { return call; };
        int prompts = 0;
        env.duringPrompt = [&] { call = ++prompts == 1; };
        env.promptAnswers = {c.first, PROMPT_RAN_OUT};
        env.atStep[kCallEnds] = [&call] { call = false; };
        env.atStep[3700] = SwitchOff;
        RunScheduler();
        EXPECT_EQ(env.events, c.expected) << Describe(env.events);
    }
}

// The events but the call checks, which come every four steps while a rest waits.
std::vector<Event> WithoutCallChecks(const std::vector<Event> &events)
{
    std::vector<Event> left;
    for (const Event &e : events) {
        if (e.what != "call")
            left.push_back(e);
    }
    return left;
}

TEST_F(RestScheduler, ACallThatNeverEndsHoldsThePromptBackOneIntervalAtMost)
{
    // Due at 3600, shown one interval late at 7200; the next interval starts when it closes.
    struct Case {
        const char *name;
        INT_PTR late;
        std::vector<Event> expected;
    } cases[] = {
        {"ran out: no rest",
         PROMPT_RAN_OUT,
         {{"fullscreen", 7200, 0}, {"prompt", 7200, 1}, {"fullscreen", 14400, 0}}},
        {"立即休息: the rest",
         PROMPT_REST_NOW,
         {{"fullscreen", 7200, 0},
          {"prompt", 7200, 1},
          {"rest", 7200, 5},
          {"fullscreen", 14400, 0}}},
        {"skipped: no rest",
         PROMPT_SKIPPED,
         {{"fullscreen", 7200, 0}, {"prompt", 7200, 1}, {"fullscreen", 14400, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        env = CFakeRestEnvironment();
        Settings(L"true", L"1", L"5");
        env.callOn = [] { return true; };
        env.promptAnswers = {c.late};
        // The second late prompt skipped for a full-screen program, so that it ends the run.
        env.fullScreenAnswers = {false, true};
        env.atStep[14401] = SwitchOff;
        RunScheduler();
        EXPECT_EQ(WithoutCallChecks(env.events), c.expected) << Describe(env.events);
        // Held back from each due moment on, a look every four steps, and one more after a
        // prompt that ran out.
        ASSERT_FALSE(env.events.empty());
        EXPECT_EQ(env.events[0], (Event{"call", 3600, 1}));
        EXPECT_EQ(env.events.size() - c.expected.size(),
                  2u * (3600 / 4 + 1) + (c.late == PROMPT_RAN_OUT ? 1 : 0));
    }
}

TEST_F(RestScheduler, WhileARestWaitsForACallTheSwitchStillEndsTheWorkerWithinAStep)
{
    Settings(L"true", L"1", L"5");
    env.callOn = [] { return true; };
    env.atStep[3602] = SwitchOff;
    RunScheduler();
    EXPECT_EQ(env.steps, 3602);
    std::vector<Event> expected = {{"call", 3600, 1}};
    EXPECT_EQ(env.events, expected) << Describe(env.events);
}

TEST_F(RestScheduler, AFullScreenProgramAtTheCallsEndSkipsTheRestAndRestartsTheCount)
{
    Settings(L"true", L"1", L"5");
    env.callOn = [this] { return env.steps < 3601; };
    env.fullScreenAnswers = {true};
    env.atStep[3604 + 3600 + 1] = SwitchOff;
    RunScheduler();
    std::vector<Event> expected = {
        {"call", 3600, 1}, {"call", 3604, 0},       {"fullscreen", 3604, 0},
        {"call", 7204, 0}, {"fullscreen", 7204, 0}, {"prompt", 7204, 1},
    };
    EXPECT_EQ(env.events, expected) << Describe(env.events);
}

TEST_F(RestScheduler, ChangedTimesTakeEffectOnlyAfterTheNextDueEvent)
{
    Settings(L"true", L"2", L"5");
    env.promptAnswers = {0, 0};
    env.atStep[3600] = [] {
        WriteSetting(L"interval", L"1");
        WriteSetting(L"resttime", L"9");
    };
    env.atStep[7200 + 3600 + 1] = SwitchOff;
    RunScheduler();
    std::vector<Event> expected = {
        {"call", 7200, 0},  {"fullscreen", 7200, 0},  {"prompt", 7200, 2},  {"rest", 7200, 5},
        {"call", 10800, 0}, {"fullscreen", 10800, 0}, {"prompt", 10800, 1}, {"rest", 10800, 9},
    };
    EXPECT_EQ(env.events, expected) << Describe(env.events);
}

TEST_F(RestScheduler, BadValuesReadAfterADueEventEndTheWorker)
{
    struct Case {
        const wchar_t *key, *value;
    } cases[] = {
        {L"interval", L"24"},
        {L"interval", L""},
        {L"resttime", L"0"},
        {L"resttime", L"-3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
        env = CFakeRestEnvironment();
        Settings(L"true", L"1", L"5");
        env.duringPrompt = [&c] { WriteSetting(c.key, c.value); };
        RunScheduler();
        EXPECT_EQ(env.steps, 3600);
        EXPECT_EQ(env.events.size(), 3u) << Describe(env.events);
    }
}

TEST_F(RestScheduler, SwitchTurnedOffDuringTheRestEndsTheWorkerWhenTheRestIsOver)
{
    Settings(L"true", L"1", L"5");
    env.promptAnswers = {0};
    env.duringRest = SwitchOff;
    RunScheduler();
    std::vector<Event> expected = {
        {"call", 3600, 0}, {"fullscreen", 3600, 0}, {"prompt", 3600, 1}, {"rest", 3600, 5}};
    EXPECT_EQ(env.events, expected) << Describe(env.events);
    EXPECT_EQ(env.steps, 3600);
}

TEST_F(RestScheduler, ValuesHiddenByARewriteInAnotherProcessDoNotEndTheWorker)
{
    // Another process's write empties the file before writing it again; here it ends
    // while the scheduler's read waits.
    const std::string whole = "[eye]\r\nrun=true\r\ninterval=1\r\nresttime=5\r\n";
    CSettingsPauseRecorder pauses;
    const auto caughtInARewrite = [this, &pauses, whole] {
        SetFileBytes("");
        pauses.duringPause = [this, whole] { SetFileBytes(whole); };
    };

    // The switch, polled while counting.
    Settings(L"true", L"1", L"5");
    env.atStep[10] = caughtInARewrite;
    env.atStep[20] = SwitchOff;
    RunScheduler();
    EXPECT_EQ(env.steps, 20);
    EXPECT_EQ(pauses.Pauses(), 1);

    // The timing values, read again after a due event.
    env = CFakeRestEnvironment();
    pauses.Reset();
    Settings(L"true", L"1", L"5");
    int prompts = 0;
    env.duringPrompt = [&] {
        if (++prompts == 1)
            caughtInARewrite();
        else
            SwitchOff();
    };
    RunScheduler();
    std::vector<Event> expected = {
        {"call", 3600, 0}, {"fullscreen", 3600, 0}, {"prompt", 3600, 1},
        {"call", 7200, 0}, {"fullscreen", 7200, 0}, {"prompt", 7200, 1},
    };
    EXPECT_EQ(env.events, expected) << Describe(env.events);
    EXPECT_EQ(pauses.Pauses(), 1);
}

// An environment whose settings folder reports a change only at the chosen step, as if its
// notification had missed every write: otherwise only the scheduler's own once-a-minute
// read can see the switch.
class CQuietFolderEnvironment : public CFakeRestEnvironment {
public:
    bool SettingsMayHaveChanged() override { return changeAtStep > 0 && steps == changeAtStep; }
    int changeAtStep = 0;
};

TEST_F(RestScheduler, SwitchIsReadOnAChangeAtLeastOnceAMinuteAndAfterEveryDueEvent)
{
    const int kDuringPrompt = -1;
    struct Case {
        int offAtStep, changeAtStep, endStep;
    } cases[] = {
        {10, 0, 60},  // the first minute's read
        {60, 0, 60},  // written in the step that reaches the minute
        {61, 0, 120},
        {10, 30, 30},                 // a reported change is read at once
        {40, 30, 90},                 // and the minute counts from that read
        {kDuringPrompt, 3590, 3600},  // read right after the rest, whenever the last read was
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "off at step " << c.offAtStep << ", change at step " << c.changeAtStep);
        CQuietFolderEnvironment quiet;
        quiet.changeAtStep = c.changeAtStep;
        Settings(L"true", L"1", L"5");
        if (c.offAtStep == kDuringPrompt)
            quiet.duringPrompt = SwitchOff;
        else
            quiet.atStep[c.offAtStep] = SwitchOff;
        (new CViridel(quiet))->Run();
        EXPECT_EQ(quiet.steps, c.endStep);
    }
}

TEST(SettingNumber, ParsesLikeA64BitConversionAndKeepsTheLow32Bits)
{
    struct Case {
        const wchar_t *text;
        int value;
    } cases[] = {
        {L"1", 1},
        {L"  7", 7},
        {L"+3", 3},
        {L"-2", -2},
        {L"12abc", 12},
        {L"", 0},
        {L"abc", 0},
        {L"- 4", 0},
        {L"4294967297", 1},
        {L"4294967295", -1},
        {L"2147483648", INT32_MIN},
        {L"99999999999999999999", -1},  // clamped to the 64-bit limit first
        {L"-99999999999999999999", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseSettingNumber(c.text), c.value) << "row " << (&c - cases);
}

}  // namespace
