// The settings file under contention: another process rewrites "interval", "resttime" and
// "orirgb" thousands of times while this one reads, as the daemon reads while the eye-care
// program writes. The profile-file calls rewrite the whole file for every write, and a read
// that lands in the middle finds no value at all: a "run" that then does not read as on
// would end a running daemon by mistake. The store's plain read must show that (or this
// fixture proves nothing); the reads the programs act on must never come back empty, and
// the real daemon must keep counting beside a writer and still end on the switch.
#include "settings/settings_store.h"
#include "settings/settings_write_lock.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/settings_file.h"
#include "tests/fixtures/time_scaled_daemon.h"
#include "vigil/rest_scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>

namespace {

struct Contention {
    int reads = 0, misses = 0;
    DWORD failedWrites = 99;
};

std::wstring WriterPath()
{
    const std::wstring tests = TestProgramsDir();
    return tests.substr(0, tests.find_last_of(L'\\')) + L"\\tests-bin\\settings_writer.exe";
}

// Runs `read` `rounds` times while the writer process rewrites the other keys, round after
// round until the reads are done; a miss is a read that did not find what the file holds.
Contention ReadWhileAnotherProcessWrites(int rounds, const std::function<bool()> &read)
{
    Contention result;
    const wchar_t kStop[] = L"OrvaneContentionWriterStop";
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, kStop);
    CLaunchedProgram writer;
    if (!stop || !writer.Start(WriterPath(), std::wstring(L"until ") + kStop)) {
        if (stop)
            CloseHandle(stop);
        return result;
    }
    while (result.reads < rounds && writer.IsRunning()) {
        ++result.reads;
        if (!read())
            ++result.misses;
    }
    SetEvent(stop);
    writer.WaitForExit(30000, &result.failedWrites);
    CloseHandle(stop);
    return result;
}

// Polls until `condition` holds; false when the deadline passed first.
bool WaitUntil(const std::function<bool()> &condition, DWORD deadlineMs)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start >= deadlineMs)
            return false;
        Sleep(10);
    }
    return true;
}

class SettingsContention : public SettingsFileTest {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
        ASSERT_EQ(WriteSetting(L"viridelmode", L"true"), 0);
        ASSERT_EQ(WriteSetting(L"interval", L"2"), 0);
        ASSERT_EQ(WriteSetting(L"resttime", L"5"), 0);
        ASSERT_EQ(WriteSetting(L"orirgb", L"16777215"), 0);
    }
    void TearDown() override
    {
        CTimeScaledDaemon::SetPace(nullptr, nullptr);
        SettingsFileTest::TearDown();
    }
};

TEST_F(SettingsContention, PlainReadsLandInRewritesAndTheReadsActedOnNever)
{
    int otherTexts = 0;
    const Contention raw = ReadWhileAnotherProcessWrites(5000, [&otherTexts] {
        std::wstring value;
        ReadSetting(L"run", value);
        if (!value.empty() && value != L"true")
            ++otherTexts;
        return value == L"true";
    });
    std::cout << "[   NOTE   ] plain reads: " << raw.reads << " of \"run\" during rewrites, "
              << raw.misses << " found it missing\n";
    EXPECT_EQ(raw.failedWrites, 0u) << "writes that failed";
    EXPECT_EQ(otherTexts, 0) << "a read gave a text that was never written";
    ASSERT_GE(raw.misses, 1) << "no read landed in a write: the fixture no longer shows the fault";

    // The daemon's switch, the eye-care program's recorded mode, and a key that is being
    // rewritten all along: each holds a value throughout, so none may ever read empty. Ten
    // thousand rounds of three reads: a miss in one read of ten thousand shows in nineteen
    // runs of twenty.
    const int kRounds = 10000;
    const Contention mended = ReadWhileAnotherProcessWrites(kRounds, [] {
        std::wstring mode, interval;
        ReadSettingThroughWrites(L"viridelmode", mode);
        ReadSettingThroughWrites(L"interval", interval);
        return ReadRunSwitch() && mode == L"true" && !interval.empty();
    });
    std::cout << "[   NOTE   ] reads through writes: " << mended.reads << " rounds, "
              << mended.misses << " found a value missing\n";
    EXPECT_EQ(mended.failedWrites, 0u) << "writes that failed";
    EXPECT_EQ(mended.reads, kRounds) << "the writer ended before the reads did";
    EXPECT_EQ(mended.misses, 0);
    RecordProperty("plain_misses", raw.misses);
    RecordProperty("mended_misses", mended.misses);
}

