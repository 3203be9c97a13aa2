// The usage statistics against Wine's real registry and files, with the stand-in suite
// libraries copied into a temporary folder tree. The suite's machine-wide registration is put
// back after every test. This program carries the product's version resource, so its reports
// name version 1.0.0.1002. Every test that lets the identifier be obtained hands out the same
// one, so the process-wide caches make no test depend on another; what a fresh process sees
// before its caches fill is the subject of usage_stats_fresh_process_test.
#include "tests/fixtures/program_launcher.h"
#include "tests/fixtures/standin_suite/standin_suite.h"
#include "viridel/build_settings.h"
#include "viridel/usage_stats.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

const std::wstring kEndpoint = ORVANE_STATS_ENDPOINT;

// Takes its text by value and lowers that copy in place, so the caller's string stays as it was.
// Paths are compared through it because Windows file names ignore case.
std::wstring Lower(std::wstring text)
{
    CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// The folder of the test programs, without trailing backslashes, so that callers append exactly
// one of their own; empty when the variable is not set.
std::wstring TestBinDir()
{
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"ORVANE_TEST_BIN_DIR", buffer, MAX_PATH);
    // For a value that does not fit, the call returns the size it needs, which is at least
    // MAX_PATH, and the buffer cannot be used; such a value counts as empty. A variable that is
    // not set gives length 0 and ends the same way.
    std::wstring folder(buffer, length < MAX_PATH ? length : 0);
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

// Creates the file or replaces what it held. With the default empty text it makes a file of no
// bytes and still returns true, as 0 bytes written equal the 0 asked for.
bool WriteTextFile(const std::wstring &path, const std::string &text = "")
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return written == text.size();
}

// Flips one byte of the first section's code (the file's part that the signature covers).
bool AlterOneByteOfCode(const std::wstring &path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // The whole file is read, changed in memory and written back, because the place of the code
    // must first be found through the headers.
    std::vector<BYTE> bytes(GetFileSize(file, nullptr));
    DWORD done = 0;
    bool altered = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                   done == bytes.size();
    if (altered) {
        const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(bytes.data());
        // The 32-bit header type serves for finding the sections of a 64-bit file as well:
        // IMAGE_FIRST_SECTION goes by the file header's SizeOfOptionalHeader, which lies at the
        // same offset in both.
        const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS32 *>(bytes.data() + dos->e_lfanew);
        const IMAGE_SECTION_HEADER *section = IMAGE_FIRST_SECTION(nt);
        // The middle of the section's raw data, well away from the headers: with data at 0x400 and
        // a size of 0x1000 the byte at 0xC00 changes. The headers stay whole, so the file still
        // has the form of a library.
        const DWORD offset = section->PointerToRawData + section->SizeOfRawData / 2;
        bytes[offset] ^= 0x5a;
        // Reading left the file pointer at the end; without going back, the write would append a
        // second copy and leave the signed bytes unaltered.
        SetFilePointer(file, 0, nullptr, FILE_BEGIN);
        altered = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                  done == bytes.size();
    }
    CloseHandle(file);
    return altered;
}

// The bytes of a wide text as the registry stores them, with or without its null.
std::vector<BYTE> WideBytes(const std::wstring &text, bool withNull = true)
{
    // Counts by size(), so nulls inside the text are kept, and c_str() guarantees the one after
    // it. L"C:" gives 6 bytes with its null and 4 without.
    const BYTE *first = reinterpret_cast<const BYTE *>(text.c_str());
    return std::vector<BYTE>(first, first + (text.size() + (withNull ? 1 : 0)) * sizeof(wchar_t));
}

// Each test's stand-ins record into a log of their own; the suite starts unregistered and
// with the stand-ins' default behaviour, its signer trusted and its tree read as the
// administrators' alone.
class UsageStats : public ::testing::Test {
protected:
    UsageStats()
        : m_tree(L"stats"), m_log(m_tree.Path() + L"standin.log"),
          m_logVariable(STANDIN_LOG_VARIABLE, m_log.c_str()),
          m_cidVariable(STANDIN_CID_VARIABLE, nullptr),
          m_failuresVariable(STANDIN_CID_FAILURES_VARIABLE, nullptr), m_trust(m_tree.Path())
    {
        m_registration.Remove();
    }

