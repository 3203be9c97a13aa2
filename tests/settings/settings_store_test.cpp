#include "settings/settings_store.h"
#include "tests/fixtures/settings_file.h"

#include <gtest/gtest.h>

#include <functional>

#include <windows.h>

namespace {

using SettingsStore = SettingsFileTest;

TEST_F(SettingsStore, FileAbsentReadsEveryKeyAsEmpty)
{
    ASSERT_FALSE(FileExists());
    for (const wchar_t *key : {L"run", L"interval", L"resttime", L"viridelmode", L"orirgb"}) {
        // Filled beforehand so that a read which fails without clearing its output is noticed.
        std::wstring value = L"stale";
        EXPECT_EQ(ReadSetting(key, value), -2) << key;
        EXPECT_EQ(value, L"");
    }
}

// Values are text, not numbers or flags: 4294967297 would come back as 1 from a 32-bit integer,
// and TRUE keeps its capitals.
TEST_F(SettingsStore, ValuesRoundTripExactlyAsWritten)
{
    struct Case {
        const wchar_t *key, *value;
    } cases[] = {
        {L"run", L"TRUE"},
        {L"interval", L"4294967297"},
        {L"resttime", L" 5"},
        {L"orirgb", L"-1"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(WriteSetting(c.key, c.value), 0) << c.key;
    }
    // Reading starts only after all the writes, so a write that damaged an earlier key would show.
    for (const Case &c : cases) {
        std::wstring value;
        EXPECT_EQ(ReadSetting(c.key, value), 0) << c.key;
        // The profile-file calls drop leading blanks when writing.
        std::wstring expected = c.value;
        // For \" 5\" the first other character is at index 1, so one blank is erased and \"5\" is
        // expected.
        expected.erase(0, expected.find_first_not_of(L' '));
        EXPECT_EQ(value, expected) << c.key;
    }
    EXPECT_NE(FileBytes().find("[eye]\r\n"), std::string::npos);
    EXPECT_NE(FileBytes().find("run=TRUE\r\n"), std::string::npos);
}

// A cut value still counts as success. The digits repeat from 0 to 9, so a result that was shifted
// instead of cut would not match; the last one kept is 2.
TEST_F(SettingsStore, LongValueReadsBackAsItsFirst1023Characters)
{
    std::wstring longValue;
    for (int i = 0; i < 2000; ++i)
        longValue += static_cast<wchar_t>(L'0' + i % 10);
    ASSERT_EQ(WriteSetting(L"interval", longValue.c_str()), 0);
    std::wstring value;
    EXPECT_EQ(ReadSetting(L"interval", value), 0);
    EXPECT_EQ(value, longValue.substr(0, 1023));
}

TEST_F(SettingsStore, NullKeyIsRefusedAndClearsTheOutput)
{
    std::wstring value = L"stale";
    EXPECT_EQ(ReadSetting(nullptr, value), -1);
    EXPECT_EQ(value, L"");
    EXPECT_EQ(WriteSetting(nullptr, L"true"), -1);
    // The null key is refused before anything is created on disk.
    EXPECT_FALSE(FileExists());
}

TEST_F(SettingsStore, EmptyValueIsWrittenAsKeyWithNothingAfterEquals)
{
    ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
    // Writing an empty text keeps the key, yet a read reports it as -2, just like an absent one.
    ASSERT_EQ(WriteSetting(L"run", L""), 0);
    // The line break in front ties the match to the start of a line.
    EXPECT_NE(FileBytes().find("\r\nrun=\r\n"), std::string::npos) << FileBytes();
    std::wstring value = L"stale";
    EXPECT_EQ(ReadSetting(L"run", value), -2);
    EXPECT_EQ(value, L"");
}

// The folder is moved away rather than deleted. Results are gathered first and checked once it is
// back, so that a failed check cannot leave it missing for later tests.
TEST_F(SettingsStore, MissingBrumeloFolderFailsTheWriteAndLeavesNothingBehind)
{
    std::wstring moved = m_folder + L".away";
    ASSERT_TRUE(MoveFileW(m_folder.c_str(), moved.c_str()));
    int written = WriteSetting(L"run", L"true");
    std::wstring value = L"stale";
    int read = ReadSetting(L"run", value);
    bool folderCreated = GetFileAttributesW(m_folder.c_str()) != INVALID_FILE_ATTRIBUTES;
    // A folder created by the write would stand in the way of moving the real one back.
    if (folderCreated)
        RemoveDirectoryW(m_folder.c_str());
    ASSERT_TRUE(MoveFileW(moved.c_str(), m_folder.c_str()));

    EXPECT_EQ(written, -2);
    EXPECT_EQ(read, -2);
    EXPECT_EQ(value, L"");
    EXPECT_FALSE(folderCreated);
    EXPECT_FALSE(FileExists());
}

// A UTF-16 file as the profile-file calls keep one that began with a byte-order mark.
std::string Utf16File(const std::string &ascii)
{
    std::string bytes = "\xff\xfe";
    // Each ASCII character becomes its own byte followed by a zero byte, so \"[\" is stored as 5B
    // 00. Other characters would need a real conversion.
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// How the file may look when a read of "run" finds nothing: complete, or caught in another
// process's rewrite (which empties it and writes it again section by section).
struct FileCase {
    const char *what;
    bool fileExists;
    std::string bytes;
};

// No file, or a file that already has the [eye] section, is a final answer, so the read must not
// wait. The [other] case also shows that a run key in a different section is not taken.
TEST_F(SettingsStore, ReadThroughWritesAnswersAbsentKeysOfACompleteFileAtOnce)
{
    const FileCase cases[] = {
        {"no file", false, ""},
        {"the section without the key", true, "[eye]\r\ninterval=2\r\nresttime=5\r\n"},
        {"the key with nothing after the equals sign", true, "[eye]\r\nrun=\r\n"},
        {"the key without an equals sign", true, "[eye]\r\nrun\r\ninterval=2\r\n"},
        {"a similar key", true, "[eye]\r\nrunning=true\r\n"},
        {"another section first", true, "[other]\r\nrun=true\r\n[eye]\r\ninterval=2\r\n"},
        {"a UTF-16 file", true, Utf16File("[eye]\r\ninterval=2\r\n")},
    };
    CSettingsPauseRecorder pauses;
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.what);
        pauses.Reset();
        DeleteFileW(m_file.c_str());
        if (c.fileExists)
            SetFileBytes(c.bytes);
        std::wstring value = L"stale";
        EXPECT_EQ(ReadSettingThroughWrites(L"run", value), -2);
        EXPECT_EQ(value, L"");
        EXPECT_EQ(pauses.Pauses(), 0) << "an absent key waited";
    }
    // No folder at all: absent as well.
    std::wstring moved = m_folder + L".away";
    ASSERT_TRUE(MoveFileW(m_folder.c_str(), moved.c_str()));
    std::wstring value = L"stale";
    // Held until the folder is back in place, for the same reason as in the missing folder test.
    const int result = ReadSettingThroughWrites(L"run", value);
    ASSERT_TRUE(MoveFileW(moved.c_str(), m_folder.c_str()));
    EXPECT_EQ(result, -2);
    EXPECT_EQ(pauses.Pauses(), 0);
}

TEST_F(SettingsStore, ReadThroughWritesWaitsOutAFileCaughtInARewrite)
{
    const FileCase cases[] = {
        {"emptied", true, ""},
        {"its byte-order mark alone", true, "\xff\xfe"},
        {"only the section before ours", true, "[other]\r\nx=1\r\n"},
        // Our section begun, other entries listed, the key not yet: the listing alone would
        // take it as absent.
        {"cut off inside a line of our section", true, "[eye]\r\ninterval=2\r\nru"},
        {"cut off inside the key's own line", true, "[eye]\r\ninterval=2\r\nrun="},
    };
    CSettingsPauseRecorder pauses;
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The write ends during the first pause: the value is there at the next read.
        pauses.Reset();
        SetFileBytes(c.bytes);
        pauses.duringPause = [this] { SetFileBytes("[eye]\r\nrun=true\r\n"); };
        std::wstring value;
        EXPECT_EQ(ReadSettingThroughWrites(L"run", value), 0);
        EXPECT_EQ(value, L"true");
        EXPECT_EQ(pauses.Pauses(), 1);

        // A file that stays that way: the read gives up as missing within the limit.
        pauses.Reset();
        SetFileBytes(c.bytes);
        value = L"stale";
        EXPECT_EQ(ReadSettingThroughWrites(L"run", value), -2);
        EXPECT_EQ(value, L"");
        EXPECT_GT(pauses.Pauses(), 1);
        EXPECT_LE(pauses.PausedMs(), SETTINGS_REWRITE_WAIT_MS);

        // The store's plain read answers what it finds, at once.
        pauses.Reset();
        EXPECT_EQ(ReadSetting(L"run", value), -2);
        EXPECT_EQ(pauses.Pauses(), 0);
    }
}

