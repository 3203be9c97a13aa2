#include "setup/command_line.h"

#include <windows.h>
#include <winternl.h>

std::wstring FolderGivenIn(const std::wstring &command_line)
{
    // The option starts after a blank, or after the terminator the setup program wrote in its
    // place.
    size_t option = command_line.size();
    do {
        option = option == 0 ? std::wstring::npos : command_line.rfind(L"/D=", option - 1);
    } while (option != std::wstring::npos && option > 0 && command_line[option - 1] != L' ' &&
             command_line[option - 1] != L'\0');
    if (option == std::wstring::npos || option == 0)
        return std::wstring();
    std::wstring folder = command_line.substr(option + 3);
    // The line may end in the terminator the setup program wrote into it, or in blanks.
    size_t end = folder.find(L'\0');
    if (end != std::wstring::npos)
        folder.erase(end);
    while (!folder.empty() && (folder.back() == L' ' || folder.back() == L'\t'))
        folder.pop_back();
    return folder;
}

std::wstring ProcessCommandLine()
{
    // The record's length is the line's whole length, whatever was written into its text since.
    const PEB *peb = NtCurrentTeb()->ProcessEnvironmentBlock;
    if (peb == nullptr || peb->ProcessParameters == nullptr)
        return GetCommandLineW();
    const UNICODE_STRING &line = peb->ProcessParameters->CommandLine;
    if (line.Buffer == nullptr)
        return GetCommandLineW();
    return std::wstring(line.Buffer, line.Length / sizeof(wchar_t));
}
