/*
 * Presents a host window's drawn elements and its real child windows to accessibility clients as
 * one numbered list. Ids run from 1 through the elements in the host's order, then through the
 * child windows in z-order; CHILDID_SELF is the window itself. Queries about one child mostly try
 * AskChildWindow first and then Resolve, which yields an element, or null for the window itself;
 * that last case goes to the standard client object if there is one. The host is borrowed, not
 * owned: Disconnect clears the pointer, and Resolve then answers RPC_E_DISCONNECTED to clients
 * that still hold references.
 */
#include "som/accessible.h"

#include "som/clickable.h"
#include "som/wnd_manager.h"

#include <new>

namespace {

// The default actions, named as the system names them for its own buttons and links.
const wchar_t PRESS_ACTION[] = L"按下";
const wchar_t CLICK_ACTION[] = L"单击";

// Roles and states go through here too, since they travel as the same VT_I4 number. The variant is
// overwritten without being cleared, so it must not hold anything that needs freeing.
void SetChildId(VARIANT *variant, LONG id)
{
    variant->vt = VT_I4;
    variant->lVal = id;
}

// A button or a link: something the user can click.
bool IsClickable(const CSomWnd &wnd)
{
    const DWORD role = wnd.AccRole();
    // The role alone is not enough: an element that claims it without implementing the click
    // interface is offered no default action.
    return (role == ROLE_SYSTEM_PUSHBUTTON || role == ROLE_SYSTEM_LINK) &&
           dynamic_cast<const ISomClickable *>(&wnd);
}

// A user meets it when moving through the window: it is shown, and it says something or
// can be clicked. Pictures without a name are decoration.
bool IsNavigable(const CSomWnd &wnd)
{
    // The disabled flag is not looked at, so navigation still stops at a greyed button and its
    // state can be read out.
    return wnd.IsVisible() && (!wnd.AccName().empty() || IsClickable(wnd));
}

// Shown and enabled, as a click with the mouse needs it.
bool CanBeClicked(const CSomWnd &wnd)
{
    // Asks about the present moment, where IsClickable asks about the kind of element;
    // accDoDefaultAction needs both.
    return wnd.IsVisible() && !(wnd.Flags() & SOMWS_DISABLED);
}

// The string belongs to the caller, who frees it with SysFreeString.
HRESULT Text(const wchar_t *text, BSTR *out)
{
    *out = SysAllocString(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// Null when memory runs out, instead of an exception.
CSomAccessible *CSomAccessible::Create(CSomWndManager &host, HWND hWnd)
{
    return new (std::nothrow) CSomAccessible(host, hWnd);
}

// The standard object supplies what the system knows of the window itself. Failing to get it is
// tolerated: the pointer stays null, and each use tests it and falls back to an answer of its own.
CSomAccessible::CSomAccessible(CSomWndManager &host, HWND hWnd)
    : m_pHost(&host), m_hWnd(hWnd), m_pStdClient(nullptr)
{
    if (FAILED(CreateStdAccessibleObject(hWnd, OBJID_CLIENT, IID_IAccessible,
                                         reinterpret_cast<void **>(&m_pStdClient))))
        m_pStdClient = nullptr;
}

CSomAccessible::~CSomAccessible()
{
    if (m_pStdClient)
        m_pStdClient->Release();
}

void CSomAccessible::Disconnect()
{
    // Cleared first, so that a call arriving from here on finds no host instead of a dangling
    // pointer. The standard object is set to null after its release because the destructor would
    // otherwise release it again.
    m_pHost = nullptr;
    if (m_pStdClient) {
        m_pStdClient->Release();
        m_pStdClient = nullptr;
    }
    // Remote clients' proxies now get RPC_E_DISCONNECTED from COM itself, and the references
    // their stubs held are given back. The host still holds its own, so this object lives on
    // until the host lets go of it.
    CoDisconnectObject(static_cast<IAccessible *>(this), 0);
}

// Turns a child id into an element. S_OK with a null element means the window itself, so callers
// must test both. With 8 elements, id 8 gives WndAt(7), while id 9 fails with E_INVALIDARG even if
// a child window has it; that is why child windows are tried before this is called.
HRESULT CSomAccessible::Resolve(const VARIANT &child, CSomWnd **wnd) const
{
    *wnd = nullptr;
    if (!m_pHost)
        return RPC_E_DISCONNECTED;
    if (child.vt != VT_I4)
        return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF)
        return S_OK;
    if (child.lVal < 1 || static_cast<size_t>(child.lVal) > m_pHost->WndCount())
        return E_INVALIDARG;
    *wnd = m_pHost->WndAt(static_cast<size_t>(child.lVal) - 1);
    return S_OK;
}

// Looks for the next navigable child after `from`, a zero-based index, and returns its one-based
// id, or 0 when the end is reached. Passing -1 with step 1 starts at the first child; passing the
// child count with step -1 starts at the last. The host must be connected, as it is used here
// without a test.
LONG CSomAccessible::NavigableFrom(LONG from, LONG step) const
{
    const LONG elements = static_cast<LONG>(m_pHost->WndCount());
    const LONG count = ChildCount();
    for (LONG i = from + step; i >= 0 && i < count; i += step) {
        // Indexes past the elements belong to child windows: with 8 elements, index 9 is
        // ChildWindowAt(1). If that window has gone meanwhile, the null handle simply counts as
        // not visible.
        const bool navigable = i < elements ? IsNavigable(*m_pHost->WndAt(static_cast<size_t>(i)))
                                            : IsWindowVisible(ChildWindowAt(i - elements)) != FALSE;
        if (navigable)
            return i + 1;
    }
    return 0;
}

// Counted afresh on each call, hidden elements and hidden windows included, so showing or hiding
// one does not shift the ids of the others.
LONG CSomAccessible::ChildCount() const
{
    LONG windows = 0;
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ++windows;
    return static_cast<LONG>(m_pHost->WndCount()) + windows;
}

// Null when the index lies past the last child window.
HWND CSomAccessible::ChildWindowAt(LONG index) const
{
    HWND child = GetWindow(m_hWnd, GW_CHILD);
    for (LONG i = 0; child && i < index; ++i)
        child = GetWindow(child, GW_HWNDNEXT);
    return child;
}

// The object of the child window with this id, or null if the id means something else or no object
// could be had. The caller owns the returned reference and must release it or hand it on.
IAccessible *CSomAccessible::ChildWindowObject(const VARIANT &child) const
{
    if (!m_pHost || child.vt != VT_I4)
        return nullptr;
    // With 8 elements, id 9 gives index 0, the first child window; ids 0 to 8 come out negative
    // and are left to Resolve.
    const LONG index = child.lVal - 1 - static_cast<LONG>(m_pHost->WndCount());
    if (index < 0)
        return nullptr;
    HWND window = ChildWindowAt(index);
    IAccessible *object = nullptr;
    if (!window || FAILED(AccessibleObjectFromWindow(window, OBJID_WINDOW, IID_IAccessible,
                                                     reinterpret_cast<void **>(&object))))
        return nullptr;
    return object;
}

// A child window is answered with its own object, whose reference passes to the receiver of the
// variant. An element, or a window whose object could not be had, is answered with the plain id.
void CSomAccessible::SetChildAnswer(VARIANT *answer, LONG id) const
{
    VARIANT asked;
    SetChildId(&asked, id);
    if (IAccessible *window = ChildWindowObject(asked)) {
        answer->vt = VT_DISPATCH;
        answer->pdispVal = window;
        return;
    }
    SetChildId(answer, id);
}

// IUnknown

HRESULT CSomAccessible::QueryInterface(REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
        *object = static_cast<IAccessible *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CSomAccessible::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_nRefs));
}

