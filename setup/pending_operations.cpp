#include "setup/pending_operations.h"

#include "setup/folder_identity.h"
#include "setup/product_files.h"

namespace {

const wchar_t PENDING_VALUE[] = L"PendingFileRenameOperations";

// The path of an operation without the "\??\" (or "\\?\") before it, and a rename's "!"
// (replace the target) mark.
std::wstring PlainPath(std::wstring path)
{
    if (!path.empty() && path[0] == L'!')
        path.erase(0, 1);
    if (path.compare(0, 4, L"\\??\\") == 0 || path.compare(0, 4, L"\\\\?\\") == 0)
        path.erase(0, 4);
    return path;
}

// Whether the path names a product file directly in the folder. The name counts by its long
// form where the file still exists: a short name ("ORVANE~1.EXE") is not our name as text.
bool IsProductFileIn(const std::wstring &path, const std::wstring &program_folder)
{
    std::wstring full = FullPath(path);
    if (full.empty())
        return false;
    std::wstring parent = ParentFolder(full);
    if (parent.empty() || !IsSameFile(parent, program_folder))
        return false;
    std::wstring name = full.substr(full.find_last_of(L"\\/") + 1);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(full.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        name = found.cFileName;
    }
    return IsProductFileName(name);
}

bool ReadValue(HKEY key, std::vector<wchar_t> &data, bool &present)
{
    present = false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0, size = 0;
        LONG status = RegQueryValueExW(key, PENDING_VALUE, nullptr, &type, nullptr, &size);
        if (status == ERROR_FILE_NOT_FOUND)
            return true;
        if (status != ERROR_SUCCESS)
            return false;
        if (type != REG_MULTI_SZ)
            return false;  // not the system's form: left alone
        data.assign(size / sizeof(wchar_t) + 2, L'\0');
        DWORD read = size;
        status = RegQueryValueExW(key, PENDING_VALUE, nullptr, &type,
                                  reinterpret_cast<BYTE *>(data.data()), &read);
        if (status == ERROR_MORE_DATA)
            continue;  // it grew in between
        if (status != ERROR_SUCCESS)
            return false;
        data.resize(read / sizeof(wchar_t));
        present = true;
        return true;
    }
    return false;
}

}  // namespace

std::vector<CPendingOperation> ParsePendingOperations(const std::vector<wchar_t> &multi_string)
{
    std::vector<std::wstring> strings;
    size_t start = 0;
    for (size_t index = 0; index < multi_string.size(); ++index) {
        if (multi_string[index] != L'\0')
            continue;
        strings.emplace_back(multi_string.data() + start, index - start);
        start = index + 1;
    }
    if (start < multi_string.size())
        strings.emplace_back(multi_string.data() + start, multi_string.size() - start);
    // A pair's source is never empty; the empty strings at the end close the list. A target is
    // empty for a deletion, so pairs are read two by two, never split on empty strings.
    std::vector<CPendingOperation> operations;
    for (size_t index = 0; index < strings.size(); index += 2) {
        if (strings[index].empty())
            break;
        CPendingOperation operation;
        operation.source = strings[index];
        if (index + 1 < strings.size())
            operation.target = strings[index + 1];
        operations.push_back(operation);
    }
    return operations;
}

std::vector<wchar_t> FormatPendingOperations(const std::vector<CPendingOperation> &operations)
{
    std::vector<wchar_t> data;
    for (const CPendingOperation &operation : operations) {
        data.insert(data.end(), operation.source.begin(), operation.source.end());
        data.push_back(L'\0');
        data.insert(data.end(), operation.target.begin(), operation.target.end());
        data.push_back(L'\0');
    }
    data.push_back(L'\0');
    return data;
}

bool IsOurPendingOperation(const CPendingOperation &operation, const std::wstring &program_folder)
{
    std::wstring source = PlainPath(operation.source);
    std::wstring target = PlainPath(operation.target);
    if (target.empty() && IsSameFile(source, program_folder))
        return true;
    return IsProductFileIn(source, program_folder) ||
           (!target.empty() && IsProductFileIn(target, program_folder));
}

bool CancelPendingOperations(HKEY key,
                             const std::function<bool(const CPendingOperation &)> &is_ours)
{
    std::vector<wchar_t> data;
    bool present = false;
    if (!ReadValue(key, data, present))
        return false;
    if (!present)
        return true;
    std::vector<CPendingOperation> cancelled;
    for (const CPendingOperation &operation : ParsePendingOperations(data))
        if (is_ours(operation))
            cancelled.push_back(operation);
    if (cancelled.empty())
        return true;

    // Judging takes time (every path is opened); another installer may have written since.
    if (!ReadValue(key, data, present))
        return false;
    if (!present)
        return true;
    std::vector<CPendingOperation> kept;
    for (const CPendingOperation &operation : ParsePendingOperations(data)) {
        bool picked = false;
        for (const CPendingOperation &ours : cancelled)
            picked = picked || operation == ours;
        if (!picked)
            kept.push_back(operation);
    }
    if (kept.empty()) {
        LONG status = RegDeleteValueW(key, PENDING_VALUE);
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    std::vector<wchar_t> written = FormatPendingOperations(kept);
    return RegSetValueExW(key, PENDING_VALUE, 0, REG_MULTI_SZ,
                          reinterpret_cast<const BYTE *>(written.data()),
                          static_cast<DWORD>(written.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}
