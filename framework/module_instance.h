#pragma once
// The instance that window classes are registered with and dialogs are created for: the
// program image this code is linked into. It needs no set-up, because the daemon opens its
// dialogs without ever initialising a module object.
#include <windows.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

inline HINSTANCE ModuleInstance()
{
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}
