#pragma once
// Ending the programs of the program folder so that their files can be replaced or removed:
// only processes whose program file is the product's file in that folder (by identity,
// whatever the spelling of their image's path), and the eye-care program asked first, by
// WM_CLOSE to its window, as it gives the window colour back as it closes.
#include <windows.h>

#include <string>

// Ends every process of this session and others whose image is the file name directly in
// folder. When window_class is given, each one's window of that class is sent WM_CLOSE first,
// and the process gets close_wait_ms to end by itself; only then is it terminated. The
// number of processes that ran, ended either way.
int EndProgramsOf(const std::wstring &folder, const std::wstring &name,
                  const std::wstring &window_class, DWORD close_wait_ms);
