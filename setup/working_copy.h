#pragma once
// The uninstaller as the list of installed programs starts it. A running program file cannot
// be removed, so the uninstaller runs a working copy of itself from a folder only
// administrators may write to, and waits. The copy does the removal; before it removes the
// uninstaller's own file it hands its exit code over, and the waiting uninstaller ends with
// it, letting go of its file. Whoever started the uninstaller (a deployment tool, the list of
// installed programs) so sees how the removal ended.
#include <string>

// Parameters for the working copy: the given ones without a "_?=" folder (which must come
// last), the hand-over handles, then "_?=" and the program folder, which the copy works on.
std::wstring WorkingCopyParameters(const std::wstring &given, const std::wstring &handover,
                                   const std::wstring &program_folder);
// The hand-over option's value in a command line ("/ORVANEHANDOVER=event,process"), empty
// when there is none.
std::wstring HandoverIn(const std::wstring &command_line);

// Runs the working copy of program and waits until it hands its exit code over or ends.
// False when no copy could run: then the caller does the work itself.
bool RunWorkingCopy(const std::wstring &program, const std::wstring &given_parameters,
                    const std::wstring &program_folder, unsigned long &exit_code);
// In the working copy: hands exit_code over to the uninstaller that waits for it, if one
// does, and waits (a while) until it has ended and let go of its file.
void HandOverExitCode(unsigned long exit_code);
