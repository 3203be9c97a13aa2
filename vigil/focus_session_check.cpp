#include "vigil/focus_session_check.h"

#include "vigil/focus_session_manager.h"

#include <roapi.h>
#include <winstring.h>

namespace {

// combase, loaded on the first call and kept: its calls are looked up, so that a system
// without it (or without one of them) starts the daemon all the same.
struct CombaseCalls {
    decltype(&RoGetActivationFactory) activate = nullptr;
    decltype(&WindowsCreateString) createString = nullptr;
    decltype(&WindowsDeleteString) deleteString = nullptr;
};

template <typename Call> void LookUp(HMODULE library, const char *name, Call &call)
{
    call = reinterpret_cast<Call>(reinterpret_cast<void *>(GetProcAddress(library, name)));
}

const CombaseCalls &Combase()
{
    static const CombaseCalls calls = [] {
        CombaseCalls found;
        // The program's entry has limited the search by bare name to the system folder.
        if (HMODULE combase = LoadLibraryW(L"combase.dll")) {
            LookUp(combase, "RoGetActivationFactory", found.activate);
            LookUp(combase, "WindowsCreateString", found.createString);
            LookUp(combase, "WindowsDeleteString", found.deleteString);
        }
        return found;
    }();
    return calls;
}

HRESULT ActivateFromSystem(REFIID iid, void **factory)
{
    *factory = nullptr;
    const CombaseCalls &combase = Combase();
    if (!combase.activate || !combase.createString || !combase.deleteString)
        return E_NOTIMPL;
    HSTRING name = nullptr;
    HRESULT result = combase.createString(FOCUS_SESSION_MANAGER_CLASS,
                                          ARRAYSIZE(FOCUS_SESSION_MANAGER_CLASS) - 1, &name);
    if (FAILED(result))
        return result;
    result = combase.activate(name, iid, factory);
    combase.deleteString(name);
    return result;
}

}  // namespace

FocusActivationCall g_pfnActivateFocusSessionManager = ActivateFromSystem;

bool CFocusSessionCheck::IsFocusSessionOn()
{
    IFocusSessionManagerStatics *statics = nullptr;
    if (FAILED(g_pfnActivateFocusSessionManager(IID_IFocusSessionManagerStatics,
                                                reinterpret_cast<void **>(&statics))) ||
        !statics)
        return false;
    boolean supported = FALSE, active = FALSE;
    IFocusSessionManager *manager = nullptr;
    if (SUCCEEDED(statics->get_IsSupported(&supported)) && supported &&
        SUCCEEDED(statics->GetDefault(&manager)) && manager) {
        if (FAILED(manager->get_IsFocusActive(&active)))
            active = FALSE;
        manager->Release();
    }
    statics->Release();
    return active != FALSE;
}
