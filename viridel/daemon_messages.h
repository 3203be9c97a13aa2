#pragma once
// The one message that reaches the main window from the daemon: its settings window posts
// WM_SETTINGS_CHANGED after saving. The daemon runs with the user's normal rights and the
// eye-care program elevated, and the system drops a message posted from a lower integrity
// level to a higher one unless the receiving window lets it in.
#include <windows.h>

// Lets WM_SETTINGS_CHANGED, and nothing else, in from processes of lower rights. False when
// the system refused.
bool AllowDaemonMessages(HWND hWnd);

// The platform call. A test replaces it to see what the window lets in; the program never
// touches it.
using MessageFilterCall = BOOL(WINAPI *)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);
extern MessageFilterCall g_pfnChangeWindowMessageFilterEx;
