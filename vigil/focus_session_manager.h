#pragma once
// The two interfaces of the system's Focus sessions (Windows 11, runtime class
// Windows.UI.Shell.FocusSessionManager) that the daemon calls, declared from their documented
// IIDs and method order, since the platform headers of the build lack them. Only the methods
// up to the last one called are declared: the rest of each table is never reached.
#include <inspectable.h>

const wchar_t FOCUS_SESSION_MANAGER_CLASS[] = L"Windows.UI.Shell.FocusSessionManager";

// {E7FFBAA9-D8BE-5DBF-BAC6-49364842E37E}
const IID IID_IFocusSessionManager = {
    0xe7ffbaa9, 0xd8be, 0x5dbf, {0xba, 0xc6, 0x49, 0x36, 0x48, 0x42, 0xe3, 0x7e}};
// {834DF764-CB9A-5D0A-AA9F-73DF4F249395}
const IID IID_IFocusSessionManagerStatics = {
    0x834df764, 0xcb9a, 0x5d0a, {0xaa, 0x9f, 0x73, 0xdf, 0x4f, 0x24, 0x93, 0x95}};

struct IFocusSessionManager : public IInspectable {
    // Whether a Focus session is on now.
    virtual HRESULT STDMETHODCALLTYPE get_IsFocusActive(boolean *value) = 0;
    // Not called: GetSession, TryStartFocusSession (two forms), DeactivateFocus and the
    // IsFocusActiveChanged event's add and remove.
};

// The activation factory's static methods.
struct IFocusSessionManagerStatics : public IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetDefault(IFocusSessionManager **result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSupported(boolean *value) = 0;
};