// The read lands in a rewrite (the file emptied); before its check, a writer that writes line
// by line has put back complete lines of our section, but not yet the key. That text alone
// proves the key absent; only the file's change since the read shows that it is not.
TEST_F(SettingsStore, ReadThroughWritesReadsAgainAFileThatChangedBetweenTheReadAndItsCheck)
{
    // Only the first check finds the half-written file; the write ends in the pause after it.
    static std::function<void()> s_rewrite;
    static int s_nChecks;
    s_rewrite = [this] { SetFileBytes("[eye]\r\ninterval=2\r\n"); };
    s_nChecks = 0;
    const SettingsCheckStep saved = g_pfnSettingsBeforeFileCheck;
    g_pfnSettingsBeforeFileCheck = [] {
        if (s_nChecks++ == 0)
            s_rewrite();
    };
    CSettingsPauseRecorder pauses;
    pauses.duringPause = [this] { SetFileBytes("[eye]\r\ninterval=2\r\nrun=true\r\n"); };
    SetFileBytes("");
    std::wstring value;
    const int result = ReadSettingThroughWrites(L"run", value);
    g_pfnSettingsBeforeFileCheck = saved;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(value, L"true");
    EXPECT_EQ(pauses.Pauses(), 1);
}

// A value that is present is returned without a pause, and a null key is refused without one,
// since waiting could change neither.
TEST_F(SettingsStore, ReadThroughWritesTakesAnyTextAtOnce)
{
    CSettingsPauseRecorder pauses;
    ASSERT_EQ(WriteSetting(L"run", L"TRUE"), 0);
    std::wstring value;
    EXPECT_EQ(ReadSettingThroughWrites(L"run", value), 0);
    EXPECT_EQ(value, L"TRUE");
    EXPECT_EQ(ReadSettingThroughWrites(nullptr, value), -1);
    EXPECT_EQ(value, L"");
    EXPECT_EQ(pauses.Pauses(), 0);
}

