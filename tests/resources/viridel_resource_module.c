/* OrvaneViridelResources.dll: the eye-care program's resources in a module of their own, so
   that they can be checked before and apart from the program. It has no code to speak of. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
