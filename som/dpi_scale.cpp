/*
 * Asks user32 for DPI values and declares the process's DPI awareness. The newer calls are looked
 * up by name at run time, so the program also loads where user32 lacks them. Both DPI queries can
 * end in a device context's LOGPIXELSY and, failing that, in 96, so neither returns zero.
 */
#include "som/dpi_scale.h"

namespace {

// A context value as the system defines it; the declarations are not in every header set.
using DpiContext = HANDLE;
const DpiContext kPerMonitorV2 = reinterpret_cast<DpiContext>(static_cast<INT_PTR>(-4));
const DpiContext kPerMonitor = reinterpret_cast<DpiContext>(static_cast<INT_PTR>(-3));
const DpiContext kSystemAware = reinterpret_cast<DpiContext>(static_cast<INT_PTR>(-2));

template <typename Function> Function User32Function(const char *name)
{
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32
               ? reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(user32, name)))
               : nullptr;
}

UINT DcDpi(HWND window)
{
    HDC dc = GetDC(window);
    if (!dc)
        return SOM_BASE_DPI;
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(window, dc);
    return dpi > 0 ? static_cast<UINT>(dpi) : SOM_BASE_DPI;
}

}  // namespace

UINT SomWindowDpi(HWND window)
{
    using GetDpiForWindowFn = UINT(WINAPI *)(HWND);
    // Looked up once; a null result is kept too, and each later call then goes straight to DcDpi.
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow && window) {
        const UINT dpi = getDpiForWindow(window);
        if (dpi)
            return dpi;
    }
    return DcDpi(window);
}

UINT SomSystemDpi()
{
    return DcDpi(nullptr);
}

bool SomDeclareDpiAwareness()
{
    using SetContextFn = BOOL(WINAPI *)(DpiContext);
    if (const auto setContext = User32Function<SetContextFn>("SetProcessDpiAwarenessContext")) {
        // Best first: a system that does not know a value refuses it, and the loop offers the
        // next.
        const DpiContext contexts[] = {kPerMonitorV2, kPerMonitor, kSystemAware};
        for (DpiContext context : contexts) {
            if (setContext(context))
                return true;
            // Already set, by the manifest or by the system itself.
            if (GetLastError() == ERROR_ACCESS_DENIED)
                return true;
        }
    }
    using SetAwareFn = BOOL(WINAPI *)();
    // Reached when the newer call is missing or has refused all three contexts.
    if (const auto setAware = User32Function<SetAwareFn>("SetProcessDPIAware"))
        return setAware() != FALSE;
    return false;
}
