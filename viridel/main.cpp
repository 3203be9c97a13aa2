// OrvaneViridel: the eye-care program. One copy per log-on session: a second start hands the
// user the running copy's window and ends. The uninstall command line only gives the window
// colour back, and every other user's log-on entry and colour, and ends, whatever else runs.
#include "framework/app_module.h"
#include "framework/command_line.h"
#include "framework/library_search.h"
#include "framework/message_loop.h"
#include "som/dpi_scale.h"
#include "viridel/color_mode.h"
#include "viridel/main_wnd.h"
#include "viridel/other_users.h"
#include "viridel/startup_list.h"
#include "viridel/startup_steps.h"

#include <windows.h>
#include <objbase.h>

#include <new>

namespace {

CAppModule Module;

// The exit codes: 1 after the uninstall command and after a run, 0 when another copy runs.
const int EXIT_AFTER_UNINSTALL = 1;
const int EXIT_ANOTHER_COPY = 0;
const int EXIT_AFTER_RUN = 1;

void BringRunningCopyForward()
{
    // The running copy may still be creating its window; then there is nothing to show.
    if (HWND running = FindWindowW(L"OrvaneViridel", nullptr)) {
        ShowWindow(running, SW_RESTORE);
        SetForegroundWindow(running);
    }
}

void RunMainWindow(CMainWnd &window, int show)
{
    CMessageLoop loop;
    Module.AddMessageLoop(&loop);
    if (window.Create(nullptr)) {
        MarkStartupStep("window created");
        window.ShowWindow(show);
        MarkStartupStep("window shown");
        loop.Run();
    }
    Module.RemoveMessageLoop();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR arguments, int show)
{
    RestrictLibrarySearchToSystem();
    if (CommandLineHasWord(arguments, L"uninstall")) {
        RestoreColorForUninstall();
        // The uninstaller removes this user's log-on entry itself, after this command.
        RemoveDaemonStartupListMark(HKEY_CURRENT_USER);
        GiveBackOtherUsersForUninstall();
        return EXIT_AFTER_UNINSTALL;
    }

    // Never closed: the end of the process releases it.
    HANDLE single = CreateMutexW(nullptr, TRUE, L"OrvaneViridel-Single");
    if (single && GetLastError() == ERROR_ALREADY_EXISTS) {
        BringRunningCopyForward();
        // cppcheck-suppress resourceLeak ; the mutex is held until the process ends
        return EXIT_ANOTHER_COPY;
    }

    // Drawn for the display's scale, never enlarged as a bitmap by the system.
    SomDeclareDpiAwareness();
    // The pictures of the first paint are decoded on a helper thread from here on, while
    // this thread starts COM and makes and shows the window.
    CMainWnd *window = new (std::nothrow) CMainWnd;
    if (window)
        window->StartDecodingFirstPaint();
    MarkStartupStep("entry: mutex, DPI awareness, pictures of the first paint started");
    CoInitialize(nullptr);
    // The common controls are registered by the main window once it has been painted.
    Module.Init(instance);
    MarkStartupStep("entry: COM");

    if (window)
        RunMainWindow(*window, show);
    delete window;

    Module.Term();
    CoUninitialize();
    return EXIT_AFTER_RUN;
}