ULONG CSomAccessible::Release()
{
    // The new count is kept in a local because the member is gone once the object has deleted
    // itself.
    const LONG refs = InterlockedDecrement(&m_nRefs);
    if (refs == 0)
        delete this;
    return static_cast<ULONG>(refs);
}

// IDispatch

HRESULT CSomAccessible::GetTypeInfoCount(UINT *count)
{
    // No type information is offered and the name lookup below is refused, so clients have to call
    // IAccessible directly, not by name through IDispatch.
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CSomAccessible::GetTypeInfo(UINT, LCID, ITypeInfo **info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT CSomAccessible::GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *)
{
    return E_NOTIMPL;
}

HRESULT CSomAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *,
                               UINT *)
{
    return E_NOTIMPL;
}

// IAccessible: the window itself

HRESULT CSomAccessible::get_accParent(IDispatch **parent)
{
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    if (!m_pHost)
        return RPC_E_DISCONNECTED;
    // Without the standard object the parent is reported as unknown, with a null pointer, not as
    // an error.
    return m_pStdClient ? m_pStdClient->get_accParent(parent) : S_FALSE;
}

HRESULT CSomAccessible::get_accChildCount(LONG *count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    if (!m_pHost)
        return RPC_E_DISCONNECTED;
    *count = ChildCount();
    return S_OK;
}