// Two writers of different keys, each in a process of its own, started together for `writes`
// writes each ("interval" and "orirgb"): the keys that did not keep their values afterwards,
// the untouched ones as before and each written one as its writer left it; empty when none.
// A failure of the run itself is reported as a test failure.
std::string KeysLostByTwoWriters(const std::wstring &gate, int writes)
{
    const std::wstring last = std::to_wstring(writes);
    const struct {
        const wchar_t *key;
        std::wstring value;
    } expected[] = {
        {L"run", L"true"},   {L"viridelmode", L"true"}, {L"resttime", L"5"},
        {L"interval", last}, {L"orirgb", last},
    };
    EXPECT_EQ(WriteSetting(L"interval", L"2"), 0);
    EXPECT_EQ(WriteSetting(L"orirgb", L"16777215"), 0);
    HANDLE ready = CreateSemaphoreW(nullptr, 0, 2, (gate + L"-ready").c_str());
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, (gate + L"-go").c_str());
    EXPECT_TRUE(ready && go);
    CLaunchedProgram first, second;
    EXPECT_TRUE(first.Start(WriterPath(), last + L" " + gate + L" interval"));
    EXPECT_TRUE(second.Start(WriterPath(), last + L" " + gate + L" orirgb"));
    const bool bothReady = WaitForSingleObject(ready, 15000) == WAIT_OBJECT_0 &&
                           WaitForSingleObject(ready, 15000) == WAIT_OBJECT_0;
    SetEvent(go);
    DWORD firstFailed = 99, secondFailed = 99;
    const bool bothEnded =
        first.WaitForExit(120000, &firstFailed) && second.WaitForExit(120000, &secondFailed);
    CloseHandle(ready);
    CloseHandle(go);
    EXPECT_TRUE(bothReady) << "the writers never reached their start";
    EXPECT_TRUE(bothEnded) << "the writers did not finish";
    EXPECT_EQ(firstFailed, 0u);
    EXPECT_EQ(secondFailed, 0u);
    std::string lost;
    for (const auto &e : expected) {
        const std::wstring value = Setting(e.key);
        if (value != e.value)
            lost += " " + testing::PrintToString(std::wstring(e.key)) + " read " +
                    testing::PrintToString(value) + ";";
    }
    return lost;
}

// Two processes of ours writing different keys at the same time, as the eye-care program
// records the colour mode while the daemon's settings window saves the timing. The
// profile-file calls rewrite the whole file for every write, and a writer that loads the file
// while the other has just emptied it writes back its own key alone: every other key is gone.
// Each run starts both writers together, 300 writes each; every key must hold its value after
// every run.
TEST_F(SettingsContention, TwoWritersOfDifferentKeysLoseNoKeyInAnyRun)
{
    const int kRuns = 10;
    int runsWithALoss = 0;
    for (int run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        const std::string lost =
            KeysLostByTwoWriters(L"OrvaneTwoWriters" + std::to_wstring(run), 300);
        EXPECT_EQ(lost, "") << "keys that did not keep their values";
        runsWithALoss += !lost.empty();
    }
    std::cout << "[   NOTE   ] two writers: " << runsWithALoss << " of " << kRuns
              << " runs lost a key\n";
}

