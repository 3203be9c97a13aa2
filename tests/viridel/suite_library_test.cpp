// Loading a suite library against real files under Wine: the stand-ins signed in each way,
// laid out in a temporary tree. What Wine cannot show goes through the loader's two seams
// (the point between check and load, the load call) and the trust call's, each named in its
// test: a junction retargeted in between, a system without the restricted search flags, and
// Windows' answer on a certificate that has run out.
#include "tests/fixtures/standin_suite/standin_suite.h"
#include "tests/fixtures/unix_command.h"
#include "tests/fixtures/windows_trust.h"
#include "tests/standin_signer.h"
#include "viridel/companion_file_check.h"
#include "viridel/suite_library.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>
#include <wintrust.h>

#include <cwctype>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// The log of the stand-ins, fresh for each test; the seams are put back after it. The tree is
// the administrators' alone and the stand-ins' signer trusted, unless a test says otherwise.
class SuiteLibrary : public ::testing::Test {
protected:
    SuiteLibrary()
        : m_tree(L"suite-library"), m_log(m_tree.Path() + L"standin.log"),
          m_logVariable(STANDIN_LOG_VARIABLE, m_log.c_str()), m_trust(m_tree.Path()),
          m_savedCalls(g_suiteLibraryLoadCalls)
    {
    }
    ~SuiteLibrary() override
    {
        g_suiteLibraryLoadCalls = m_savedCalls;
        g_pfnWinVerifyTrust = WinVerifyTrust;
    }

    Log StandinLog() const { return ReadStandinLog(m_log); }
    void ClearLog() { DeleteFileW(m_log.c_str()); }

    // Copies the stand-in `name` (below the stand-ins' folder) as signed in that way to
    // `target`, creating its folder.
    static bool Place(const std::wstring &name, StandinSigning signing, const std::wstring &target)
    {
        const std::wstring folder = target.substr(0, target.find_last_of(L'\\'));
        CreateDirectoryW(folder.c_str(), nullptr);
        return CopyFileW((StandinDir(signing) + L"\\" + name).c_str(), target.c_str(), FALSE) !=
               FALSE;
    }

    // Places the helped statistics library with its two helpers, all signed, in `folder`.
    static bool PlaceHelped(const std::wstring &folder)
    {
        CreateDirectoryW(folder.c_str(), nullptr);
        for (const wchar_t *name : {L"Fennick.dll", L"Helper.dll", L"HelperBase.dll"}) {
            if (!Place(std::wstring(L"helped\\Marrowby\\") + name, StandinSigning::STANDIN,
                       folder + L"Marrowby\\" + name))
                return false;
        }
        return true;
    }

    CTempTree m_tree;
    std::wstring m_log;
    CScopedEnvironment m_logVariable;
    CStandinTrust m_trust;
    SuiteLibraryLoadCalls m_savedCalls;
};

// A Unix path as one argument of a command line.
std::wstring Quoted(const std::string &path)
{
    return L"\"" + std::wstring(path.begin(), path.end()) + L"\"";
}

// Flips one byte in the middle of the file: its signature no longer matches.
bool AlterMiddleByte(const std::wstring &path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    SetFilePointer(file, GetFileSize(file, nullptr) / 2, nullptr, FILE_BEGIN);
    BYTE b = 0;
    DWORD n = 0;
    bool done = ReadFile(file, &b, 1, &n, nullptr) && n == 1;
    b ^= 0x5a;
    SetFilePointer(file, -1, nullptr, FILE_CURRENT);
    done = done && WriteFile(file, &b, 1, &n, nullptr) && n == 1;
    CloseHandle(file);
    return done;
}

