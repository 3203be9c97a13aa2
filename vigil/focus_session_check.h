#pragma once
// CFocusSessionCheck: whether the user has asked Windows for quiet with a Focus session, so
// that a rest that comes due waits as it does for a call. Plain "Do not disturb" has no
// documented query; Focus sessions do, from Windows 11 build 10.0.23504 on.
//
// The system's session manager is reached through its activation factory from combase,
// loaded at the first check: a daemon that only counts never loads it. Where the class is
// missing (older systems, Wine) or any call fails, there is no Focus session. Asked only when
// a rest is due, never while the daemon counts; nothing is kept between two checks.
#include <windows.h>

// Asks the system for the activation factory of the Focus session manager, with interface
// `iid` (RoGetActivationFactory). Tests put a stand-in here; the daemon never changes it.
using FocusActivationCall = HRESULT (*)(REFIID iid, void **factory);
extern FocusActivationCall g_pfnActivateFocusSessionManager;

class CFocusSessionCheck {
public:
    bool IsFocusSessionOn();
};
