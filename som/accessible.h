#pragma once
// CSomAccessible: what a screen reader sees of a Som host's client area, the IAccessible
// object the host hands out for WM_GETOBJECT with OBJID_CLIENT. Its children are the host's
// elements in list order, each a simple child whose id is its place in the list plus one.
// Hidden elements stay children, reported invisible, so the ids never shift. After them come
// the host window's child windows (the settings window's number fields) in their z-order, as
// the system's own object for a window lists them: each is an object of its own, the
// system's object for that window, whose parent is this object; calls for its id are
// answered by it. Per child: the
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
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID lcid,
                                            DISPID *ids) override;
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
    // The next child a user meets from index `from` on (elements first, then child windows),
    // stepping by `step`; 0 when none. Hidden elements and windows and pictures without a
    // name are passed over.
    LONG NavigableFrom(LONG from, LONG step) const;
    // Every child: the elements and the child windows.
    LONG ChildCount() const;
    // The child window at `index` (0 is the first after the elements) in z-order; null past
    // the end.
    HWND ChildWindowAt(LONG index) const;
    // The system's object for the child window a child id names, with a reference for the
    // caller; null for every other id.
    IAccessible *ChildWindowObject(const VARIANT &child) const;
    // `answer` names the child: its id, or for a child window its object.
    void SetChildAnswer(VARIANT *answer, LONG id) const;
    // A call for a child window's id goes to that window's object, for itself: true with
    // its result in `hr`; false for every other id.
    template <class Ask> bool AskChildWindow(const VARIANT &child, HRESULT *hr, Ask ask) const
    {
        IAccessible *window = ChildWindowObject(child);
        if (!window)
            return false;
        VARIANT self;
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        *hr = ask(window, self);
        window->Release();
        return true;
    }
    // The properties elements do not have (value, description, help, shortcut): the client
    // area's own come from the system's object, a child window's from its own, an element
    // has none.
    template <class Ask> HRESULT AskForClientAreaOnly(const VARIANT &child, Ask ask) const
    {
        HRESULT hr = S_OK;
        if (AskChildWindow(child, &hr, ask))
            return hr;
        CSomWnd *wnd = nullptr;
        hr = Resolve(child, &wnd);
        if (FAILED(hr))
            return hr;
        if (!wnd && m_pStdClient)
            return ask(m_pStdClient, child);
        return DISP_E_MEMBERNOTFOUND;
    }

    LONG m_nRefs = 1;
    CSomWndManager *m_pHost;  // null once disconnected
    HWND m_hWnd;
    IAccessible *m_pStdClient;  // the system's object for the client area; may be null
};