// The helped statistics library imports Helper.dll from its folder, which imports
// HelperBase.dll from there: every file of the chain must pass, or no code of it runs.
TEST_F(SuiteLibrary, WhatItImportsFromItsFolderMustPassTheSameRuleBeforeAnythingLoads)
{
    const StandinSigning S = StandinSigning::STANDIN, U = StandinSigning::UNSIGNED,
                         X = StandinSigning::STRANGER;
    enum Extra { NONE, HELPER_MISSING, BASE_MISSING, HELPER_ALTERED, PLANTED_SYSTEM_NAME };
    const Log all = {"HelperBase attach", "Helper attach", "Fennick attach"};
    const struct {
        const char *what;
        StandinSigning fennick, helper, base;
        Extra extra;
        bool loaded;
    } cases[] = {
        {"all signed", S, S, S, NONE, true},
        {"the helper unsigned", S, U, S, NONE, false},
        {"the helper's own import unsigned", S, S, U, NONE, false},
        {"the helper signed by another certificate", S, X, S, NONE, false},
        {"the helper altered after signing", S, S, S, HELPER_ALTERED, false},
        {"the helper missing", S, S, S, HELPER_MISSING, false},
        {"the helper's own import missing", S, S, S, BASE_MISSING, false},
        {"the library itself unsigned", U, S, S, NONE, false},
        // Imports of the system folder stay as they are: an unsigned file of such a name
        // beside the library is neither checked nor loaded.
        {"an unsigned msvcrt.dll beside it", S, S, S, PLANTED_SYSTEM_NAME, true},
    };
    int row = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring folder = m_tree.Path() + L"row" + std::to_wstring(row++) + L"\\";
        CreateDirectoryW(folder.c_str(), nullptr);
        const std::wstring library = folder + L"Marrowby\\Fennick.dll";
        ASSERT_TRUE(Place(L"helped\\Marrowby\\Fennick.dll", c.fennick, library));
        ASSERT_TRUE(
            Place(L"helped\\Marrowby\\Helper.dll", c.helper, folder + L"Marrowby\\Helper.dll"));
        ASSERT_TRUE(Place(L"helped\\Marrowby\\HelperBase.dll", c.base,
                          folder + L"Marrowby\\HelperBase.dll"));
        if (c.extra == HELPER_MISSING) {
            ASSERT_TRUE(DeleteFileW((folder + L"Marrowby\\Helper.dll").c_str()));
        }
        if (c.extra == BASE_MISSING) {
            ASSERT_TRUE(DeleteFileW((folder + L"Marrowby\\HelperBase.dll").c_str()));
        }
        if (c.extra == HELPER_ALTERED) {
            ASSERT_TRUE(AlterMiddleByte(folder + L"Marrowby\\Helper.dll"));
        }
        if (c.extra == PLANTED_SYSTEM_NAME) {
            ASSERT_TRUE(Place(L"NoExport.dll", U, folder + L"Marrowby\\msvcrt.dll"));
        }
        ClearLog();

        HMODULE module = LoadSuiteLibrary(library);
        EXPECT_EQ(module != nullptr, c.loaded);
        EXPECT_EQ(StandinLog(), c.loaded ? all : Log{});
        if (module) {
            using Send = int(WINAPI *)(const wchar_t *);
            const Send send = reinterpret_cast<Send>(
                reinterpret_cast<void *>(GetProcAddress(module, "ProcessStats")));
            ASSERT_NE(send, nullptr);
            EXPECT_EQ(send(L"probe"), 1) << "the result comes through both helpers";
            FreeLibrary(module);
        }
    }
}

