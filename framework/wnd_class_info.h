#pragma once
// How a window class is registered. Each window class of the program declares one
// CWndClassInfo with DECLARE_WND_CLASS, DECLARE_WND_CLASS_EX or DECLARE_WND_SUPERCLASS; it
// is registered the first time a window of that class is created and stays registered for
// the life of the process.
#include <windows.h>

struct CWndClassInfo {
    LPCWSTR m_lpszClassName;  // null: the framework makes a name of its own
    UINT m_uStyle;            // CS_* bits; a superclass takes those of its original
    int m_nBackground;        // COLOR_* + 1 as the background brush, or 0 for none
    LPCWSTR m_lpszCursorID;   // a system cursor (IDC_*), or null
    LPCWSTR m_lpszOrigName;   // the class a superclass is made from, or null
    WNDPROC m_pfnOrigProc;    // that class's procedure, found at registration
    ATOM m_atom;
    WCHAR m_szAutoName[32];

    // Registers the class, once, with startProc as its window procedure, and gives superProc
    // the procedure for default processing: DefWindowProcW, or the original's procedure for
    // a superclass. 0 when registration failed (another class of this name exists in the
    // program, or the original is unknown); the windows of a class that failed are not made.
    ATOM Register(WNDPROC startProc, WNDPROC *superProc);
    LPCWSTR ClassName();
};

// A class of the given name (null: a made-up one) with class styles style, the arrow cursor
// and the system colour bkgnd (COLOR_*) as its background.
#define DECLARE_WND_CLASS_EX(WndClassName, style, bkgnd)                                           \
    static CWndClassInfo &GetWndClassInfo()                                                        \
    {                                                                                              \
        static CWndClassInfo wc = {WndClassName, style,   (bkgnd) + 1, IDC_ARROW,                  \
                                   nullptr,      nullptr, 0,           {}};                        \
        return wc;                                                                                 \
    }

// The same with CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS and the COLOR_WINDOW background.
#define DECLARE_WND_CLASS(WndClassName)                                                            \
    DECLARE_WND_CLASS_EX(WndClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

// A superclass of OrigWndClassName (a system class such as L"EDIT", or one of the program's
// own): its styles, cursor, background and window extra bytes, our window procedure in
// front, and the original procedure for everything our map leaves alone.
#define DECLARE_WND_SUPERCLASS(WndClassName, OrigWndClassName)                                     \
    static CWndClassInfo &GetWndClassInfo()                                                        \
    {                                                                                              \
        static CWndClassInfo wc = {WndClassName, 0, 0, nullptr, OrigWndClassName, nullptr, 0, {}}; \
        return wc;                                                                                 \
    }
