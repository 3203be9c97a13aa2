#include "vigil/rest_environment.h"

#include "som/dpi_scale.h"
#include "vigil/desktop_snapshot.h"
#include "vigil/full_screen_check.h"
#include "vigil/full_screen_dialog.h"
#include "vigil/grey_snapshot.h"
#include "vigil/pre_full_screen_dialog.h"

void CDesktopRestEnvironment::Sleep(DWORD milliseconds)
{
    ::Sleep(m_dwStepMilliseconds == 1000 ? milliseconds
                                         : MulDiv(milliseconds, m_dwStepMilliseconds, 1000));
}

void CDesktopRestEnvironment::PrepareForWindows()
{
    // Drawn for the display's scale, never enlarged as a bitmap by the system. No window of
    // the process exists before the first prompt.
    SomDeclareDpiAwareness();
}

bool CDesktopRestEnvironment::SettingsMayHaveChanged()
{
    return m_settingsWatch.HasChanged();
}

bool CDesktopRestEnvironment::IsFullScreenAppInFront()
{
    return ::IsFullScreenAppInFront();
}

bool CDesktopRestEnvironment::IsCallOrPresentationOn()
{
    // The user's Focus session holds the rest back exactly as a call does.
    return m_callCheck.IsCallOrPresentationOn() || m_focusCheck.IsFocusSessionOn();
}

INT_PTR CDesktopRestEnvironment::RunPrompt(int intervalHours)
{
    CPreFullScreenDialog prompt(intervalHours);
    if (prompt.DoModal(GetActiveWindow()) != 0)
        return PROMPT_SKIPPED;
    return prompt.RanOut() ? PROMPT_RAN_OUT : PROMPT_REST_NOW;
}

void CDesktopRestEnvironment::RunRest(HBITMAP &snapshotSlot, int restMinutes)
{
    // Without a snapshot (the capture failed) the rest window is shown all the same, at its
    // template size.
    CGreySnapshot *snapshot = nullptr;
    CaptureGreyDesktop(snapshotSlot, &snapshot);
    CFullScreenDialog rest(snapshot, restMinutes);
    rest.DoModal(GetActiveWindow());
    delete snapshot;
}