// A signature by anyone proves only that someone bought a certificate, and a folder that users
// can change lets them plant what a genuine library loads: only signers the build names, in
// folders the administrators alone can change, get a library loaded.
TEST_F(SuiteLibrary, OnlyANamedSignersLibrariesInAFolderOfTheAdministratorsLoad)
{
    CTempTree open(L"suite-library-open");
    const struct {
        const char *what;
        bool signerNamed;
        const CTempTree &tree;
        bool loaded;
    } cases[] = {
        {"no signer named, the administrators' folder", false, m_tree, false},
        {"a named signer, a folder users can write to", true, open, false},
        {"a named signer, the administrators' folder", true, m_tree, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CScopedEnvironment signers(L"ORVANE_TEST_TRUSTED_SIGNERS",
                                   c.signerNamed ? ORVANE_TEST_STANDIN_SIGNER : nullptr);
        ASSERT_TRUE(InstallStandinSuite(c.tree.Path() + L"suite", false));
        ClearLog();
        HMODULE module = LoadSuiteLibrary(c.tree.Path() + L"suite\\Marrowby\\Fennick.dll");
        EXPECT_EQ(module != nullptr, c.loaded);
        EXPECT_EQ(StandinLog(), c.loaded ? Log{"Fennick attach"} : Log{});
        if (module)
            FreeLibrary(module);
    }
}

// The loader applies a library's manifest before any folder it is told to search, and looks
// for a dependent assembly's manifest beside the library; a library delay-loaded later is
// looked for in the system folder alone. Either way a file beside the library could be loaded
// unchecked, or a call fail: such a library is refused, nothing of it loads, nothing crashes.
TEST_F(SuiteLibrary, AManifestThatRedirectsOrADelayLoadFromBesideItKeepsTheLibraryOut)
{
    enum Plant { NOTHING, ASSEMBLY_MANIFEST, VERSION_DLL, HELPERS };
    const struct {
        const char *what;
        const wchar_t *variant;  // the folder of the stand-in, below the stand-ins'
        Plant plant;
        bool loaded;
    } cases[] = {
        {"a manifest naming a dependent assembly, its manifest planted beside",
         L"manifest-assembly", ASSEMBLY_MANIFEST, false},
        {"a manifest naming a file, an unsigned one of its name beside", L"manifest-file",
         VERSION_DLL, false},
        {"a manifest stating its privileges alone", L"manifest-plain", NOTHING, true},
        {"a library of its folder delay-loaded", L"delayed", HELPERS, false},
        // The system's own library is taken from the system folder, whatever lies beside.
        {"a system library delay-loaded, an unsigned one of its name beside", L"delayed-system",
         VERSION_DLL, true},
    };
    int row = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring folder = m_tree.Path() + L"row" + std::to_wstring(row++) + L"\\";
        const std::wstring library = folder + L"Marrowby\\Fennick.dll";
        CreateDirectoryW(folder.c_str(), nullptr);
        ASSERT_TRUE(Place(std::wstring(c.variant) + L"\\Marrowby\\Fennick.dll",
                          StandinSigning::STANDIN, library));
        if (c.plant == ASSEMBLY_MANIFEST) {
            HANDLE manifest = CreateFileW((folder + L"Marrowby\\Planted.Assembly.manifest").c_str(),
                                          GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(manifest, INVALID_HANDLE_VALUE);
            const char text[] =
                "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"
                "<assemblyIdentity type=\"win32\" name=\"Planted.Assembly\" version=\"1.0.0.0\""
                " processorArchitecture=\"x86\"/><file name=\"version.dll\"/></assembly>";
            DWORD written = 0;
            WriteFile(manifest, text, sizeof text - 1, &written, nullptr);
            CloseHandle(manifest);
        }
        if (c.plant == ASSEMBLY_MANIFEST || c.plant == VERSION_DLL) {
            ASSERT_TRUE(Place(L"NoExport.dll", StandinSigning::UNSIGNED,
                              folder + L"Marrowby\\version.dll"));
        }
        if (c.plant == HELPERS) {
            for (const wchar_t *name : {L"Helper.dll", L"HelperBase.dll"})
                ASSERT_TRUE(Place(std::wstring(L"helped\\Marrowby\\") + name,
                                  StandinSigning::STANDIN, folder + L"Marrowby\\" + name));
        }
        ClearLog();

        HMODULE module = LoadSuiteLibrary(library);
        EXPECT_EQ(module != nullptr, c.loaded);
        EXPECT_EQ(StandinLog(), c.loaded ? Log{"Fennick attach"} : Log{});
        if (module) {
            using Send = int(WINAPI *)(const wchar_t *);
            const Send send = reinterpret_cast<Send>(
                reinterpret_cast<void *>(GetProcAddress(module, "ProcessStats")));
            ASSERT_NE(send, nullptr);
            EXPECT_EQ(send(L"probe"), 1);
            FreeLibrary(module);
        }
    }
}

// The object whose security the seam answers otherwise, lower case, and how.
std::wstring g_changedObject;
const wchar_t *g_changedSddl = nullptr;  // null: its security cannot be read

std::wstring LowerFinalPath(HANDLE handle);

std::wstring LowerFinalPath(const std::wstring &path)
{
    HANDLE handle =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const std::wstring lower = LowerFinalPath(handle);
    CloseHandle(handle);
    return lower;
}

std::wstring LowerFinalPath(HANDLE handle)
{
    wchar_t path[1024];
    const DWORD length = GetFinalPathNameByHandleW(handle, path, 1024, FILE_NAME_NORMALIZED);
    std::wstring text(path, length < 1024 ? length : 0);
    if (text.compare(0, 4, L"\\\\?\\") == 0)
        text.erase(0, 4);
    while (!text.empty() && text.back() == L'\\')
        text.pop_back();
    for (wchar_t &ch : text)
        ch = static_cast<wchar_t>(towlower(ch));
    return text;
}

// Every file and folder reads as one of Program Files, but for the one changed object.
bool ReadSecurityWithOneChange(HANDLE object, PSECURITY_DESCRIPTOR *descriptor)
{
    const bool changed = LowerFinalPath(object) == g_changedObject;
    if (changed && !g_changedSddl)
        return false;
    const wchar_t *sddl = changed ? g_changedSddl
                                  : L"O:SYD:PAI(A;;FA;;;SY)(A;;FA;;;BA)"
                                    L"(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)";
    return ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, descriptor,
                                                                nullptr) != FALSE;
}

