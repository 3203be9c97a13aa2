#pragma once
// Opening a web page in the user's browser (the health-tips page, the download page). The
// eye-care program runs elevated, and a browser it started would run with administrator
// rights too. So an elevated program hands the page to the shell's desktop process, which
// runs as the signed-in user without elevation and opens it with that user's rights. When
// the program is not elevated, or the desktop process cannot be reached (no shell, or one
// without that interface), ShellExecuteExW opens the page. Either way the call returns once
// the page has been handed on, so the program may end right after.
#include <windows.h>
#include <shellapi.h>

// Which way a page went; NONE when neither took it.
enum class WebPageRoute { NONE, DESKTOP_SHELL, SHELL_EXECUTE };

WebPageRoute OpenWebPage(const wchar_t *url);

// The program's token is elevated; true as well when that cannot be told.
bool IsProcessElevated();
// Hands the page to the shell's desktop process (IShellWindows, then the desktop view's
// IShellDispatch2::ShellExecute). S_OK when it took the page.
HRESULT OpenThroughDesktopShell(const wchar_t *url);

// The three calls OpenWebPage makes; a test replaces them to take each way and to see how
// the page was asked for. The program never touches them.
struct WebPageCalls {
    bool (*isElevated)();
    HRESULT (*openThroughDesktopShell)(const wchar_t *url);
    BOOL(WINAPI *shellExecuteEx)(SHELLEXECUTEINFOW *);
};
extern WebPageCalls g_webPageCalls;
