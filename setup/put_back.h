#pragma once
// The put-back of an upgrade that failed: each file the upgrade set aside (NAME.previous)
// takes its name again, and each file it wrote where there was none goes, so that the folder
// holds one version, never the new eye-care program beside the old daemon. Every step is
// checked. A step that cannot finish now (a program holds the new file) leaves the file as it
// was before that step, so that the caller may try again; the last resort leaves the step
// for the next restart.
#include <functional>
#include <string>

// The file system's calls the put-back makes, the seam its tests fail one at a time.
struct CPutBackCalls {
    std::function<bool(const std::wstring &path)> exists;
    std::function<bool(const std::wstring &path)> remove;
    std::function<bool(const std::wstring &from, const std::wstring &to)> rename;
    // At the next restart: from takes the name to, replacing it; with to empty, from goes.
    std::function<bool(const std::wstring &from, const std::wstring &to)> schedule;
};
const CPutBackCalls &SystemPutBackCalls();

// Puts the file NAME of folder back as it was before the upgrade: set_aside when the upgrade
// had set it aside, else written by the upgrade where there was none. False when a step
// could not finish.
bool PutBackFile(const std::wstring &folder, const std::wstring &name, bool set_aside,
                 const CPutBackCalls &calls = SystemPutBackCalls());
// The last resort once PutBackFile cannot finish: the same put-back at the next restart.
// False when even that cannot be scheduled.
bool SchedulePutBack(const std::wstring &folder, const std::wstring &name, bool set_aside,
                     const CPutBackCalls &calls = SystemPutBackCalls());
