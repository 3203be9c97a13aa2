#pragma once
// Both programs run from a folder that may hold files nobody vetted (the eye-care program
// elevated). A library loaded by bare name is looked for in the program's own folder first,
// so a planted copy there would run with the program's rights. Called first in each entry,
// this limits every later load by bare name (and the first call of each delay-loaded import)
// to the system folder; the suite's libraries are loaded by full path, with the system
// folder as their only search folder too. The call is looked up, so that a system without it
// (Windows 7 without its update) still starts: there the fallback keeps only the current
// folder out of the search, not the program's own, and the suite's libraries are not loaded
// at all (viridel/suite_library.h).
#include <windows.h>

inline void RestrictLibrarySearchToSystem()
{
    typedef BOOL(WINAPI * SetDefaultDllDirectoriesCall)(DWORD);
    SetDefaultDllDirectoriesCall restrict =
        reinterpret_cast<SetDefaultDllDirectoriesCall>(reinterpret_cast<void *>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (restrict)
        restrict(LOAD_LIBRARY_SEARCH_SYSTEM32);
    else
        SetDllDirectoryW(L"");
}
