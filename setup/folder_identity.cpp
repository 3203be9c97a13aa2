#include "setup/folder_identity.h"

#include <cstring>
#include <vector>

namespace {

// FILE_ID_INFO of GetFileInformationByHandleEx, information class FileIdInfo (Windows 8
// and later; the headers declare it only for builds that require Windows 8).
struct CFileIdInfo {
    ULONGLONG VolumeSerialNumber;
    BYTE FileId[16];
};
const FILE_INFO_BY_HANDLE_CLASS FILE_ID_INFO_CLASS = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool IsExistingFolder(const std::wstring &path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring VolumeRoot(const std::wstring &full_path)
{
    std::vector<wchar_t> root(full_path.size() + 2);
    if (!GetVolumePathNameW(full_path.c_str(), root.data(), static_cast<DWORD>(root.size())))
        return std::wstring();
    return root.data();
}

}  // namespace

bool CFileIdentity::operator==(const CFileIdentity &other) const
{
    return volume == other.volume && std::memcmp(id, other.id, sizeof(id)) == 0;
}

HANDLE OpenForIdentity(const std::wstring &path, DWORD extra_access)
{
    // FILE_FLAG_BACKUP_SEMANTICS opens a folder too.
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | extra_access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

namespace {

bool QuerySystemFileId(HANDLE file, ULONGLONG &volume, BYTE id[16])
{
    CFileIdInfo info = {};
    if (!GetFileInformationByHandleEx(file, FILE_ID_INFO_CLASS, &info, sizeof(info)))
        return false;
    volume = info.VolumeSerialNumber;
    std::memcpy(id, info.FileId, sizeof(info.FileId));
    return true;
}

bool QuerySystemFileIndex(HANDLE file, ULONGLONG &volume, ULONGLONG &index)
{
    BY_HANDLE_FILE_INFORMATION by_handle = {};
    if (!GetFileInformationByHandle(file, &by_handle))
        return false;
    volume = by_handle.dwVolumeSerialNumber;
    index = (static_cast<ULONGLONG>(by_handle.nFileIndexHigh) << 32) | by_handle.nFileIndexLow;
    return true;
}

}  // namespace

const CFileIdQueries &SystemFileIdQueries()
{
    static const CFileIdQueries queries = {QuerySystemFileId, QuerySystemFileIndex};
    return queries;
}

bool ReadFileIdentity(HANDLE file, CFileIdentity &identity, const CFileIdQueries &queries)
{
    identity = CFileIdentity();
    if (queries.query_file_id(file, identity.volume, identity.id))
        return true;
    // Only where the 128-bit id cannot be had: the 64-bit index is not unique on every file
    // system (ReFS).
    ULONGLONG index = 0;
    identity = CFileIdentity();
    if (!queries.query_file_index(file, identity.volume, index))
        return false;
    std::memcpy(identity.id, &index, sizeof(index));
    return true;
}

bool IsSameFile(const std::wstring &first, const std::wstring &second)
{
    if (first.empty() || second.empty())
        return false;
    CScopedHandle one(OpenForIdentity(first));
    CScopedHandle other(OpenForIdentity(second));
    CFileIdentity one_id, other_id;
    return one.IsValid() && other.IsValid() && ReadFileIdentity(one.Get(), one_id) &&
           ReadFileIdentity(other.Get(), other_id) && one_id == other_id;
}

std::wstring FullPath(const std::wstring &path)
{
    if (path.empty())
        return std::wstring();
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return std::wstring();
    std::vector<wchar_t> full(size + 1);
    DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        return std::wstring();
    std::wstring result(full.data(), length);
    std::wstring root = VolumeRoot(result);
    while (result.size() > 1 && IsSeparator(result.back()) &&
           (root.empty() || result.size() > root.size()))
        result.pop_back();
    return result;
}

std::wstring ParentFolder(const std::wstring &full_path)
{
    std::wstring root = VolumeRoot(full_path);
    if (root.empty())
        return std::wstring();
    std::wstring path = full_path;
    while (!path.empty() && IsSeparator(path.back()))
        path.pop_back();
    std::wstring bare_root = root;
    while (!bare_root.empty() && IsSeparator(bare_root.back()))
        bare_root.pop_back();
    if (path.size() <= bare_root.size())
        return std::wstring();
    size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos || separator < bare_root.size())
        return root;
    std::wstring parent = path.substr(0, separator);
    return parent.size() <= bare_root.size() ? root : parent;
}

bool IsInOrBelow(const std::wstring &path, const std::wstring &folder)
{
    for (std::wstring step = FullPath(path); !step.empty(); step = ParentFolder(step))
        if (IsSameFile(step, folder))
            return true;
    return false;
}

bool SplitExistingFolder(const std::wstring &full_path, std::wstring &existing, std::wstring &rest)
{
    existing.clear();
    rest.clear();
    std::wstring path = full_path;
    std::wstring below;
    while (!path.empty() && !IsExistingFolder(path)) {
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return false;  // a file
        std::wstring parent = ParentFolder(path);
        if (parent.empty())
            return false;  // the volume's root itself is missing
        size_t separator = path.find_last_of(L"\\/");
        below = path.substr(separator) + below;
        path = parent;
    }
    if (path.empty())
        return false;
    DWORD size = GetLongPathNameW(path.c_str(), nullptr, 0);
    std::vector<wchar_t> long_path(size + 1);
    DWORD length = size == 0 ? 0
                             : GetLongPathNameW(path.c_str(), long_path.data(),
                                                static_cast<DWORD>(long_path.size()));
    existing =
        length != 0 && length < long_path.size() ? std::wstring(long_path.data(), length) : path;
    // A root keeps its separator; "C:\" and "\a" join without doubling it.
    if (!below.empty() && IsSeparator(existing.back()))
        below.erase(0, 1);
    rest = below;
    return true;
}
