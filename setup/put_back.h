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

// What SetAsideFile did, the numbers the setup script branches on.
enum class SetAsideResult {
    NOTHING_THERE = 0,  // no file NAME: nothing to set aside
    SET_ASIDE = 1,      // NAME is now NAME.previous
    OLD_COPY_KEPT = 2,  // an earlier NAME.previous could not be deleted; NAME is as it was
    RENAME_FAILED = 3,  // NAME could not take the name NAME.previous; NAME is as it was
};
// Sets the file NAME of folder aside as NAME.previous until the new one is in place, so that
// a failure can put it back. A copy that an earlier run left set aside is deleted first.
SetAsideResult SetAsideFile(const std::wstring &folder, const std::wstring &name,
                            const CPutBackCalls &calls = SystemPutBackCalls());

// What RestoreSetAside did, the numbers the setup script branches on.
enum class RestoreResult {
    NOTHING_SET_ASIDE = 0,  // no NAME.previous
    RESTORED = 1,           // NAME.previous is NAME again
    BOTH_THERE = 2,         // NAME is installed: both are left as they are
    RENAME_FAILED = 3,      // NAME.previous is still there, and NAME is missing
};
// An upgrade cut off after it had set the file NAME of folder aside left NAME.previous
// without NAME: the set-aside file takes its name again.
RestoreResult RestoreSetAside(const std::wstring &folder, const std::wstring &name,
                              const CPutBackCalls &calls = SystemPutBackCalls());

// Puts the file NAME of folder back as it was before the upgrade: set_aside when the upgrade
// had set it aside, else written by the upgrade where there was none. False when a step
// could not finish.
bool PutBackFile(const std::wstring &folder, const std::wstring &name, bool set_aside,
                 const CPutBackCalls &calls = SystemPutBackCalls());
// The last resort once PutBackFile cannot finish: the same put-back at the next restart.
// False when even that cannot be scheduled.
bool SchedulePutBack(const std::wstring &folder, const std::wstring &name, bool set_aside,
                     const CPutBackCalls &calls = SystemPutBackCalls());
