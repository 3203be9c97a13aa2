// The setup plug-in's functions, one per decision the setup program asks of it. Each takes
// its arguments from the setup program's stack (the first argument on top) and leaves its
// answer there.
#include "setup/nsis_plugin.h"

#include <sddl.h>

#include "setup/command_line.h"
#include "setup/folder_identity.h"
#include "setup/folder_safety.h"
#include "setup/logon_entries.h"
#include "setup/pending_operations.h"
#include "setup/product_files.h"
#include "setup/program_ending.h"
#include "setup/program_folder.h"
#include "setup/put_back.h"
#include "setup/working_copy.h"

namespace {

const wchar_t PENDING_KEY[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";

#ifdef ORVANE_SETUP_TEST_BUILD
// The tests' build only: the system under test keeps no access lists, so the folders named
// in ORVANE_SETUP_TEST_SAFE_FOLDERS (separated by ";") read as a stock volume root does, and
// every other folder as the system answers.
bool ReadFolderSecurityForTests(HANDLE folder, const std::wstring &path,
                                std::vector<BYTE> &descriptor)
{
    wchar_t names[4096];
    DWORD length =
        GetEnvironmentVariableW(L"ORVANE_SETUP_TEST_SAFE_FOLDERS", names, ARRAYSIZE(names));
    std::wstring list = length > 0 && length < ARRAYSIZE(names) ? std::wstring(names, length) : L"";
    CFileIdentity identity;
    if (!ReadFileIdentity(folder, identity))
        return false;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(L';', start);
        if (end == std::wstring::npos)
            end = list.size();
        CScopedHandle named(OpenForIdentity(list.substr(start, end - start)));
        CFileIdentity named_identity;
        if (named.IsValid() && ReadFileIdentity(named.Get(), named_identity) &&
            named_identity == identity) {
            PSECURITY_DESCRIPTOR safe = nullptr;
            if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
                    L"O:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x1200af;;;AU)", SDDL_REVISION_1,
                    &safe, nullptr))
                return false;
            const BYTE *bytes = static_cast<const BYTE *>(safe);
            descriptor.assign(bytes, bytes + GetSecurityDescriptorLength(safe));
            LocalFree(safe);
            return true;
        }
        start = end + 1;
    }
    return ReadFolderSecurity(folder, path, descriptor);
}
const FolderSecurityReader FOLDER_SECURITY = ReadFolderSecurityForTests;

// The tests' build only: the product's file named in ORVANE_SETUP_TEST_HELD_AT_PUT_BACK is
// held open by this process, others allowed only to read it, from the first put-back on, as a
// program that uses it would hold it.
void HoldForTests(const std::wstring &folder, const std::wstring &name)
{
    static bool held = false;
    wchar_t named[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"ORVANE_SETUP_TEST_HELD_AT_PUT_BACK", named, MAX_PATH);
    if (held || length == 0 || length >= MAX_PATH || name != named)
        return;
    held = CreateFileW((folder + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                       OPEN_EXISTING, 0, nullptr) != INVALID_HANDLE_VALUE;
}
#else
const FolderSecurityReader FOLDER_SECURITY = ReadFolderSecurity;
void HoldForTests(const std::wstring &, const std::wstring &) {}
#endif

const wchar_t *Flag(bool value)
{
    return value ? L"1" : L"0";
}

}  // namespace

// GivenFolder -> the folder given with /D= on the command line as it was written, empty when
// none was given.
SETUP_PLUGIN_FUNCTION(GivenFolder)
{
    CSetupStack stack(stack_top, string_size);
    stack.Push(FolderGivenIn(ProcessCommandLine()));
}

// SameFolder FIRST SECOND -> 1 when both paths name one existing file or folder, else 0.
SETUP_PLUGIN_FUNCTION(SameFolder)
{
    CSetupStack stack(stack_top, string_size);
    std::wstring first = stack.Pop();
    std::wstring second = stack.Pop();
    stack.Push(Flag(IsSameFile(first, second)));
}

// ExamineFolder PATH -> the path in full long form (its existing part's long name and the
// folders still to make), then the topmost folder still to make (empty when it exists), then
// the existing folder. An empty full path means the path cannot be used (no such drive, a
// file on the way, not a path at all).
SETUP_PLUGIN_FUNCTION(ExamineFolder)
{
    CSetupStack stack(stack_top, string_size);
    std::wstring full = FullPath(stack.Pop());
    std::wstring existing, rest;
    if (full.empty() || !SplitExistingFolder(full, existing, rest)) {
        stack.Push(L"");
        stack.Push(L"");
        stack.Push(L"");
        return;
    }
    std::wstring top;
    if (!rest.empty()) {
        size_t skip = rest[0] == L'\\' ? 1 : 0;
        size_t end = rest.find(L'\\', skip);
        top = existing + rest.substr(0, end);
    }
    stack.Push(existing);
    stack.Push(top);
    stack.Push(existing + rest);
}