// Each file loaded, its folder and each folder above that up to the root is read through the
// security seam in its own role; one that others can change, or that cannot be read, keeps
// all of the suite out.
TEST_F(SuiteLibrary, EveryFileAndFolderOnTheWayIsReadInItsRoleThroughTheSecuritySeam)
{
    const wchar_t *usersAddFiles = L"O:BAD:(A;;FA;;;BA)(A;;0x1200af;;;BU)";
    const wchar_t *usersDeleteChildren = L"O:BAD:(A;;FA;;;BA)(A;;0x1200e9;;;BU)";
    const wchar_t *usersWrite = L"O:BAD:(A;;FA;;;BA)(A;;0x1201bf;;;BU)";
    const wchar_t *usersOwn = L"O:BUD:(A;;FA;;;BA)";
    const struct {
        const char *what;
        const wchar_t *object;  // below the row's folder; null: the volume's root
        const wchar_t *sddl;
        bool loaded;
    } cases[] = {
        {"all the administrators'", L"Marrowby\\Fennick.dll", nullptr, true},
        {"users may add files to the library's folder", L"Marrowby", usersAddFiles, false},
        // Folders above only have to keep their contents from being renamed.
        {"users may add files to the folder above it", L"", usersAddFiles, true},
        {"users may delete what the folder above holds", L"", usersDeleteChildren, false},
        {"users may write the library", L"Marrowby\\Fennick.dll", usersWrite, false},
        {"users may write a library it imports", L"Marrowby\\HelperBase.dll", usersWrite, false},
        {"a user owns the library's folder", L"Marrowby", usersOwn, false},
        {"the library's folder unreadable", L"Marrowby", nullptr, false},
        {"the row's folder unreadable", L"", nullptr, false},
        {"the volume's root unreadable", nullptr, nullptr, false},
    };
    g_suiteLibraryLoadCalls.readSecurity = ReadSecurityWithOneChange;
    const Log all = {"HelperBase attach", "Helper attach", "Fennick attach"};
    int row = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring folder = m_tree.Path() + L"row" + std::to_wstring(row++) + L"\\";
        ASSERT_TRUE(PlaceHelped(folder));
        // The first row changes nothing: the library reads as the administrators' too.
        g_changedObject = LowerFinalPath(c.object ? folder + c.object : std::wstring(L"C:\\"));
        ASSERT_FALSE(g_changedObject.empty());
        g_changedSddl = c.sddl ? c.sddl : (c.loaded ? L"O:BAD:(A;;FA;;;BA)" : nullptr);
        ClearLog();
        HMODULE module = LoadSuiteLibrary(folder + L"Marrowby\\Fennick.dll");
        EXPECT_EQ(module != nullptr, c.loaded);
        EXPECT_EQ(StandinLog(), c.loaded ? all : Log{});
        if (module)
            FreeLibrary(module);
    }
}

// A folder on the library's path that is a junction can be pointed elsewhere once the check
// is done. Wine makes no junctions, but follows a symbolic link of the Unix side the same
// way; the seam between check and load retargets it there, as a second program could.
TEST_F(SuiteLibrary, AJunctionRetargetedBetweenCheckAndLoadThroughTheSeamStillLoadsTheCheckedFile)
{
    const std::wstring checked = m_tree.Path() + L"checked", planted = m_tree.Path() + L"planted";
    ASSERT_TRUE(
        Place(L"Marrowby\\Fennick.dll", StandinSigning::STANDIN, checked + L"\\Fennick.dll"));
    // What a retargeted junction would lead to: an unsigned library of the same name.
    ASSERT_TRUE(Place(L"NoExport.dll", StandinSigning::UNSIGNED, planted + L"\\Fennick.dll"));
    const std::wstring link = Quoted(UnixPath(m_tree.Path() + L"Marrowby"));
    ASSERT_TRUE(RunUnixProgram(L"ln", L"-s " + Quoted(UnixPath(checked)) + L" " + link, 10000));
    static std::wstring s_retarget;
    s_retarget = L"-sfn " + Quoted(UnixPath(planted)) + L" " + link;

    static bool s_retargeted;
    s_retargeted = false;
    g_suiteLibraryLoadCalls.afterCheck = [](const std::wstring &) {
        s_retargeted = RunUnixProgram(L"ln", s_retarget, 10000);
    };
    HMODULE module = LoadSuiteLibrary(m_tree.Path() + L"Marrowby\\Fennick.dll");
    EXPECT_TRUE(s_retargeted);
    EXPECT_NE(module, nullptr);
    EXPECT_EQ(StandinLog(), Log{"Fennick attach"});
    if (module) {
        EXPECT_NE(GetProcAddress(module, "ProcessStats"), nullptr);
        FreeLibrary(module);
    }
    EXPECT_TRUE(RunUnixProgram(L"rm", link, 10000));
}

