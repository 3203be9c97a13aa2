#pragma once
// Loading a library of the parent suite. The program runs elevated, and the suite may sit in a
// folder that others can write to, so no code of it runs before it has passed its check: the
// library itself, and every library it imports that is not in the system folder, looked for
// beside it, each by the suite libraries' rule (viridel/companion_rules.h), through imports of
// imports, bounded. Each file, its folder and every folder above that up to the volume's root
// must also be such that only administrators can change them (viridel/administrators_only.h),
// read through handles held until the loads are done: a genuine library beside a folder that
// users can change can be made to load what they plant. A library whose manifest names a
// dependent assembly or a file, or that delay-loads a name only a file beside it answers,
// fails too. If any fails, nothing loads.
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
    // Reads the owner and access list of the file or folder behind `object` (opened with
    // READ_CONTROL) into a descriptor to be freed with LocalFree; false when they cannot be
    // read. GetSecurityInfo in the program. Wine keeps no owner and no protected list, so
    // that under it no folder is administrators' alone: tests answer for chosen ones here.
    bool (*readSecurity)(HANDLE object, PSECURITY_DESCRIPTOR *descriptor);
};
// The platform's answer, the default of readSecurity.
bool ReadSecurityThroughHandle(HANDLE object, PSECURITY_DESCRIPTOR *descriptor);
extern SuiteLibraryLoadCalls g_suiteLibraryLoadCalls;
