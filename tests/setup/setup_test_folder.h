#pragma once
// A fresh folder on drive C for one test, removed with what it holds at the end, and the
// current folder of the process set for a scope.
#include <windows.h>

#include <string>

class CSetupTestFolder {
public:
    explicit CSetupTestFolder(const wchar_t *name) : m_strPath(std::wstring(L"C:\\") + name)
    {
        Remove(m_strPath);
        CreateDirectoryW(m_strPath.c_str(), nullptr);
    }
    ~CSetupTestFolder() { Remove(m_strPath); }
    CSetupTestFolder(const CSetupTestFolder &) = delete;
    CSetupTestFolder &operator=(const CSetupTestFolder &) = delete;

    const std::wstring &Path() const { return m_strPath; }  // without a trailing separator
    std::wstring Make(const std::wstring &relative) const
    {
        std::wstring path = m_strPath + L"\\" + relative;
        CreateDirectoryW(path.c_str(), nullptr);
        return path;
    }
    std::wstring Write(const std::wstring &relative) const
    {
        std::wstring path = m_strPath + L"\\" + relative;
        HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        return path;
    }

private:
    static void Remove(const std::wstring &path)
    {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = found.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                std::wstring inner = path + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    Remove(inner);
                else
                    DeleteFileW(inner.c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(path.c_str());
    }
    std::wstring m_strPath;
};

class CScopedCurrentFolder {
public:
    explicit CScopedCurrentFolder(const std::wstring &folder)
    {
        wchar_t saved[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, saved);
        m_strSaved = saved;
        SetCurrentDirectoryW(folder.c_str());
    }
    ~CScopedCurrentFolder() { SetCurrentDirectoryW(m_strSaved.c_str()); }
    CScopedCurrentFolder(const CScopedCurrentFolder &) = delete;
    CScopedCurrentFolder &operator=(const CScopedCurrentFolder &) = delete;

private:
    std::wstring m_strSaved;
};

inline std::wstring ShortPath(const std::wstring &path)
{
    wchar_t result[MAX_PATH];
    DWORD length = GetShortPathNameW(path.c_str(), result, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(result, length) : std::wstring();
}
