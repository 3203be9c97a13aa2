#pragma once
// The folder a user gave the setup program on its command line (/D=, the last option, which
// may hold blanks), read from the process's own record of its command line: the setup
// program ends its copy of the line before /D= once it has read it, and puts its default
// folder in place of one it cannot use.
#include <string>

// The text after the last " /D=" of a command line (its blank may have become a terminator),
// trimmed of blanks at its end; empty when there is none.
std::wstring FolderGivenIn(const std::wstring &command_line);
// This process's whole command line, as it was started.
std::wstring ProcessCommandLine();
