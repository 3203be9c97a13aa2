// The settings file under contention: another process rewrites "interval", "resttime" and
// "orirgb" thousands of times while this one reads "run", which stays "true" throughout, as
// the daemon reads it while the eye-care program writes. The profile-file calls rewrite the
// whole file for every write, and a read can land in the middle: a "run" that then does not
// read as on would end a running daemon by mistake. Under Wine such reads happen (an empty
// file is seen); the test counts them and prints the count, and holds that every reading that
// is not "true" is a missing value, never another text. Making the daemon read an empty
// "run" again before it ends is a mend waiting for a decision; with it, the count must be 0.
#include "settings/settings_store.h"
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/settings_file.h"
#include "vigil/viridel.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace {

struct Contention {
    int reads = 0, misses = 0;
    DWORD failedWrites = 99;
};

// Runs `read` over and over while the writer process rewrites the other keys; a miss is a
// read that did not find the switch on.
Contention ReadWhileAnotherProcessWrites(const std::function<bool()> &read)
{
    Contention result;
    CLaunchedProgram writer;
    const std::wstring tests = TestProgramsDir();
    if (!writer.Start(tests.substr(0, tests.find_last_of(L'\\')) + L"\\tests-bin\\settings_writer.exe",
                      L"2000"))
        return result;
    while (writer.IsRunning()) {
        ++result.reads;
        if (!read())
            ++result.misses;
    }
    writer.WaitForExit(0, &result.failedWrites);
    return result;
}

class SettingsContention : public SettingsFileTest {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
        ASSERT_EQ(WriteSetting(L"interval", L"2"), 0);
        ASSERT_EQ(WriteSetting(L"resttime", L"5"), 0);
        ASSERT_EQ(WriteSetting(L"orirgb", L"16777215"), 0);
    }
};

TEST_F(SettingsContention, ReadsOfTheSwitchWhileOtherKeysAreRewrittenFindItOnOrMissing)
{
    // The store's own reads first, for the record: how often a read meets a file that is
    // being rewritten.
    int otherTexts = 0;
    const Contention raw = ReadWhileAnotherProcessWrites([&otherTexts] {
        std::wstring value;
        ReadSetting(L"run", value);
        if (!value.empty() && value != L"true")
            ++otherTexts;
        return value == L"true";
    });
    std::cout << "[   NOTE   ] store: " << raw.reads << " reads of \"run\" during 6000 writes, "
              << raw.misses << " did not give \"true\"\n";

    const Contention daemon = ReadWhileAnotherProcessWrites(ReadRunSwitch);
    std::cout << "[   NOTE   ] daemon: " << daemon.reads << " readings of the switch, "
              << daemon.misses << " found it off\n";
    EXPECT_EQ(daemon.failedWrites, 0u) << "writes that failed";
    EXPECT_GE(daemon.reads, 100) << "too few reads overlapped the writes to prove anything";
    EXPECT_EQ(otherTexts, 0) << "a read gave a text that was never written";
    RecordProperty("store_misses", raw.misses);
    RecordProperty("daemon_misses", daemon.misses);
}

} // namespace
