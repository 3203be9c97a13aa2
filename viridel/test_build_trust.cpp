// Linked into the eye-care program's test build and into tests, never into the program: what
// the build trusts on the suite's libraries, widened from the environment, read afresh at
// every load.
//   ORVANE_TEST_TRUSTED_SIGNERS     fingerprints trusted besides the build's own, in the form
//                                   of the build setting ORVANE_TRUSTED_SIGNERS
//   ORVANE_TEST_ADMIN_ONLY_FOLDERS  folders, separated by ";", that read as a folder of
//                                   Program Files does (owned by the administrators, who alone
//                                   may change it), and so do the folders above them and
//                                   everything below them. Every other file and folder is read
//                                   from the platform, where under Wine nothing is the
//                                   administrators' alone.
#include "viridel/companion_rules.h"
#include "viridel/suite_library.h"

#include <windows.h>

#include <sddl.h>

#include <cwctype>
#include <string>

namespace {

// A folder of Program Files as a stock system keeps it: owned by TrustedInstaller, full
// control for it, SYSTEM and the administrators, read and run for the users, and its files'
// makers getting full control of what they made.
const wchar_t kAdministratorsOnlySddl[] =
    L"O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
    L"D:P(A;;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)"
    L"(A;OICIIO;GA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)"
    L"(A;;FA;;;SY)(A;OICIIO;GA;;;SY)(A;;FA;;;BA)(A;OICIIO;GA;;;BA)"
    L"(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)";

std::wstring Variable(const wchar_t *name)
{
    wchar_t value[4096];
    const DWORD length = GetEnvironmentVariableW(name, value, ARRAYSIZE(value));
    return length > 0 && length < ARRAYSIZE(value) ? std::wstring(value, length) : std::wstring();
}

// The path that names the object behind `handle`, lower case, without "\\?\" and without a
// backslash at the end; empty when the system cannot tell.
std::wstring FinalPathOf(HANDLE handle)
{
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetFinalPathNameByHandleW(handle, path, ARRAYSIZE(path),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= ARRAYSIZE(path))
        return std::wstring();
    std::wstring text(path, length);
    if (text.compare(0, 4, L"\\\\?\\") == 0)
        text.erase(0, 4);
    while (!text.empty() && text.back() == L'\\')
        text.pop_back();
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

std::wstring FinalPathOf(const std::wstring &folder)
{
    HANDLE handle =
        CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::wstring();
    const std::wstring path = FinalPathOf(handle);
    CloseHandle(handle);
    return path;
}

// True when `inner` is `outer` or lies below it.
bool IsAtOrBelow(const std::wstring &inner, const std::wstring &outer)
{
    return inner.compare(0, outer.size(), outer) == 0 &&
           (inner.size() == outer.size() || inner[outer.size()] == L'\\');
}

bool IsListedAsAdministratorsOnly(HANDLE object)
{
    const std::wstring path = FinalPathOf(object);
    const std::wstring list = Variable(L"ORVANE_TEST_ADMIN_ONLY_FOLDERS");
    for (size_t start = 0; !path.empty() && start < list.size();) {
        size_t end = list.find(L';', start);
        if (end == std::wstring::npos)
            end = list.size();
        const std::wstring folder = FinalPathOf(list.substr(start, end - start));
        if (!folder.empty() && (IsAtOrBelow(path, folder) || IsAtOrBelow(folder, path)))
            return true;
        start = end + 1;
    }
    return false;
}

bool ReadSecurityOfTestBuild(HANDLE object, PSECURITY_DESCRIPTOR *descriptor)
{
    if (!IsListedAsAdministratorsOnly(object))
        return ReadSecurityThroughHandle(object, descriptor);
    *descriptor = nullptr;
    return ConvertStringSecurityDescriptorToSecurityDescriptorW(
               kAdministratorsOnlySddl, SDDL_REVISION_1, descriptor, nullptr) &&
           *descriptor;
}

std::wstring TestTrustedSigners()
{
    return Variable(L"ORVANE_TEST_TRUSTED_SIGNERS");
}

// Set before the program's entry runs; both seams are constant-initialised in the core, so
// this runs after them whatever the order of the files.
const bool g_bInstalled = [] {
    g_pfnTestTrustedSigners = TestTrustedSigners;
    g_suiteLibraryLoadCalls.readSecurity = ReadSecurityOfTestBuild;
    return true;
}();

}  // namespace
