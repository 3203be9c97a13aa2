#include "setup/working_copy.h"

#include <windows.h>

#include <sddl.h>

#include <cwchar>
#include <vector>

#include "setup/command_line.h"

namespace {

// Administrators and the system only, not inherited from the user's temporary folder.
const wchar_t COPY_FOLDER_SDDL[] = L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
const wchar_t HANDOVER_OPTION[] = L"/ORVANEHANDOVER=";
// The copy's name: what the setup program itself calls its uninstaller's copies.
const wchar_t COPY_NAME[] = L"Un.exe";
const wchar_t EXIT_CODE_FILE[] = L"exit-code";
// How long the copy waits for the uninstaller to end once it has its exit code.
const DWORD WAITER_END_MS = 30000;

bool CreateProtectedFolder(const std::wstring &path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(COPY_FOLDER_SDDL, SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
    // A folder that is there already is someone else's: never used.
    bool created = CreateDirectoryW(path.c_str(), &attributes) != FALSE;
    LocalFree(descriptor);
    return created;
}

std::wstring FolderOf(const std::wstring &path)
{
    size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

std::wstring OwnFolder()
{
    wchar_t path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameW(nullptr, path, ARRAYSIZE(path));
    return length == 0 || length >= ARRAYSIZE(path) ? std::wstring()
                                                    : FolderOf(std::wstring(path, length));
}

// The copy and its folder go at the next restart: the copy may still run now.
void ScheduleRemoval(const std::wstring &copy, const std::wstring &folder)
{
    std::wstring code_file = folder + L"\\" + EXIT_CODE_FILE;
    DeleteFileW(code_file.c_str());
    if (!DeleteFileW(copy.c_str()))
        MoveFileExW(copy.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    if (!RemoveDirectoryW(folder.c_str()))
        MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace

std::wstring WorkingCopyParameters(const std::wstring &given, const std::wstring &handover,
                                   const std::wstring &program_folder)
{
    std::wstring parameters = given;
    size_t folder_option = parameters.find(L"_?=");
    if (folder_option != std::wstring::npos)
        parameters.erase(folder_option);
    while (!parameters.empty() && parameters.back() == L' ')
        parameters.pop_back();
    if (!parameters.empty())
        parameters += L' ';
    if (!handover.empty())
        parameters += std::wstring(HANDOVER_OPTION) + handover + L' ';
    return parameters + L"_?=" + program_folder;
}

std::wstring HandoverIn(const std::wstring &command_line)
{
    size_t option = command_line.find(HANDOVER_OPTION);
    if (option == std::wstring::npos)
        return std::wstring();
    size_t start = option + wcslen(HANDOVER_OPTION);
    size_t end = command_line.find_first_of(L" \t", start);
    return command_line.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

bool RunWorkingCopy(const std::wstring &program, const std::wstring &given_parameters,
                    const std::wstring &program_folder, unsigned long &exit_code)
{
    wchar_t temp[MAX_PATH + 1];
    DWORD length = GetTempPathW(ARRAYSIZE(temp), temp);
    if (length == 0 || length >= ARRAYSIZE(temp))
        return false;
    std::wstring folder = std::wstring(temp, length) + L"Brumelo-uninstall-" +
                          std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(GetTickCount());
    if (!CreateProtectedFolder(folder))
        return false;
    std::wstring copy = folder + L"\\" + COPY_NAME;
    if (!CopyFileW(program.c_str(), copy.c_str(), TRUE)) {
        RemoveDirectoryW(folder.c_str());
        return false;
    }
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    HANDLE handed_over = CreateEventW(&inherited, TRUE, FALSE, nullptr);
    HANDLE self = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                    SYNCHRONIZE, TRUE, 0);
    std::wstring handover;
    if (handed_over != nullptr && self != nullptr)
        handover = std::to_wstring(reinterpret_cast<ULONG_PTR>(handed_over)) + L"," +
                   std::to_wstring(reinterpret_cast<ULONG_PTR>(self));
    std::wstring line =
        L"\"" + copy + L"\" " + WorkingCopyParameters(given_parameters, handover, program_folder);
    std::vector<wchar_t> writable(line.begin(), line.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    bool started = CreateProcessW(copy.c_str(), writable.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  folder.c_str(), &startup, &process) != FALSE;
    if (self != nullptr)
        CloseHandle(self);
    if (!started) {
        if (handed_over != nullptr)
            CloseHandle(handed_over);
        ScheduleRemoval(copy, folder);
        return false;
    }
    CloseHandle(process.hThread);
    HANDLE waits[2] = {process.hProcess, handed_over};
    DWORD woken = WaitForMultipleObjects(handed_over != nullptr ? 2 : 1, waits, FALSE, INFINITE);
    DWORD code = 1;
    if (woken == WAIT_OBJECT_0 + 1) {
        // The copy wrote its exit code beside itself, then signalled.
        std::wstring code_file = folder + L"\\" + EXIT_CODE_FILE;
        HANDLE file = CreateFileW(code_file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD read = 0;
            if (!ReadFile(file, &code, sizeof(code), &read, nullptr) || read != sizeof(code))
                code = 1;
            CloseHandle(file);
        }
    } else if (!GetExitCodeProcess(process.hProcess, &code)) {
        code = 1;
    }
    CloseHandle(process.hProcess);
    if (handed_over != nullptr)
        CloseHandle(handed_over);
    ScheduleRemoval(copy, folder);
    exit_code = code;
    return true;
}

void HandOverExitCode(unsigned long exit_code)
{
    std::wstring handover = HandoverIn(ProcessCommandLine());
    size_t comma = handover.find(L',');
    if (comma == std::wstring::npos)
        return;
    auto handed_over = reinterpret_cast<HANDLE>(
        static_cast<ULONG_PTR>(wcstoul(handover.substr(0, comma).c_str(), nullptr, 10)));
    auto waiter = reinterpret_cast<HANDLE>(
        static_cast<ULONG_PTR>(wcstoul(handover.substr(comma + 1).c_str(), nullptr, 10)));
    std::wstring code_file = OwnFolder() + L"\\" + EXIT_CODE_FILE;
    HANDLE file =
        CreateFileW(code_file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;  // the uninstaller then waits for this copy's end and its exit code
    DWORD code = exit_code, written = 0;
    bool complete =
        WriteFile(file, &code, sizeof(code), &written, nullptr) && written == sizeof(code);
    CloseHandle(file);
    if (!complete || !SetEvent(handed_over))
        return;
    WaitForSingleObject(waiter, WAITER_END_MS);
    CloseHandle(handed_over);
    CloseHandle(waiter);
}