    Log StandinLog() const { return ReadStandinLog(m_log); }
    void ClearLog() { DeleteFileW(m_log.c_str()); }

    // The suite installed in a folder of the tree; the folder, without a trailing backslash.
    std::wstring InstallSuite(const std::wstring &name)
    {
        const std::wstring folder = m_tree.Path() + name;
        // EXPECT and not ASSERT, since a fatal assertion can only return from a function without a
        // result. After a failure the test goes on with the folder's name.
        EXPECT_TRUE(InstallStandinSuite(folder, false));
        return folder;
    }

    // Declared first, so removed last: after the registration and the variables are back.
    CTempTree m_tree;
    std::wstring m_log;
    CScopedEnvironment m_logVariable, m_cidVariable, m_failuresVariable;
    CStandinTrust m_trust;  // the tree is the administrators' alone
    CSuiteRegistration m_registration;
};

TEST_F(UsageStats, ReportUrlHoldsTypeExtraFieldsVersionAndIdentifierInThatOrder)
{
    // The identifier in the expected URLs comes from this suite, unless an earlier test in the
    // same process has already filled the cache with the same one.
    ASSERT_TRUE(m_registration.SetFolder(InstallSuite(L"Suite")));
    struct Case {
        const wchar_t *type, *extra, *expected;
    } cases[] = {
        {L"load", L"",
         L"/track.htm?program=viridel&type=load&appver=1.0.0.1002&m=standin-cid-0001"},
        {L"eyeon", L"",
         L"/track.htm?program=viridel&type=eyeon&appver=1.0.0.1002&m=standin-cid-0001"},
        {L"eyeoff", nullptr,
         L"/track.htm?program=viridel&type=eyeoff&appver=1.0.0.1002&m=standin-cid-0001"},
        {L"reston", L"&interval=3&resttime=10",
         L"/track.htm?program=viridel&type=reston&interval=3&resttime=10&appver=1.0.0.1002&m="
         L"standin-cid-0001"},
        // Nothing is encoded, and the fields are text, never a format.
        {L"reston", L"&interval=2&resttime=5 %s%d",
         L"/track.htm?program=viridel&type=reston&interval=2&resttime=5 "
         L"%s%d&appver=1.0.0.1002&m=standin-cid-0001"},
    };
    // A null extra must give the same URL as an empty one, as the eyeoff row shows. The row with
    // %s%d has to come out letter for letter.
    for (const Case &c : cases)
        EXPECT_EQ(MakeUsageReportUrl(c.type, c.extra), kEndpoint + c.expected);
}

TEST_F(UsageStats, VersionIsTheProgramFilesOwnFileVersion)
{
    // The second call must give the same answer as the first and again replace the stale text,
    // whether or not the version is cached by then.
    for (int call = 0; call < 2; ++call) {
        std::wstring version = L"stale";
        EXPECT_EQ(GetAppVersionString(version), 0);
        EXPECT_EQ(version, L"1.0.0.1002");
    }
}

TEST_F(UsageStats, ModuleFolderIsTheProgramsFolderWithItsBackslash)
{
    std::wstring folder;
    ASSERT_TRUE(GetModuleFolder(folder));
    EXPECT_EQ(Lower(folder), Lower(TestBinDir() + L"\\"));
}

