#include "vigil/rest_environment.h"

#include "vigil/full_screen_check.h"
#include "vigil/full_screen_dialog.h"
#include "vigil/pre_full_screen_dialog.h"
#include "vigil/viridel.h"

void CDesktopRestEnvironment::Sleep(DWORD milliseconds)
{
    ::Sleep(m_dwStepMilliseconds == 1000 ? milliseconds
                                         : MulDiv(milliseconds, m_dwStepMilliseconds, 1000));
}

bool CDesktopRestEnvironment::IsFullScreenAppInFront()
{
    return ::IsFullScreenAppInFront();
}

INT_PTR CDesktopRestEnvironment::RunPrompt(int intervalHours)
{
    CPreFullScreenDialog prompt(intervalHours);
    return prompt.DoModal(GetActiveWindow());
}

void CDesktopRestEnvironment::RunRest(CViridel &worker, int restMinutes)
{
    // The grey desktop snapshot arrives with the rest window; until then there is none.
    CFullScreenDialog rest(nullptr, restMinutes);
    rest.DoModal(GetActiveWindow());
}