// InFolder PATH FOLDER -> 1 when the existing folder PATH is FOLDER or lies below it, every
// step up stopping at the volume's root; else 0.
SETUP_PLUGIN_FUNCTION(InFolder)
{
    CSetupStack stack(stack_top, string_size);
    std::wstring path = stack.Pop();
    std::wstring folder = stack.Pop();
    stack.Push(Flag(IsInOrBelow(path, folder)));
}

// IsRemote FOLDER -> 1 when the existing folder lies on another computer, else 0; 1 as well
// when it cannot be opened to ask.
SETUP_PLUGIN_FUNCTION(IsRemote)
{
    CSetupStack stack(stack_top, string_size);
    CScopedHandle folder(OpenForIdentity(stack.Pop()));
    stack.Push(Flag(!folder.IsValid() || IsRemoteFolder(folder.Get())));
}

// FoldersAboveSafe PATH -> 1 when no existing folder above PATH, up to its volume's root, may
// be replaced by anyone but the system and the administrators; else 0.
SETUP_PLUGIN_FUNCTION(FoldersAboveSafe)
{
    CSetupStack stack(stack_top, string_size);
    std::wstring full = FullPath(stack.Pop());
    stack.Push(Flag(!full.empty() && FoldersAboveAreSafe(full, FOLDER_SECURITY)));
}

// CancelPendingOperations FOLDER -> 1 once the restart's deletions and renames of the
// product's files in FOLDER (and of FOLDER itself) are cancelled, others' left as they are;
// 0 when the list could not be read or written.
SETUP_PLUGIN_FUNCTION(CancelPendingOperations)
{
    CSetupStack stack(stack_top, string_size);
    std::wstring folder = stack.Pop();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PENDING_KEY, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS) {
        stack.Push(L"0");
        return;
    }
    bool done = CancelPendingOperations(key, [&folder](const CPendingOperation &operation) {
        return IsOurPendingOperation(operation, folder);
    });
    RegCloseKey(key);
    stack.Push(Flag(done));
}

// HoldsOnlyProductFiles FOLDER -> 1 when the existing folder holds nothing but files of the
// product's names, so that it is empty once they are gone; else 0. Only such a folder may be
// left for the restart to remove.
SETUP_PLUGIN_FUNCTION(HoldsOnlyProductFiles)
{
    CSetupStack stack(stack_top, string_size);
    stack.Push(HoldsOnlyProductFiles(stack.Pop()) ? L"1" : L"0");
}

// RunWorkingCopy PROGRAM PARAMETERS FOLDER -> the exit code of a working copy of the running
// uninstaller PROGRAM, run on FOLDER with PARAMETERS, once it has handed its exit code over
// or ended; empty when no copy could run.
SETUP_PLUGIN_FUNCTION(RunWorkingCopy)
{
    CSetupStack stack(stack_top, string_size);
    std::wstring program = stack.Pop();
    std::wstring parameters = stack.Pop();
    std::wstring folder = stack.Pop();
    unsigned long exit_code = 0;
    stack.Push(RunWorkingCopy(program, parameters, folder, exit_code) ? std::to_wstring(exit_code)
                                                                      : std::wstring());
}

// HandOver CODE: in a working copy, ends the uninstaller that waits for it with CODE and
// waits until it has let go of its file; nothing when none waits.
SETUP_PLUGIN_FUNCTION(HandOver)
{
    CSetupStack stack(stack_top, string_size);
    HandOverExitCode(wcstoul(stack.Pop().c_str(), nullptr, 10));
}

// SetAside FOLDER NAME -> the product's file NAME of FOLDER set aside as NAME.previous: 1
// once it is; 0 when there is no NAME; 2 when an earlier NAME.previous could not be deleted;
// 3 when NAME could not be renamed. On 2 and 3 NAME is as it was.
SETUP_PLUGIN_FUNCTION(SetAside)
{
    CSetupStack stack(stack_top, string_size);
    std::wstring folder = stack.Pop();
    std::wstring name = stack.Pop();
    stack.Push(std::to_wstring(static_cast<int>(SetAsideFile(folder, name))));
}

// RestoreSetAside FOLDER NAME -> NAME.previous of FOLDER back under the name NAME when an
// upgrade cut off left it without NAME: 1 once it is; 0 when there is no NAME.previous; 2 when
// NAME is there too (both stay); 3 when the rename failed, NAME still missing.
SETUP_PLUGIN_FUNCTION(RestoreSetAside)
{
    CSetupStack stack(stack_top, string_size);
    std::wstring folder = stack.Pop();
    std::wstring name = stack.Pop();
    stack.Push(std::to_wstring(static_cast<int>(RestoreSetAside(folder, name))));
}

