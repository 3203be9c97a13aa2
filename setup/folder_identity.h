#pragma once
// Which file or folder a path names, by identity rather than by spelling: a short name, a
// link, "..", a trailing dot or a drive-relative "C:" name the same folder as its long path
// when the volume and the file's id agree.
#include <windows.h>

#include <string>

// A handle that closes itself.
class CScopedHandle {
public:
    explicit CScopedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : m_h(handle) {}
    ~CScopedHandle()
    {
        if (IsValid())
            CloseHandle(m_h);
    }
    CScopedHandle(const CScopedHandle &) = delete;
    CScopedHandle &operator=(const CScopedHandle &) = delete;
    // Opening calls answer INVALID_HANDLE_VALUE, others null.
    // cppcheck-suppress knownConditionTrueFalse ; it reads INVALID_HANDLE_VALUE as null
    bool IsValid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
    HANDLE Get() const { return m_h; }

private:
    HANDLE m_h;
};

// The volume and the 128-bit id of an opened file. Where the file system gives no 128-bit
// id, the 64-bit file index stands in it (its upper half zero); the 64-bit index alone is not
// unique on every file system.
struct CFileIdentity {
    ULONGLONG volume = 0;
    BYTE id[16] = {};
    bool operator==(const CFileIdentity &other) const;
};

// Opens an existing file or folder for nothing but its identity and its attributes, every
// sharing allowed, following links. extra_access adds rights (READ_CONTROL to read its
// access list).
HANDLE OpenForIdentity(const std::wstring &path, DWORD extra_access = 0);
// The file system's two answers about an opened file's identity, the seam of the read below:
// the 128-bit id with its volume (FileIdInfo), and the 64-bit index with its volume serial.
struct CFileIdQueries {
    bool (*query_file_id)(HANDLE file, ULONGLONG &volume, BYTE id[16]);
    bool (*query_file_index)(HANDLE file, ULONGLONG &volume, ULONGLONG &index);
};
const CFileIdQueries &SystemFileIdQueries();
bool ReadFileIdentity(HANDLE file, CFileIdentity &identity,
                      const CFileIdQueries &queries = SystemFileIdQueries());
// Whether both paths name one existing file or folder.
bool IsSameFile(const std::wstring &first, const std::wstring &second);

// The full path without a trailing separator (except a volume root's): empty when the path
// cannot be made full.
std::wstring FullPath(const std::wstring &path);
// The folder above a full path, stopping at the root of the volume the path lies on (never
// "C:", which names the current folder of drive C): empty for a volume root, or when no
// volume holds the path.
std::wstring ParentFolder(const std::wstring &full_path);
// Whether the existing folder path is folder or lies below it: each step up from it stops at
// its volume's root.
bool IsInOrBelow(const std::wstring &path, const std::wstring &folder);
// The deepest existing folder of a full path in its long form, and the part below it still
// to be made ("\a\b", empty when the whole path exists). False when not even the volume's
// root exists (a drive that is not there, or not seen by this process), or an existing part
// is a file.
bool SplitExistingFolder(const std::wstring &full_path, std::wstring &existing, std::wstring &rest);
