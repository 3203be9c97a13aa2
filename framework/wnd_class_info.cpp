/*
 * Registers a window class on first use and caches its atom, so later calls only hand out the
 * default procedure. A superclass starts from the original's class data, a plain class from the
 * declared fields; both then get startProc, this module's instance and their own name.
 */
#include "framework/wnd_class_info.h"

#include "framework/module_instance.h"

#include <cwchar>

ATOM CWndClassInfo::Register(WNDPROC startProc, WNDPROC *superProc)
{
    if (!m_atom) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        if (m_lpszOrigName) {
            // System classes are found without an instance, the program's own with it.
            if (!::GetClassInfoExW(nullptr, m_lpszOrigName, &wc) &&
                !::GetClassInfoExW(ModuleInstance(), m_lpszOrigName, &wc))
                return 0;
            // Must be saved before lpfnWndProc is replaced below.
            m_pfnOrigProc = wc.lpfnWndProc;
        } else {
            wc.style = m_uStyle;
            wc.hCursor = m_lpszCursorID ? ::LoadCursorW(nullptr, m_lpszCursorID) : nullptr;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(m_nBackground));
        }
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = startProc;
        wc.hInstance = ModuleInstance();
        wc.lpszMenuName = nullptr;
        wc.lpszClassName = ClassName();
        m_atom = ::RegisterClassExW(&wc);
        // The atom stays 0 on failure, so the next call tries again.
        if (!m_atom)
            return 0;
    }
    // Done on cached calls too, since each window object keeps its own copy.
    if (superProc)
        *superProc = m_pfnOrigProc ? m_pfnOrigProc : ::DefWindowProcW;
    return m_atom;
}

LPCWSTR CWndClassInfo::ClassName()
{
    if (m_lpszClassName)
        return m_lpszClassName;
    // Built once from this object's address, which keeps generated names distinct within the
    // process.
    if (!m_szAutoName[0])
        swprintf(m_szAutoName, sizeof(m_szAutoName) / sizeof(m_szAutoName[0]), L"Orvane:%p",
                 static_cast<void *>(this));
    return m_szAutoName;
}