// The lock is met across processes: one held by a writer that hangs makes the other wait,
// and one held by a writer that was killed is free at once.
TEST_F(SettingsContention, ALockHeldByAnotherProcessIsMetAndFreedWhenThatProcessIsKilled)
{
    HANDLE ready = CreateSemaphoreW(nullptr, 0, 1, L"OrvaneLockHolder-ready");
    ASSERT_TRUE(ready);
    CLaunchedProgram holder;
    ASSERT_TRUE(holder.Start(WriterPath(), L"hold OrvaneLockHolder"));
    const bool held = WaitForSingleObject(ready, 15000) == WAIT_OBJECT_0;
    CloseHandle(ready);
    ASSERT_TRUE(held) << "the holder never took the lock";
    EXPECT_FALSE(CSettingsWriteLock(m_file, 0).Held());

    TerminateProcess(holder.Process(), 9);
    ASSERT_TRUE(holder.WaitForExit(10000));
    EXPECT_TRUE(CSettingsWriteLock(m_file, 0).Held()) << "the killed writer kept the lock";
}

// Another account's process in the log-on session takes a name that a lock in the session's
// name space would have: it holds a mutex of that name, or makes it an event. Two writers
// then keep each other's keys all the same, and neither waits for the squatter (a write
// that waited its full second 300 times would not end within the writers' two minutes).
TEST_F(SettingsContention, TwoWritersBesideASquattedLockNameLoseNoKeyAndDoNotWait)
{
    const std::wstring name = SettingsLockNameInTheSession(m_folder);
    const struct {
        const char *squatter;
        bool mutex;
    } cases[] = {
        {"holds a mutex of the name", true},
        {"holds an event of the name", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.squatter);
        // Taken by this process's own thread, which the writers' threads are not.
        HANDLE squatted = c.mutex ? CreateMutexW(nullptr, TRUE, name.c_str())
                                  : CreateEventW(nullptr, TRUE, FALSE, name.c_str());
        ASSERT_TRUE(squatted);
        EXPECT_EQ(KeysLostByTwoWriters(c.mutex ? L"OrvaneSquatMutex" : L"OrvaneSquatEvent", 300),
                  "")
            << "keys that did not keep their values";
        CloseHandle(squatted);
    }
}

TEST_F(SettingsContention, DaemonBesideAWriterKeepsCountingAndStillEndsOnTheSwitch)
{
    // Steps of a millisecond: the daemon polls "run" hundreds of times a second, each time
    // the folder changed. The longest interval keeps every prompt away meanwhile.
    ASSERT_EQ(WriteSetting(L"interval", L"23"), 0);
    CTimeScaledDaemon::SetPace(L"1", nullptr);
    CLaunchedProgram vigil;
    ASSERT_TRUE(vigil.Start(TestProgramsDir() + L"\\OrvaneVigil.exe", L"-OrvaneViridel"));
    ASSERT_TRUE(WaitUntil(
        [] {
            HANDLE single = OpenMutexW(SYNCHRONIZE, FALSE, L"OrvaneVigil-Single");
            if (single)
                CloseHandle(single);
            return single != nullptr;
        },
        10000))
        << "the daemon never took its single-instance lock";

    CLaunchedProgram writer;
    ASSERT_TRUE(writer.Start(WriterPath(), L"3000"));
    DWORD failedWrites = 99;
    ASSERT_TRUE(writer.WaitForExit(120000, &failedWrites)) << "the writer did not finish";
    ASSERT_TRUE(vigil.IsRunning()) << "the daemon ended while the writer ran";
    EXPECT_EQ(failedWrites, 0u);

    ASSERT_EQ(WriteSetting(L"run", L"false"), 0);
    DWORD code = 99;
    EXPECT_TRUE(vigil.WaitForExit(5000, &code)) << "the switch did not end it within 5 s";
    EXPECT_EQ(code, 0u);
}

}  // namespace