// The load call of a loader led astray: whatever path it is given, it loads NoExport.dll
// from the stand-ins' folder, which records its load and its unload.
HMODULE WINAPI LoadAnotherFile(LPCWSTR, HANDLE, DWORD flags)
{
    return LoadLibraryExW((StandinDir(StandinSigning::UNSIGNED) + L"\\NoExport.dll").c_str(),
                          nullptr, flags);
}

// However the checked path came to name another file by the time of the load, the module
// that loaded is compared with the held file, and let go.
TEST_F(SuiteLibrary, AModuleThatIsNotTheCheckedFileIsLetGoThroughTheLoadSeam)
{
    ASSERT_TRUE(InstallStandinSuite(m_tree.Path() + L"suite", false));
    g_suiteLibraryLoadCalls.loadLibraryEx = LoadAnotherFile;
    EXPECT_EQ(LoadSuiteLibrary(m_tree.Path() + L"suite\\Marrowby\\Fennick.dll"), nullptr);
    EXPECT_EQ(StandinLog(), (Log{"NoExport attach", "NoExport detach"}));
}

std::vector<DWORD> g_loadFlags;

// LoadLibraryExW as a system without the search flags answers; the flags of every call kept.
HMODULE WINAPI LoadWithoutSearchFlags(LPCWSTR path, HANDLE file, DWORD flags)
{
    g_loadFlags.push_back(flags);
    const DWORD searchFlags = 0xFF00;  // the LOAD_LIBRARY_SEARCH_... family
    if (flags & searchFlags) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryExW(path, file, flags);
}

// Windows 7 without its update has neither SetDefaultDllDirectories nor the restricted
// search flags, and answers them as an invalid parameter. The older ways of loading search
// folders the program cannot vouch for, so none is tried: nothing of the suite loads.
TEST_F(SuiteLibrary, OnASystemWithoutTheRestrictedSearchFlagsThroughTheLoadSeamNothingLoads)
{
    ASSERT_TRUE(InstallStandinSuite(m_tree.Path() + L"suite", false));
    g_loadFlags.clear();
    g_suiteLibraryLoadCalls.loadLibraryEx = LoadWithoutSearchFlags;
    EXPECT_EQ(LoadSuiteLibrary(m_tree.Path() + L"suite\\Marrowby\\Fennick.dll"), nullptr);
    EXPECT_EQ(StandinLog(), Log{});
    EXPECT_EQ(g_loadFlags, std::vector<DWORD>{LOAD_LIBRARY_SEARCH_SYSTEM32})
        << "one load, no other way";
}

// Windows judges an untimestamped signature by today's date, a timestamped one by the time
// of its stamp; Wine accepts both, so the trust call answers as Windows does here.
TEST_F(SuiteLibrary, AfterItsCertificateExpiredOnlyATimestampedSignatureLoadsThroughTheTrustSeam)
{
    g_pfnWinVerifyTrust = WindowsWinVerifyTrust;
    CScopedEnvironment signers(L"ORVANE_TEST_TRUSTED_SIGNERS",
                               ORVANE_TEST_STANDIN_SIGNER L";" ORVANE_TEST_EXPIRED_SIGNER);
    const struct {
        const char *what;
        StandinSigning signing;
        bool loaded;
    } cases[] = {
        {"expired, no timestamp", StandinSigning::EXPIRED, false},
        {"expired, timestamped in its year", StandinSigning::EXPIRED_TIMESTAMPED, true},
        {"valid", StandinSigning::STANDIN, true},
    };
    int row = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring suite = m_tree.Path() + L"row" + std::to_wstring(row++);
        ASSERT_TRUE(InstallStandinSuite(suite, false, c.signing));
        ClearLog();
        const int asked = WindowsTrustVerifications();
        HMODULE module = LoadSuiteLibrary(suite + L"\\Marrowby\\Fennick.dll");
        EXPECT_EQ(WindowsTrustVerifications(), asked + 1);
        EXPECT_EQ(module != nullptr, c.loaded);
        EXPECT_EQ(StandinLog(), c.loaded ? Log{"Fennick attach"} : Log{});
        if (module)
            FreeLibrary(module);
    }
}

}  // namespace
