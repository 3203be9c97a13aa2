#include "viridel/web_page.h"

#include "viridel/web_address_dlg.h"

#include <exdisp.h>
#include <objbase.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

namespace {

// Owns one reference to a COM interface and gives it back when it goes.
template <class T> class CComRef {
public:
    CComRef() = default;
    ~CComRef()
    {
        if (m_p)
            m_p->Release();
    }
    CComRef(const CComRef &) = delete;
    CComRef &operator=(const CComRef &) = delete;

    T *operator->() const { return m_p; }
    bool IsSet() const { return m_p != nullptr; }
    // For a call that fills an empty reference.
    T **Out() { return &m_p; }
    void **OutVoid() { return reinterpret_cast<void **>(&m_p); }

private:
    T *m_p = nullptr;
};

// From the shell's window list to the desktop's folder view, and from it to the shell
// object of the desktop process: a ShellExecute there runs in that process, with its rights.
HRESULT DesktopShellDispatch(CComRef<IShellDispatch2> &shell)
{
    CComRef<IShellWindows> windows;
    HRESULT hr = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER,
                                  IID_IShellWindows, windows.OutVoid());
    if (FAILED(hr))
        return hr;
    VARIANT location;
    VariantInit(&location);
    location.vt = VT_I4;
    location.lVal = CSIDL_DESKTOP;
    VARIANT root;
    VariantInit(&root);
    long window = 0;
    CComRef<IDispatch> desktop;
    hr = windows->FindWindowSW(&location, &root, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                               desktop.Out());
    // S_FALSE: no desktop window is registered.
    if (hr != S_OK || !desktop.IsSet())
        return FAILED(hr) ? hr : E_FAIL;
    CComRef<IServiceProvider> services;
    CComRef<IShellBrowser> browser;
    CComRef<IShellView> view;
    CComRef<IDispatch> background, application;
    CComRef<IShellFolderViewDual> folderView;
    if (FAILED(hr = desktop->QueryInterface(IID_IServiceProvider, services.OutVoid())) ||
        FAILED(hr = services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser,
                                           browser.OutVoid())) ||
        FAILED(hr = browser->QueryActiveShellView(view.Out())) ||
        FAILED(hr = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.OutVoid())) ||
        FAILED(hr = background->QueryInterface(IID_IShellFolderViewDual, folderView.OutVoid())) ||
        FAILED(hr = folderView->get_Application(application.Out())))
        return hr;
    return application->QueryInterface(IID_IShellDispatch2, shell.OutVoid());
}

HRESULT ShellExecuteThroughDesktop(const wchar_t *url)
{
    CComRef<IShellDispatch2> shell;
    HRESULT hr = DesktopShellDispatch(shell);
    if (FAILED(hr))
        return hr;
    BSTR file = SysAllocString(url);
    VARIANT none, operation, show;
    VariantInit(&none);
    VariantInit(&operation);
    operation.vt = VT_BSTR;
    operation.bstrVal = SysAllocString(L"open");
    VariantInit(&show);
    show.vt = VT_I4;
    show.lVal = SW_SHOWNORMAL;
    hr = file && operation.bstrVal ? shell->ShellExecute(file, none, none, operation, show)
                                   : E_OUTOFMEMORY;
    VariantClear(&operation);
    SysFreeString(file);
    return hr;
}

// The fallback. The program may end right after; without SEE_MASK_NOASYNC the shell may
// hand the page on from a thread of its own, which the end of the process would cut off.
bool OpenWithShellExecute(const wchar_t *url)
{
    SHELLEXECUTEINFOW info = {sizeof info};
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = url;
    info.nShow = SW_SHOW;
    return g_webPageCalls.shellExecuteEx(&info) != FALSE;
}

}  // namespace

WebPageCalls g_webPageCalls = {IsProcessElevated, OpenThroughDesktopShell, ShellExecuteExW};

bool IsProcessElevated()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return true;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    const bool known =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != FALSE;
    CloseHandle(token);
    return !known || elevation.TokenIsElevated != 0;
}

HRESULT OpenThroughDesktopShell(const wchar_t *url)
{
    // COM for the length of the call: the program has it already, a test thread may not. A
    // thread in the other apartment kind can make the calls all the same.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const HRESULT hr = ShellExecuteThroughDesktop(url);
    if (SUCCEEDED(init))
        CoUninitialize();
    return hr;
}

WebPageRoute OpenWebPage(const wchar_t *url, HWND owner)
{
    if (!url || !*url)
        return WebPageRoute::NONE;
    if (!g_webPageCalls.isElevated())
        return OpenWithShellExecute(url) ? WebPageRoute::SHELL_EXECUTE : WebPageRoute::NONE;
    if (g_webPageCalls.openThroughDesktopShell(url) == S_OK)
        return WebPageRoute::DESKTOP_SHELL;
    // No way of the user's own rights: nothing is started with administrator rights.
    return CWebAddressDlg(url).DoModal(owner) == -1 ? WebPageRoute::NONE
                                                    : WebPageRoute::ADDRESS_SHOWN;
}
