#pragma once
// The file deletions and renames the system carries out at the next restart (the Session
// Manager's PendingFileRenameOperations): pairs of a source and a target, "\??\" before each
// path, an empty target for a deletion.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct CPendingOperation {
    std::wstring source;
    std::wstring target;
    bool operator==(const CPendingOperation &other) const
    {
        return source == other.source && target == other.target;
    }
};

std::vector<CPendingOperation> ParsePendingOperations(const std::vector<wchar_t> &multi_string);
std::vector<wchar_t> FormatPendingOperations(const std::vector<CPendingOperation> &operations);

// Whether an operation is one of the setup's own for the program folder: its source (or, for
// a rename, its target) is one of the product's file names directly in that folder, or the
// folder itself, compared by identity and long name, never by the path's text.
bool IsOurPendingOperation(const CPendingOperation &operation, const std::wstring &program_folder);

// Removes the operations that is_ours picks from the value under key. The value is read
// again just before it is written, and only the operations picked are taken out of what is
// there then: one another installer added meanwhile stays. False when the value could not be
// read or written; true when there was nothing to cancel.
bool CancelPendingOperations(HKEY key,
                             const std::function<bool(const CPendingOperation &)> &is_ours);