HRESULT CSomAccessible::get_accChild(VARIANT child, IDispatch **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Has to come before Resolve, which rejects the ids of child windows. The reference goes
    // straight to the caller.
    if (IAccessible *window = ChildWindowObject(child)) {
        *object = window;
        return S_OK;
    }
    CSomWnd *wnd = nullptr;
    HRESULT hr = Resolve(child, &wnd);
    if (FAILED(hr))
        return hr;
    // Every element is a simple child, answered through its id; the window is no child.
    return wnd ? S_FALSE : E_INVALIDARG;
}

HRESULT CSomAccessible::get_accFocus(VARIANT *child)
{
    if (!child)
        return E_POINTER;
    VariantInit(child);
    if (!m_pHost)
        return RPC_E_DISCONNECTED;
    const CSomKeyboardFocus &focus = m_pHost->KeyboardFocus();
    // Asked before the system focus: otherwise a focused element would be reported merely as the
    // window that contains it.
    if (focus.IsFocused(focus.Focused())) {
        SetChildId(child, m_pHost->ChildIdOf(focus.Focused()));
        return S_OK;
    }
    // GetFocus knows only the calling thread's windows; when the focus is in another thread's
    // window it gives null, and the answer is S_FALSE with an empty variant.
    HWND focusWindow = GetFocus();
    if (focusWindow && focusWindow == m_hWnd) {
        SetChildId(child, CHILDID_SELF);
        return S_OK;
    }
    // A child control (a number field) has its own object.
    if (focusWindow && IsChild(m_hWnd, focusWindow)) {
        IDispatch *object = nullptr;
        if (SUCCEEDED(AccessibleObjectFromWindow(focusWindow, OBJID_WINDOW, IID_IDispatch,
                                                 reinterpret_cast<void **>(&object)))) {
            child->vt = VT_DISPATCH;
            child->pdispVal = object;
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT CSomAccessible::get_accSelection(VARIANT *children)
{
    if (!children)
        return E_POINTER;
    VariantInit(children);
    // Nothing in these windows can be selected.
    return m_pHost ? S_FALSE : RPC_E_DISCONNECTED;
}

HRESULT CSomAccessible::accHitTest(LONG x, LONG y, VARIANT *child)
{
    if (!child)
        return E_POINTER;
    VariantInit(child);
    if (!m_pHost)
        return RPC_E_DISCONNECTED;
    POINT pt = {x, y};
    // Clients pass screen coordinates, while the elements' rectangles and the child window search
    // below use client ones.
    ScreenToClient(m_hWnd, &pt);
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    if (!PtInRect(&client, pt))
        return S_FALSE;
    // Gives the window itself when the point is over no child, hence the comparison below. Child
    // windows go before elements; if one yields no object, the search carries on with the elements
    // and ends at the window itself.
    HWND under = ChildWindowFromPointEx(m_hWnd, pt, CWP_SKIPINVISIBLE);
    if (under && under != m_hWnd) {
        IDispatch *object = nullptr;
        if (SUCCEEDED(AccessibleObjectFromWindow(under, OBJID_WINDOW, IID_IDispatch,
                                                 reinterpret_cast<void **>(&object)))) {
            child->vt = VT_DISPATCH;
            child->pdispVal = object;
            return S_OK;
        }
    }
    // As the mouse meets them: the first shown element that holds the point (a disabled one
    // too, which the mouse passes through but the eye does not).
    for (size_t i = 0; i < m_pHost->WndCount(); ++i) {
        const CSomWnd *wnd = m_pHost->WndAt(i);
        if (wnd->IsVisible() && PtInRect(&wnd->Rect(), pt)) {
            SetChildId(child, static_cast<LONG>(i) + 1);
            return S_OK;
        }
    }
    SetChildId(child, CHILDID_SELF);
    return S_OK;
}

// IAccessible: per child, the window itself answered by the standard object

HRESULT CSomAccessible::get_accName(VARIANT child, BSTR *name)
{
    if (!name)
        return E_POINTER;
    *name = nullptr;
    HRESULT hr = S_OK;
    // When this returns true the question has been dealt with and hr is the result to pass on;
    // otherwise the id is an element, the window itself or invalid.
    if (AskChildWindow(child, &hr, [&](IAccessible *window, VARIANT self) {
            return window->get_accName(self, name);
        }))
        return hr;
    CSomWnd *wnd = nullptr;
    hr = Resolve(child, &wnd);
    if (FAILED(hr))
        return hr;
    if (!wnd)
        return m_pStdClient ? m_pStdClient->get_accName(child, name) : S_FALSE;
    // An unnamed element is a success without a name, so the client gets S_FALSE and a null
    // string, not an empty one.
    if (wnd->AccName().empty())
        return S_FALSE;
    return Text(wnd->AccName().c_str(), name);
}

HRESULT CSomAccessible::get_accValue(VARIANT child, BSTR *value)
{
    if (!value)
        return E_POINTER;
    *value = nullptr;
    // The output was set to null above, so a refusal leaves the caller no stray pointer to free.
    return AskForClientAreaOnly(child, [&](IAccessible *object, VARIANT asked) {
        return object->get_accValue(asked, value);
    });
}

HRESULT CSomAccessible::get_accDescription(VARIANT child, BSTR *description)
{
    if (!description)
        return E_POINTER;
    *description = nullptr;
    return AskForClientAreaOnly(child, [&](IAccessible *object, VARIANT asked) {
        return object->get_accDescription(asked, description);
    });
}

HRESULT CSomAccessible::get_accRole(VARIANT child, VARIANT *role)
{
    if (!role)
        return E_POINTER;
    VariantInit(role);
    HRESULT hr = S_OK;
    if (AskChildWindow(child, &hr, [&](IAccessible *window, VARIANT self) {
            return window->get_accRole(self, role);
        }))
        return hr;
    CSomWnd *wnd = nullptr;
    hr = Resolve(child, &wnd);
    if (FAILED(hr))
        return hr;
    // The id is passed on unchanged: Resolve gave null, so it is CHILDID_SELF, which means the
    // same to the standard object.
    if (!wnd && m_pStdClient)
        return m_pStdClient->get_accRole(child, role);
    // An element class without a role of its own is a plain part of the client area.
    const DWORD value = wnd && wnd->AccRole() ? wnd->AccRole() : ROLE_SYSTEM_CLIENT;
    SetChildId(role, static_cast<LONG>(value));
    return S_OK;
}

HRESULT CSomAccessible::get_accState(VARIANT child, VARIANT *state)
{
    if (!state)
        return E_POINTER;
    VariantInit(state);
    HRESULT hr = S_OK;
    if (AskChildWindow(child, &hr, [&](IAccessible *window, VARIANT self) {
            return window->get_accState(self, state);
        }))
        return hr;
    CSomWnd *wnd = nullptr;
    hr = Resolve(child, &wnd);
    if (FAILED(hr))
        return hr;
    if (!wnd) {
        if (m_pStdClient)
            return m_pStdClient->get_accState(child, state);
        SetChildId(state, 0);
        return S_OK;
    }
    // The bits add up. A visible, enabled link that has the focus and is neither hot nor pressed
    // gets FOCUSABLE, LINKED and FOCUSED: 0x100000 + 0x400000 + 0x4 = 0x500004.
    LONG value = 0;
    if (!wnd->IsVisible())
        value |= STATE_SYSTEM_INVISIBLE;
    const bool disabled = (wnd->Flags() & SOMWS_DISABLED) != 0;
    if (disabled)
        value |= STATE_SYSTEM_UNAVAILABLE;
    // Plain labels and pictures without the click interface skip this and are never reported as
    // hot or pressed.
    if (const ISomClickable *clickable = dynamic_cast<const ISomClickable *>(wnd)) {
        if (clickable->IsHot())
            value |= STATE_SYSTEM_HOTTRACKED;
        if (clickable->IsPressed())
            value |= STATE_SYSTEM_PRESSED;
    }
    const DWORD role = wnd->AccRole();
    // Goes by role alone, unlike IsClickable. A disabled element loses the focusable bit here,
    // though a link keeps its linked bit.
    if ((role == ROLE_SYSTEM_PUSHBUTTON || role == ROLE_SYSTEM_LINK) && !disabled)
        value |= STATE_SYSTEM_FOCUSABLE;
    if (role == ROLE_SYSTEM_LINK)
        value |= STATE_SYSTEM_LINKED;
    if (m_pHost->KeyboardFocus().IsFocused(wnd))
        value |= STATE_SYSTEM_FOCUSED;
    SetChildId(state, value);
    return S_OK;
}

HRESULT CSomAccessible::get_accHelp(VARIANT child, BSTR *help)
{
    if (!help)
        return E_POINTER;
    *help = nullptr;
    return AskForClientAreaOnly(child, [&](IAccessible *object, VARIANT asked) {
        return object->get_accHelp(asked, help);
    });
}

HRESULT CSomAccessible::get_accHelpTopic(BSTR *file, VARIANT child, LONG *topic)
{
    if (!file || !topic)
        return E_POINTER;
    *file = nullptr;
    *topic = 0;
    return AskForClientAreaOnly(child, [&](IAccessible *object, VARIANT asked) {
        return object->get_accHelpTopic(file, asked, topic);
    });
}

HRESULT CSomAccessible::get_accKeyboardShortcut(VARIANT child, BSTR *shortcut)
{
    if (!shortcut)
        return E_POINTER;
    *shortcut = nullptr;
    return AskForClientAreaOnly(child, [&](IAccessible *object, VARIANT asked) {
        return object->get_accKeyboardShortcut(asked, shortcut);
    });
}

HRESULT CSomAccessible::get_accDefaultAction(VARIANT child, BSTR *action)
{
    if (!action)
        return E_POINTER;
    *action = nullptr;
    HRESULT hr = S_OK;
    if (AskChildWindow(child, &hr, [&](IAccessible *window, VARIANT self) {
            return window->get_accDefaultAction(self, action);
        }))
        return hr;
    CSomWnd *wnd = nullptr;
    hr = Resolve(child, &wnd);
    if (FAILED(hr))
        return hr;
    if (!wnd)
        return m_pStdClient ? m_pStdClient->get_accDefaultAction(child, action)
                            : DISP_E_MEMBERNOTFOUND;
    // Only the kind of element matters here: a hidden or disabled button still names its action,
    // and accDoDefaultAction is what refuses to perform it.
    if (!IsClickable(*wnd))
        return DISP_E_MEMBERNOTFOUND;
    return Text(wnd->AccRole() == ROLE_SYSTEM_LINK ? CLICK_ACTION : PRESS_ACTION, action);
}

HRESULT CSomAccessible::accSelect(LONG flags, VARIANT child)
{
    HRESULT hr = S_OK;
    if (AskChildWindow(child, &hr, [&](IAccessible *window, VARIANT self) {
            return window->accSelect(flags, self);
        }))
        return hr;
    CSomWnd *wnd = nullptr;
    hr = Resolve(child, &wnd);
    if (FAILED(hr))
        return hr;
    if (!wnd)
        return m_pStdClient ? m_pStdClient->accSelect(flags, child) : DISP_E_MEMBERNOTFOUND;
    // Only the focus can be given; nothing here is selectable. Success means the focus is
    // there now.
    if (flags != SELFLAG_TAKEFOCUS)
        return DISP_E_MEMBERNOTFOUND;
    // Flags were compared for equality, so taking the focus combined with any selection flag has
    // already been refused.
    return m_pHost->KeyboardFocus().Focus(wnd) ? S_OK : E_FAIL;
}

HRESULT CSomAccessible::accLocation(LONG *left, LONG *top, LONG *width, LONG *height, VARIANT child)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    HRESULT hr = S_OK;
    if (AskChildWindow(child, &hr, [&](IAccessible *window, VARIANT self) {
            return window->accLocation(left, top, width, height, self);
        }))
        return hr;
    CSomWnd *wnd = nullptr;
    hr = Resolve(child, &wnd);
    if (FAILED(hr))
        return hr;
    if (!wnd) {
        if (m_pStdClient)
            return m_pStdClient->accLocation(left, top, width, height, child);
        RECT client = {};
        GetClientRect(m_hWnd, &client);
        // A null target means the screen; the rectangle is converted as two points, its top-left
        // and bottom-right corners.
        MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT *>(&client), 2);
        *left = client.left;
        *top = client.top;
        *width = client.right - client.left;
        *height = client.bottom - client.top;
        return S_OK;
    }
    // A hidden element is where it would show.
    POINT corner = {wnd->Rect().left, wnd->Rect().top};
    // Only the corner needs converting, as the size is the same in both systems. With the client
    // area's origin at (200, 100) on the screen, an element at (13, 33) is reported at (213, 133).
    ClientToScreen(m_hWnd, &corner);
    *left = corner.x;
    *top = corner.y;
    *width = wnd->Width();
    *height = wnd->Height();
    return S_OK;
}

HRESULT CSomAccessible::accNavigate(LONG direction, VARIANT start, VARIANT *end)
{
    if (!end)
        return E_POINTER;
    VariantInit(end);
    const bool sideways = direction == NAVDIR_NEXT || direction == NAVDIR_PREVIOUS;
    HRESULT hr = S_OK;
    // Between siblings this object's order holds; inside a child window, the window's own.
    if (!sideways && AskChildWindow(start, &hr, [&](IAccessible *window, VARIANT self) {
            return window->accNavigate(direction, self, end);
        }))
        return hr;
    LONG found = 0;
    // Reached for a sideways step from a child window. The object only proves that the id belongs
    // to one, so it is released at once and the search goes by index.
    if (IAccessible *window = ChildWindowObject(start)) {
        window->Release();
        // The id less one is the index to search from, which is itself skipped. With 8 elements
        // and 2 windows, going back from id 9 starts at index 7, the last element.
        found = NavigableFrom(start.lVal - 1, direction == NAVDIR_NEXT ? 1 : -1);
    } else {
        CSomWnd *wnd = nullptr;
        hr = Resolve(start, &wnd);
        if (FAILED(hr))
            return hr;
        if (!wnd) {
            // The first and last child are found here, so that hidden children and unnamed
            // pictures are skipped; any other direction from the window itself is the standard
            // object's affair.
            if (direction == NAVDIR_FIRSTCHILD)
                found = NavigableFrom(-1, 1);
            else if (direction == NAVDIR_LASTCHILD)
                found = NavigableFrom(ChildCount(), -1);
            else
                return m_pStdClient ? m_pStdClient->accNavigate(direction, start, end)
                                    : DISP_E_MEMBERNOTFOUND;
        } else if (sideways) {
            // The search runs on past the elements: with 8 of them, going forward from id 8 tries
            // index 8, the first child window, and finds id 9 if it is visible.
            found = NavigableFrom(start.lVal - 1, direction == NAVDIR_NEXT ? 1 : -1);
        } else if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
            return E_INVALIDARG;  // a simple child has no children
        } else {
            return DISP_E_MEMBERNOTFOUND;
        }
    }
    if (!found)
        return S_FALSE;
    // Only now is the id turned into an answer, since what was found may be a child window, which
    // needs an object.
    SetChildAnswer(end, found);
    return S_OK;
}