TEST_F(UsageStats, IsRegularFileTellsFilesFromFoldersAfterTrimmingBlanksAndBackslashes)
{
    const std::wstring file = m_tree.Path() + L"file.txt";
    const std::wstring folder = m_tree.Path() + L"folder";
    ASSERT_TRUE(WriteTextFile(file));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // The results expected here are 1 for a file, 2 for a folder, -1 for a path that does not
    // exist, and 0 where trimming leaves nothing or the path names a device. Blanks and
    // backslashes may be mixed at the end: a folder followed by a backslash and a blank still
    // gives 2.
    struct Case {
        std::wstring path;
        int expected;
    } cases[] = {
        {file, 1},
        {folder, 2},
        {L"  " + file + L" \t", 1},
        {L"\t" + folder + L"  ", 2},
        {file + L"\\", 1},
        {folder + L"\\\\\\", 2},
        {L" " + folder + L"\\ ", 2},
        {L"", 0},
        {L"   ", 0},
        {L" \\\\ ", 0},
        {L"NUL", 0},  // a device
        {m_tree.Path() + L"missing.txt", -1},
        {m_tree.Path() + L"missing\\file.txt", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsRegularFile(c.path.c_str()), c.expected) << testing::PrintToString(c.path);
    // Null stands outside the table because a std::wstring cannot be made from it.
    EXPECT_EQ(IsRegularFile(nullptr), 0);
}

TEST_F(UsageStats, RegisteredSuitePathIsTakenOnlyWhenItIsAProperAbsoluteFolder)
{
    std::wstring own;
    ASSERT_TRUE(GetModuleFolder(own));
    // With Brumelo.exe in the program's own folder, each refused registration would fall back to
    // that folder and return 0, where the table expects -2.
    ASSERT_NE(IsRegularFile((own + L"Brumelo.exe").c_str()), 1)
        << "the test's folder must hold no suite";
    CScopedEnvironment root(L"ORVANE_TEST_SUITE_ROOT", L"D:\\Suites");
    CScopedEnvironment relative(L"ORVANE_TEST_RELATIVE", L"Suites");
    // 603 characters once expanded, while the value that names the variable is short: it passes
    // the read and fails only at the expansion.
    const std::wstring longRoot = L"D:\\" + std::wstring(600, L'r');
    CScopedEnvironment longVariable(L"ORVANE_TEST_LONG_ROOT", longRoot.c_str());

    const std::wstring fits =
        L"C:\\" + std::wstring(508, L'a');  // with its null exactly the 1024 bytes read
    const std::wstring fitsFolder = fits + L"\\";
    // 512 characters, one more than fits with a null: 1026 bytes are refused. Stored without the
    // null, the same text is exactly 1024 bytes and is accepted, so it appears in the table with
    // both outcomes.
    const std::wstring tooLong = L"C:\\" + std::wstring(509, L'a');
    const std::wstring tooLongFolder = tooLong + L"\\";
    // Eight characters and a null make 18 bytes; the extra one makes 19, which is no whole number
    // of wide characters.
    std::vector<BYTE> odd = WideBytes(L"C:\\Suite");
    odd.push_back('x');
    const std::vector<BYTE> dword = {1, 0, 0, 0};
    // The expected texts are only pointed to, so fitsFolder and tooLongFolder must outlive the
    // table. The list row holds 9 characters ending in a null, to which WideBytes adds another: a
    // well-formed list, refused for its type alone.
    struct Case {
        const char *what;
        DWORD type;
        std::vector<BYTE> bytes;
        const wchar_t *expected;  // null: counts as no registration
    } cases[] = {
        {"plain", REG_SZ, WideBytes(L"C:\\Program Files\\Suite"), L"C:\\Program Files\\Suite\\"},
        {"trailing backslash", REG_SZ, WideBytes(L"C:\\Suite\\"), L"C:\\Suite\\"},
        {"drive root", REG_SZ, WideBytes(L"d:\\"), L"d:\\"},
        {"forward slash after the drive", REG_SZ, WideBytes(L"C:/Suite"), L"C:/Suite\\"},
        {"network share", REG_SZ, WideBytes(L"\\\\server\\share\\Suite"),
         L"\\\\server\\share\\Suite\\"},
        {"text after the null", REG_SZ, WideBytes(std::wstring(L"C:\\A\0C:\\B", 9)), L"C:\\A\\"},
        {"fills the buffer", REG_SZ, WideBytes(fits), fitsFolder.c_str()},
        {"one character too long", REG_SZ, WideBytes(tooLong), nullptr},
        {"far too long", REG_SZ, WideBytes(L"C:\\" + std::wstring(900, L'b')), nullptr},
        // Stored without its null, as some writers do.
        {"unterminated", REG_SZ, WideBytes(L"C:\\Suite", false), L"C:\\Suite\\"},
        {"fills the buffer without its null", REG_SZ, WideBytes(tooLong, false),
         tooLongFolder.c_str()},
        {"unterminated and too long", REG_SZ, WideBytes(tooLong + L"a", false), nullptr},
        // Expandable values are expanded first, and must then name an absolute folder.
        {"expandable", REG_EXPAND_SZ, WideBytes(L"%ORVANE_TEST_SUITE_ROOT%\\Brumelo"),
         L"D:\\Suites\\Brumelo\\"},
        {"expandable without a variable", REG_EXPAND_SZ, WideBytes(L"C:\\Suite"), L"C:\\Suite\\"},
        {"expandable, unterminated", REG_EXPAND_SZ, WideBytes(L"%ORVANE_TEST_SUITE_ROOT%", false),
         L"D:\\Suites\\"},
        {"expanding to a relative folder", REG_EXPAND_SZ,
         WideBytes(L"%ORVANE_TEST_RELATIVE%\\Brumelo"), nullptr},
        {"expandable naming no variable that is set", REG_EXPAND_SZ,
         WideBytes(L"%ORVANE_TEST_UNSET_VARIABLE%\\Brumelo"), nullptr},
        {"expanding past the buffer", REG_EXPAND_SZ, WideBytes(L"%ORVANE_TEST_LONG_ROOT%"),
         nullptr},
        // Folders that are not absolute would depend on where the program was started.
        {"relative", REG_SZ, WideBytes(L"Suite"), nullptr},
        {"relative upwards", REG_SZ, WideBytes(L"..\\Suite"), nullptr},
        {"rooted on the current drive", REG_SZ, WideBytes(L"\\Suite"), nullptr},
        {"relative to a drive's current folder", REG_SZ, WideBytes(L"C:Suite"), nullptr},
        {"drive only", REG_SZ, WideBytes(L"C:"), nullptr},
        {"not a drive letter", REG_SZ, WideBytes(L"1:\\Suite"), nullptr},
        {"three backslashes", REG_SZ, WideBytes(L"\\\\\\Suite"), nullptr},
        {"blank before the drive", REG_SZ, WideBytes(L" C:\\Suite"), nullptr},
        // Whatever is not a string.
        {"odd byte count", REG_SZ, odd, nullptr},
        {"number", REG_DWORD, dword, nullptr},
        {"binary", REG_BINARY, WideBytes(L"C:\\Suite"), nullptr},
        {"list", REG_MULTI_SZ, WideBytes(std::wstring(L"C:\\Suite\0", 9)), nullptr},
        {"empty", REG_SZ, WideBytes(L""), nullptr},
        {"no bytes", REG_SZ, {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(
            m_registration.SetRaw(c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size())));
        // Starting from stale text shows that a refused registration empties the output and does
        // not merely leave it alone. An accepted folder comes back with exactly one backslash at
        // its end.
        std::wstring folder = L"stale";
        EXPECT_EQ(GetSuiteFolder(folder), c.expected ? 0 : -2);
        EXPECT_EQ(folder, c.expected ? c.expected : L"");
    }
    // No value at all must end just as a refused one does.
    m_registration.Remove();
    std::wstring folder = L"stale";
    EXPECT_EQ(GetSuiteFolder(folder), -2);
    EXPECT_EQ(folder, L"");
}

// suite_folder_probe.exe copied to <row>\bin reports what it finds; "Brumelo.exe" is placed
// in bin (the program's own folder), in <row> (its parent), or made a folder.
TEST_F(UsageStats, WithoutARegistrationTheProgramsFolderAndThenItsParentAreSearched)
{
    // Bits, so that a row can combine places: 4 | 2 puts a folder in bin and a file in its parent.
    // FILE_IN_OWN and FOLDER_IN_OWN exclude each other, as both would take the same path.
    enum Place { NONE, FILE_IN_OWN = 1, FILE_IN_PARENT = 2, FOLDER_IN_OWN = 4 };
    // The order matters: these values index the array of expected lines at the end of the loop.
    enum Found { NOT_FOUND, OWN, PARENT, REGISTERED };
    struct Case {
        const char *what;
        int places;
        DWORD registrationType;  // REG_NONE: no value
        Found expected;
    } cases[] = {
        {"own folder", FILE_IN_OWN, REG_NONE, OWN},
        {"parent", FILE_IN_PARENT, REG_NONE, PARENT},
        {"both: own first", FILE_IN_OWN | FILE_IN_PARENT, REG_NONE, OWN},
        {"a folder named like the program", FOLDER_IN_OWN | FILE_IN_PARENT, REG_NONE, PARENT},
        {"only a folder", FOLDER_IN_OWN, REG_NONE, NOT_FOUND},
        {"nowhere", NONE, REG_NONE, NOT_FOUND},
        {"registration first", FILE_IN_OWN, REG_SZ, REGISTERED},
        {"a bad registration counts as none", FILE_IN_PARENT, REG_DWORD, PARENT},
    };
    // The search starts from the folder of the running program, so it takes a separate program
    // that can be copied into each row's layout.
    const std::wstring probe = TestBinDir() + L"\\suite_folder_probe.exe";
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each row, so that no Brumelo.exe placed for an earlier row can
        // be found.
        const std::wstring parent = m_tree.Path() + L"row" + std::to_wstring(row++) + L"\\";
        const std::wstring own = parent + L"bin\\";
        ASSERT_TRUE(CreateDirectoryW(parent.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(own.c_str(), nullptr));
        ASSERT_TRUE(CopyFileW(probe.c_str(), (own + L"probe.exe").c_str(), FALSE));
        if (c.places & FILE_IN_OWN) {
            ASSERT_TRUE(WriteTextFile(own + L"Brumelo.exe"));
        }
        if (c.places & FILE_IN_PARENT) {
            ASSERT_TRUE(WriteTextFile(parent + L"Brumelo.exe"));
        }
        if (c.places & FOLDER_IN_OWN) {
            ASSERT_TRUE(CreateDirectoryW((own + L"Brumelo.exe").c_str(), nullptr));
        }
        // The test never creates this folder: a registration is taken for its form, even while
        // Brumelo.exe lies beside the probe.
        const std::wstring registered = L"D:\\Registered Suite";
        // Each row sets or removes the value, since one left by the row before would be found
        // first.
        if (c.registrationType == REG_SZ)
            ASSERT_TRUE(m_registration.SetFolder(registered));
        else if (c.registrationType == REG_DWORD)
            ASSERT_TRUE(m_registration.SetRaw(REG_DWORD, "\1\0\0\0", 4));
        else
            m_registration.Remove();

        const std::wstring result = parent + L"result.txt";
        CLaunchedProgram program;
        ASSERT_TRUE(program.Start(own + L"probe.exe", L"\"" + result + L"\""));
        // Starts at a value the probe is not expected to return, so an exit code that was never
        // filled in fails the check. The result is read only after the exit, when the probe has
        // finished writing it.
        DWORD code = 99;
        ASSERT_TRUE(program.WaitForExit(10000, &code));
        EXPECT_EQ(code, 0u);
        // The probe writes GetSuiteFolder's result, a blank and the folder; on failure the folder
        // is empty, so the line ends in the blank. The log reader serves here as a plain reader of
        // lines.
        const std::wstring expected[] = {L"-2 ", L"0 " + own, L"0 " + parent,
                                         L"0 " + registered + L"\\"};
        EXPECT_EQ(ReadStandinLog(result), Log{ToUtf8(expected[c.expected])});
    }
}

TEST_F(UsageStats, StatsFunctionIsTheSuitesProcessStatsOrNull)
{
    enum Layout {
        SUITE,
        SUITE_UNREGISTERED,
        NO_EXPORT,
        NO_LIBRARY,
        TEXT_FILE,
        FOLDER,
        UNSIGNED,
        STRANGER,
        ALTERED
    };
    struct Case {
        const char *what;
        Layout layout;
        bool expectFunction;
        Log expectedLog;
    } cases[] = {
        {"suite registered", SUITE, true, {"Fennick attach"}},
        {"suite not registered", SUITE_UNREGISTERED, false, {}},
        {"library without its export", NO_EXPORT, false, {"NoExport attach"}},
        {"library missing", NO_LIBRARY, false, {}},
        {"library is a text file", TEXT_FILE, false, {}},
        {"library is a folder", FOLDER, false, {}},
        // This build names no signer: any valid signature will do, none will not.
        {"library unsigned", UNSIGNED, false, {}},
        {"library signed by another certificate", STRANGER, false, {}},
        {"library altered after it was signed", ALTERED, false, {}},
    };
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring suite = InstallSuite(L"row" + std::to_wstring(row++));
        const std::wstring library = suite + L"\\Marrowby\\Fennick.dll";
        if (c.layout == UNSIGNED || c.layout == STRANGER) {
            ASSERT_TRUE(InstallStandinSuite(suite, false,
                                            c.layout == UNSIGNED ? StandinSigning::UNSIGNED
                                                                 : StandinSigning::STRANGER));
        }
        if (c.layout == ALTERED) {
            ASSERT_TRUE(AlterOneByteOfCode(library));
        }
        if (c.layout != SUITE_UNREGISTERED)
            ASSERT_TRUE(m_registration.SetFolder(suite));
        else
            m_registration.Remove();
        if (c.layout == NO_EXPORT) {
            ASSERT_TRUE(
                CopyFileW((StandinDir() + L"\\NoExport.dll").c_str(), library.c_str(), FALSE));
        }
        if (c.layout == NO_LIBRARY || c.layout == TEXT_FILE || c.layout == FOLDER) {
            ASSERT_TRUE(DeleteFileW(library.c_str()));
        }
        if (c.layout == TEXT_FILE) {
            ASSERT_TRUE(WriteTextFile(library, "not a library\r\n"));
        }
        if (c.layout == FOLDER) {
            ASSERT_TRUE(CreateDirectoryW(library.c_str(), nullptr));
        }
        ClearLog();

        PFN_PROCESS_STATS send = LoadStatsFunction();
        EXPECT_EQ(send != nullptr, c.expectFunction);
        EXPECT_EQ(StandinLog(), c.expectedLog);
        if (send) {
            EXPECT_EQ(send(L"http://stats.example.test/track.htm?type=probe"), 1);
            Log expected = c.expectedLog;
            expected.push_back("ProcessStats http://stats.example.test/track.htm?type=probe");
            EXPECT_EQ(StandinLog(), expected);
        }
    }
}

TEST_F(UsageStats, ReportUsageHandsExactlyTheBuiltUrlToTheSendFunction)
{
    // Registered with a trailing backslash here, where the other tests leave it out; the library
    // must be found either way.
    ASSERT_TRUE(m_registration.SetFolder(InstallSuite(L"Suite") + L"\\"));
    PFN_PROCESS_STATS send = LoadStatsFunction();
    ASSERT_NE(send, nullptr);
    // From here on the identifier is known, whichever test obtained it first.
    std::wstring id;
    GetMachineId(id);
    ASSERT_EQ(id, L"standin-cid-0001");
    // Drops the lines of loading and of obtaining the identifier. Whether the latter are there
    // depends on which tests ran before, so the log can be compared exactly only from here on.
    ClearLog();

    ReportUsage(send, L"reston", L"&interval=3&resttime=10");
    EXPECT_EQ(StandinLog(), Log{"ProcessStats " + ToUtf8(kEndpoint) +
                                "/track.htm?program=viridel&type=reston&interval=3&resttime=10"
                                "&appver=1.0.0.1002&m=standin-cid-0001"});

    ClearLog();
    // Null is what LoadStatsFunction returns without a usable suite: the report is then dropped,
    // and no library is loaded to send it.
    ReportUsage(nullptr, L"load", L"");
    EXPECT_EQ(StandinLog(), Log{});
}

}  // namespace
