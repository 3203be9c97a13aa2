#pragma once
// Opening a web page in the user's browser (the health-tips page, the download page). The
// eye-care program runs elevated, and a browser it started would run with administrator
// rights too. So an elevated program hands the page to the shell's desktop process, which
// runs as the signed-in user without elevation and opens it with that user's rights. When
// that process cannot take it (no shell, the shell restarting, another shell), an elevated
// program opens nothing: the handler for web addresses comes from the user's own classes,
// which any program of the user may rewrite, and ShellExecuteExW would start it with
// administrator rights. It shows the address instead, for the user to open in a browser
// (viridel/web_address_dlg.h). A program that is not elevated opens the page with
// ShellExecuteExW. Either way the call returns once the page has been handed on or the
// address has been closed, so the program may end right after.
#include <windows.h>
#include <shellapi.h>

// Which way a page went; NONE when nothing took it (or there was no address).
enum class WebPageRoute { NONE, DESKTOP_SHELL, SHELL_EXECUTE, ADDRESS_SHOWN };

// `owner` owns the box that shows the address; it may be null.
WebPageRoute OpenWebPage(const wchar_t *url, HWND owner = nullptr);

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
