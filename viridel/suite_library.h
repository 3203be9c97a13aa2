#pragma once
// Loading a library of the parent suite. The program runs elevated, and the suite may sit in a
// folder that others can write to, so no code of it runs before it has passed its check: the
// library itself, and every library it imports that is not in the system folder, looked for
// beside it, each by the suite libraries' rule (viridel/companion_rules.h), through imports of
// imports, bounded. If any fails, nothing loads.
//
// What loads is what was checked. Every file stays held from its check until the loads are
// done and is loaded by the path that names the held file itself (a junction on the checked
// path that is retargeted in between changes nothing); the module loaded is compared with
// the held file and let go on a mismatch. The loader looks up names in the system folder
// only, never in the library's folder: the libraries checked beside it are loaded first, by
// path, so that the names that lead to them find them loaded already.
#include <windows.h>

#include <string>

// The library at `path` (a full path), loaded with everything it imports, or null.
// FreeLibrary on it unloads what it brought in.
HMODULE LoadSuiteLibrary(const std::wstring &path);

// The two points tests reach into; the program never touches them.
struct SuiteLibraryLoadCalls {
    // Called with the library's path after every check and before the first load. Null
    // in the program; a test retargets a folder of the path here.
    void (*afterCheck)(const std::wstring &path);
    // LoadLibraryExW. A system without the restricted search flags (Windows 7 without its
    // update) answers them ERROR_INVALID_PARAMETER; a test answers that to see that no other
    // way is tried.
    HMODULE(WINAPI *loadLibraryEx)(LPCWSTR, HANDLE, DWORD);
};
extern SuiteLibraryLoadCalls g_suiteLibraryLoadCalls;
