#pragma once
// CSomAccessible: what a screen reader sees of a Som host's client area, the IAccessible
// object the host hands out for WM_GETOBJECT with OBJID_CLIENT. Its children are the host's
// elements in list order, each a simple child whose id is its place in the list plus one.
// Hidden elements stay children, reported invisible, so the ids never shift. Per child: the
// element's role and name, its place on the screen, its state (invisible, hot, pressed,
// focused, focusable, unavailable) and, for buttons and links, a default action that clicks
// it. Navigation goes through the children in list order, past hidden ones and pictures
// without a name. What concerns the window itself (its name, parent and siblings) comes
// from the system's standard object for the client area.
//
// The object is reference counted and may outlive its host: when the host window goes, the
// host cuts it off, and from then on every call answers RPC_E_DISCONNECTED without touching
// the host or an element. IDispatch is not implemented (clients call IAccessible directly).
#include <windows.h>
#include <oleacc.h>

class CSomWnd;
class CSomWndManager;

class CSomAccessible final : public IAccessible {
public:
    // The new object, with one reference for the caller; null when out of memory.
    static CSomAccessible *Create(CSomWndManager &host, HWND hWnd);
    // Called by the host when its window goes; also cuts off remote clients' proxies.
    void Disconnect();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: no type information.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo **info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count,
                                            LCID lcid, DISPID *ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                     DISPPARAMS *params, VARIANT *result, EXCEPINFO *exception,
                                     UINT *argError) override;

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG *count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch **object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR *name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR *value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR *description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT *role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT *state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR *help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT child, LONG *topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR *shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *child) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *children) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR *action) override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG *left, LONG *top, LONG *width, LONG *height,
                                          VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT *end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT *child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

private:
    CSomAccessible(CSomWndManager &host, HWND hWnd);
    ~CSomAccessible();

    // The element a child id names: S_OK with the element, or with null for the client area
    // itself; E_INVALIDARG for an id that names nothing; RPC_E_DISCONNECTED once cut off.
    HRESULT Resolve(const VARIANT &child, CSomWnd **wnd) const;
    // The next element a user meets from list index `from` on, stepping by `step`; 0 when
    // none. Hidden elements and pictures without a name are passed over.
    LONG NavigableFrom(LONG from, LONG step) const;
    // The properties elements do not have (value, description, help, shortcut): the client
    // area's own come from the system's object, an element has none.
    template <class Ask>
    HRESULT AskForClientAreaOnly(const VARIANT &child, Ask ask) const
    {
        CSomWnd *wnd = nullptr;
        const HRESULT hr = Resolve(child, &wnd);
        if (FAILED(hr))
            return hr;
        if (!wnd && m_pStdClient)
            return ask(m_pStdClient);
        return DISP_E_MEMBERNOTFOUND;
    }

    LONG m_nRefs = 1;
    CSomWndManager *m_pHost;         // null once disconnected
    HWND m_hWnd;
    IAccessible *m_pStdClient;       // the system's object for the client area; may be null
};