// PutBack FOLDER NAME SET_ASIDE -> 1 once the product's file NAME of FOLDER is as it was
// before the upgrade: the file set aside back under its name when SET_ASIDE is 1, else the
// upgrade's file gone; 0 when a step could not finish, the file as it was before that step.
SETUP_PLUGIN_FUNCTION(PutBack)
{
    CSetupStack stack(stack_top, string_size);
    std::wstring folder = stack.Pop();
    std::wstring name = stack.Pop();
    bool set_aside = stack.Pop() == L"1";
    HoldForTests(folder, name);
    stack.Push(Flag(PutBackFile(folder, name, set_aside)));
}

// SchedulePutBack FOLDER NAME SET_ASIDE -> 1 once the put-back PutBack could not finish is
// left for the next restart; else 0.
SETUP_PLUGIN_FUNCTION(SchedulePutBack)
{
    CSetupStack stack(stack_top, string_size);
    std::wstring folder = stack.Pop();
    std::wstring name = stack.Pop();
    bool set_aside = stack.Pop() == L"1";
    stack.Push(Flag(SchedulePutBack(folder, name, set_aside)));
}

// CreateProgramFolder FOLDER -> 1 once the new folder FOLDER is made with the program
// folder's owner and protected rights; 0 when it existed or could not be made or secured.
SETUP_PLUGIN_FUNCTION(CreateProgramFolder)
{
    CSetupStack stack(stack_top, string_size);
    stack.Push(Flag(CreateProgramFolder(stack.Pop())));
}

// FolderId FOLDER -> the existing folder's identity as text (its volume and its id), the same
// whatever the spelling and different for any other folder; empty when it cannot be opened.
SETUP_PLUGIN_FUNCTION(FolderId)
{
    CSetupStack stack(stack_top, string_size);
    CScopedHandle folder(OpenForIdentity(stack.Pop()));
    CFileIdentity identity;
    if (!folder.IsValid() || !ReadFileIdentity(folder.Get(), identity)) {
        stack.Push(L"");
        return;
    }
    wchar_t text[64];
    int length = swprintf(text, ARRAYSIZE(text), L"%016llx-", identity.volume);
    for (BYTE byte : identity.id)
        length += swprintf(text + length, ARRAYSIZE(text) - length, L"%02x", byte);
    stack.Push(text);
}

// HasPendingOperations FOLDER -> 1 when the restart is to delete or rename the product's
// files in FOLDER, or FOLDER itself; else 0.
SETUP_PLUGIN_FUNCTION(HasPendingOperations)
{
    CSetupStack stack(stack_top, string_size);
    std::wstring folder = stack.Pop();
    HKEY key = nullptr;
    bool pending = false;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PENDING_KEY, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        DWORD size = 0;
        if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr,
                             &size) == ERROR_SUCCESS) {
            std::vector<wchar_t> data(size / sizeof(wchar_t) + 2);
            if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr,
                                 reinterpret_cast<BYTE *>(data.data()), &size) == ERROR_SUCCESS) {
                for (const CPendingOperation &operation : ParsePendingOperations(data))
                    pending = pending || IsOurPendingOperation(operation, folder);
            }
        }
        RegCloseKey(key);
    }
    stack.Push(Flag(pending));
}

// EndPrograms FOLDER NAME CLASS -> how many processes of the setup program's session ran the
// file NAME of FOLDER (by its identity), each ended: asked first through its window of class
// CLASS (none when empty) by WM_CLOSE, given ten seconds, and only then terminated. Those of
// other sessions are ended too, at once, and not counted: none of them is started again here.
SETUP_PLUGIN_FUNCTION(EndPrograms)
{
    CSetupStack stack(stack_top, string_size);
    std::wstring folder = stack.Pop();
    std::wstring name = stack.Pop();
    std::wstring window_class = stack.Pop();
    stack.Push(std::to_wstring(EndProgramsOf(folder, name, window_class, 10000).in_this_session));
}

// PointOtherUsersLogOn OLD NEW -> how many other logged-on users' log-on entries of the
// reminder, naming OLD's daemon, now name NEW's.
SETUP_PLUGIN_FUNCTION(PointOtherUsersLogOn)
{
    CSetupStack stack(stack_top, string_size);
    std::wstring old_folder = stack.Pop();
    std::wstring new_folder = stack.Pop();
    stack.Push(std::to_wstring(PointOtherUsersLogOnEntries(old_folder, new_folder)));
}