// Makes the shell's folder query fail for one test, so the environment is asked instead.
class AppDataFromEnvironment : public ::testing::Test {
protected:
    static HRESULT WINAPI FailingQuery(HWND, int, HANDLE, DWORD, LPWSTR) { return E_FAIL; }
    void SetUp() override
    {
        // The pointer is global, so it has to be restored or later tests would lose the real
        // query.
        m_saved = g_pfnQueryAppDataFolder;
        g_pfnQueryAppDataFolder = FailingQuery;
        wchar_t old[4096] = {};
        // An empty variable counts as unset, and TearDown then removes it by passing null.
        m_hadAppData = GetEnvironmentVariableW(L"APPDATA", old, 4096) > 0;
        m_oldAppData = old;
    }
    void TearDown() override
    {
        g_pfnQueryAppDataFolder = m_saved;
        SetEnvironmentVariableW(L"APPDATA", m_hadAppData ? m_oldAppData.c_str() : nullptr);
    }
    AppDataFolderQuery m_saved = nullptr;
    bool m_hadAppData = false;
    std::wstring m_oldAppData;
};

TEST_F(AppDataFromEnvironment, PathWithoutTrailingBackslashGetsOne)
{
    // 303 characters, so the result can be right only if the store makes room beyond 260.
    const std::wstring longPath = L"C:\\" + std::wstring(300, L'x');
    struct Case {
        std::wstring env, expected;
    } cases[] = {
        {L"C:\\users\\someone\\AppData\\Roaming", L"C:\\users\\someone\\AppData\\Roaming\\"},
        {L"C:\\users\\someone\\AppData\\Roaming\\", L"C:\\users\\someone\\AppData\\Roaming\\"},
        {longPath, longPath + L"\\"},  // longer than one 260-character buffer
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(SetEnvironmentVariableW(L"APPDATA", c.env.c_str()));
        std::wstring folder;
        EXPECT_TRUE(GetAppDataFolder(folder));
        EXPECT_EQ(folder, c.expected);
    }
}

TEST_F(AppDataFromEnvironment, UnsetVariableMeansNoFolder)
{
    // Unset, the variable expands to its own name, which must not pass for a folder.
    ASSERT_TRUE(SetEnvironmentVariableW(L"APPDATA", nullptr));
    std::wstring folder = L"stale";
    EXPECT_FALSE(GetAppDataFolder(folder));
    EXPECT_EQ(folder, L"");
    std::wstring value = L"stale";
    // No folder at all gives -1, unlike the -2 for a folder without the file.
    EXPECT_EQ(ReadSetting(L"run", value), -1);
    EXPECT_EQ(value, L"");
    EXPECT_EQ(WriteSetting(L"run", L"true"), -1);
}

TEST_F(AppDataFromEnvironment, SettingsAreReadThroughTheFallbackFolder)
{
    std::wstring real;
    // The real query is put back for a moment to learn the true folder and write the value there.
    // The read that follows goes through the environment, so finding 7 proves that both ways lead
    // to the same file.
    g_pfnQueryAppDataFolder = m_saved;
    ASSERT_TRUE(GetAppDataFolder(real));
    ASSERT_EQ(WriteSetting(L"resttime", L"7"), 0);
    g_pfnQueryAppDataFolder = FailingQuery;

    real.pop_back();  // the fallback adds the backslash again
    ASSERT_TRUE(SetEnvironmentVariableW(L"APPDATA", real.c_str()));
    std::wstring value;
    EXPECT_EQ(ReadSetting(L"resttime", value), 0);
    EXPECT_EQ(value, L"7");
    // Empties the value again through the fallback. The key itself stays in the file, but reads as
    // missing.
    EXPECT_EQ(WriteSetting(L"resttime", L""), 0);
}

}  // namespace