HRESULT CSomAccessible::accDoDefaultAction(VARIANT child)
{
    HRESULT hr = S_OK;
    if (AskChildWindow(child, &hr, [&](IAccessible *window, VARIANT self) {
            return window->accDoDefaultAction(self);
        }))
        return hr;
    CSomWnd *wnd = nullptr;
    hr = Resolve(child, &wnd);
    if (FAILED(hr))
        return hr;
    if (!wnd)
        return m_pStdClient ? m_pStdClient->accDoDefaultAction(child) : DISP_E_MEMBERNOTFOUND;
    // The two refusals differ: an element without any action gives DISP_E_MEMBERNOTFOUND, while
    // one that has an action but is hidden or disabled gives E_FAIL.
    if (!IsClickable(*wnd))
        return DISP_E_MEMBERNOTFOUND;
    // A hidden half of a pair would do the opposite of what the window shows.
    if (!CanBeClicked(*wnd))
        return E_FAIL;
    // The click is left to the host; success says that the host accepted it, not what the click
    // led to.
    return m_pHost->PostClick(wnd) ? S_OK : E_FAIL;
}

// Clients cannot rename anything: names come from the elements themselves.
HRESULT CSomAccessible::put_accName(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

HRESULT CSomAccessible::put_accValue(VARIANT, BSTR)
{
    return E_NOTIMPL;
}
