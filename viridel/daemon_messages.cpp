#include "viridel/daemon_messages.h"

#include "settings/settings_changed.h"

MessageFilterCall g_pfnChangeWindowMessageFilterEx = ChangeWindowMessageFilterEx;

bool AllowDaemonMessages(HWND hWnd)
{
    // Per window, not for the whole process: no other window of the program takes it.
    CHANGEFILTERSTRUCT status = {sizeof status};
    return g_pfnChangeWindowMessageFilterEx(hWnd, WM_SETTINGS_CHANGED, MSGFLT_ALLOW, &status) !=
           FALSE;
}
