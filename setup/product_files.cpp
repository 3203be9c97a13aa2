#include "setup/product_files.h"

#include <windows.h>

const std::vector<std::wstring> &ProductFileNames()
{
    static const std::vector<std::wstring> names = {
        L"OrvaneViridel.exe",
        L"OrvaneViridel.exe.previous",
        L"OrvaneVigil.exe",
        L"OrvaneVigil.exe.previous",
        L"Uninstall OrvaneViridel.exe",
        L"Uninstall OrvaneViridel.exe.previous",
        L"Uninstall.exe",
    };
    return names;
}

bool IsProductFileName(const std::wstring &name)
{
    for (const std::wstring &ours : ProductFileNames()) {
        if (CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), ours.c_str(),
                                 static_cast<int>(ours.size()), TRUE) == CSTR_EQUAL)
            return true;
    }
    return false;
}

bool HoldsOnlyProductFiles(const std::wstring &folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool only_ours = true;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        only_ours =
            (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsProductFileName(name);
    } while (only_ours && FindNextFileW(search, &found));
    FindClose(search);
    return only_ours;
}
