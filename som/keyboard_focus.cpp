#include "som/keyboard_focus.h"

#include "som/clickable.h"
#include "som/wnd_manager.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>

namespace {

const UINT_PTR CHILD_SUBCLASS_ID = 1;  // with ChildProc, names our subclass of a child

bool IsHeld(int vk)
{
    return GetKeyState(vk) < 0;
}

// A key press that is not a repeat of a key already held down.
bool IsFirstPress(LPARAM lParam)
{
    return (lParam & (1 << 30)) == 0;
}

}  // namespace

CSomKeyboardFocus::~CSomKeyboardFocus()
{
    ReleaseChildren();
}

bool CSomKeyboardFocus::CanTakeFocus(const CSomWnd &wnd)
{
    const DWORD role = wnd.AccRole();
    return wnd.IsVisible() && !(wnd.Flags() & SOMWS_DISABLED) &&
           (role == ROLE_SYSTEM_PUSHBUTTON || role == ROLE_SYSTEM_LINK);
}

bool CSomKeyboardFocus::IsFocused(const CSomWnd *wnd) const
{
    return wnd && wnd == m_pFocus && m_bHostFocused;
}

bool CSomKeyboardFocus::CuesShown() const
{
    // With "always underline access keys" the user asked for every cue all the time.
    BOOL always = FALSE;
    SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &always, 0);
    return m_bCues || always;
}

bool CSomKeyboardFocus::ShowsCueOn(const CSomWnd *wnd) const
{
    return IsFocused(wnd) && CuesShown();
}

BOOL CSomKeyboardFocus::ProcessMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result)
{
    switch (msg) {
    case WM_GETDLGCODE:
        // In a dialog, Tab comes to the host; Enter and Escape stay with the dialog manager.
        result = DLGC_WANTTAB;
        return TRUE;
    case WM_KEYDOWN:
        if (wParam == VK_TAB) {
            if (IsHeld(VK_CONTROL) || IsHeld(VK_MENU) || !Move(IsHeld(VK_SHIFT)))
                return FALSE;
            result = 0;
            return TRUE;
        }
        if (wParam == VK_SPACE || wParam == VK_RETURN) {
            CSomWnd *focus = m_bHostFocused ? m_pFocus : nullptr;
            ISomClickable *clickable = focus ? dynamic_cast<ISomClickable *>(focus) : nullptr;
            if (!clickable || !CanTakeFocus(*focus))
                return FALSE;
            result = 0;
            // Held down, the key repeats; it clicks once.
            if (IsFirstPress(lParam)) {
                KeyboardUsed();
                // The command handler may destroy the window; nothing below touches it.
                clickable->Click();
            }
            return TRUE;
        }
        return FALSE;
    case WM_SETFOCUS:
        m_bHostFocused = true;
        if (m_pFocus && !CanTakeFocus(*m_pFocus)) {
            Settle();
        } else if (m_pFocus) {
            Repaint(m_pFocus);
            RaiseFocusEvent();
        }
        return FALSE;
    case WM_KILLFOCUS:
        m_bHostFocused = false;
        if (m_pFocus)
            Repaint(m_pFocus);
        return FALSE;
    case WM_UPDATEUISTATE:
        if (HIWORD(wParam) & UISF_HIDEFOCUS) {
            const bool cues = m_bCues;
            if (LOWORD(wParam) == UIS_CLEAR)
                m_bCues = true;
            else if (LOWORD(wParam) == UIS_SET)
                m_bCues = false;
            if (cues != m_bCues && m_pFocus)
                Repaint(m_pFocus);
        }
        // The system keeps the state too, and hands it on to the child controls.
        return FALSE;
    case WM_PARENTNOTIFY:
        if (LOWORD(wParam) == WM_CREATE)
            AdoptChild(reinterpret_cast<HWND>(lParam));
        return FALSE;
    default:
        return FALSE;
    }
}

void CSomKeyboardFocus::KeyboardUsed()
{
    if (m_bCues)
        return;
    m_bCues = true;
    // Tells the system as well, so the window's state (WM_QUERYUISTATE) and its child
    // controls agree; the WM_UPDATEUISTATE that follows finds the cues already on.
    if (HWND hWnd = m_host.HostWindow())
        SendMessageW(hWnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    if (m_pFocus)
        Repaint(m_pFocus);
}

std::vector<CSomKeyboardFocus::Stop> CSomKeyboardFocus::Stops() const
{
    std::vector<Stop> stops;
    for (size_t i = 0; i < m_children.size(); ++i) {
        HWND child = m_children[i];
        if (IsWindowVisible(child) && IsWindowEnabled(child))
            stops.push_back({child, nullptr, i});
    }
    for (size_t i = 0; i < m_host.WndCount(); ++i) {
        CSomWnd *wnd = m_host.WndAt(i);
        if (CanTakeFocus(*wnd))
            stops.push_back({nullptr, wnd, m_children.size() + i});
    }
    return stops;
}

bool CSomKeyboardFocus::CurrentOrder(size_t *order) const
{
    HWND focus = GetFocus();
    auto child = std::find(m_children.begin(), m_children.end(), focus);
    if (focus && child != m_children.end()) {
        *order = static_cast<size_t>(child - m_children.begin());
        return true;
    }
    if (!m_bHostFocused || !m_pFocus || !m_host.ChildIdOf(m_pFocus))
        return false;
    // Also for a focused element that has just been hidden: the cycle goes on from its place.
    *order = m_children.size() + static_cast<size_t>(m_host.ChildIdOf(m_pFocus) - 1);
    return true;
}

bool CSomKeyboardFocus::Move(bool backwards)
{
    const std::vector<Stop> stops = Stops();
    if (stops.empty())
        return false;
    size_t current = 0;
    const Stop *target = nullptr;
    if (!CurrentOrder(&current)) {
        target = backwards ? &stops.back() : &stops.front();
    } else if (backwards) {
        for (auto it = stops.rbegin(); it != stops.rend() && !target; ++it) {
            if (it->order < current)
                target = &*it;
        }
        if (!target)
            target = &stops.back();
    } else {
        for (auto it = stops.begin(); it != stops.end() && !target; ++it) {
            if (it->order > current)
                target = &*it;
        }
        if (!target)
            target = &stops.front();
    }
    KeyboardUsed();
    MoveTo(*target);
    return true;
}

void CSomKeyboardFocus::MoveTo(const Stop &stop)
{
    if (stop.wnd) {
        SetFocusWnd(stop.wnd, true);
        return;
    }
    // As the dialog manager does for a field reached with Tab: its whole text is selected.
    if (SendMessageW(stop.child, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(stop.child, EM_SETSEL, 0, -1);
    SetFocus(stop.child);
}

void CSomKeyboardFocus::SetFocusWnd(CSomWnd *wnd, bool takeKeyboard)
{
    CSomWnd *previous = m_pFocus;
    m_pFocus = wnd;
    HWND hWnd = m_host.HostWindow();
    if (!m_bHostFocused) {
        // WM_SETFOCUS paints the new focus and announces it.
        if (takeKeyboard && hWnd)
            SetFocus(hWnd);
        return;
    }
    if (previous && previous != wnd)
        Repaint(previous);
    if (wnd)
        Repaint(wnd);
    RaiseFocusEvent();
}

bool CSomKeyboardFocus::Focus(CSomWnd *wnd)
{
    if (!wnd || !m_host.ChildIdOf(wnd) || !CanTakeFocus(*wnd))
        return false;
    CSomWnd *previous = m_pFocus;
    SetFocusWnd(wnd, true);
    if (IsFocused(wnd))
        return true;
    // The window could not take the keyboard focus (disabled, minimised, or refused by the
    // system): nothing moved.
    m_pFocus = previous;
    return false;
}

void CSomKeyboardFocus::OnWndHidden(const CSomWnd *wnd)
{
    if (wnd != m_pFocus || m_bSettlePosted)
        return;
    // An on/off pair hides one half before it shows the other, so the focus moves only when
    // the window has finished.
    HWND hWnd = m_host.HostWindow();
    if (hWnd && PostMessageW(hWnd, CSomWndManager::HostActionMessage(),
                             CSomWndManager::HOST_ACTION_SETTLE_FOCUS, 0))
        m_bSettlePosted = true;
}

void CSomKeyboardFocus::Settle()
{
    m_bSettlePosted = false;
    if (!m_pFocus || CanTakeFocus(*m_pFocus))
        return;
    const RECT place = m_pFocus->Rect();
    const size_t from = static_cast<size_t>(m_host.ChildIdOf(m_pFocus));
    CSomWnd *next = nullptr;
    // The element now standing where the focused one stood, else the next one in the list.
    for (size_t i = 0; i < m_host.WndCount() && !next; ++i) {
        CSomWnd *wnd = m_host.WndAt(i);
        if (CanTakeFocus(*wnd) && EqualRect(&wnd->Rect(), &place))
            next = wnd;
    }
    for (size_t step = 1; step < m_host.WndCount() && !next; ++step) {
        CSomWnd *wnd = m_host.WndAt((from - 1 + step) % m_host.WndCount());
        if (CanTakeFocus(*wnd))
            next = wnd;
    }
    SetFocusWnd(next, false);
}

void CSomKeyboardFocus::OnWndRemoved(const CSomWnd *wnd)
{
    if (wnd == m_pFocus)
        m_pFocus = nullptr;
}

void CSomKeyboardFocus::Teardown()
{
    ReleaseChildren();
    m_pFocus = nullptr;
    m_bHostFocused = false;
    m_bCues = false;
    m_bSettlePosted = false;
}

void CSomKeyboardFocus::Repaint(CSomWnd *wnd)
{
    wnd->InvalidateWnd();
}

void CSomKeyboardFocus::RaiseFocusEvent()
{
    HWND hWnd = m_host.HostWindow();
    if (!hWnd || !m_bHostFocused)
        return;
    // With no element focused, the client area itself has the focus.
    const LONG child = m_pFocus ? m_host.ChildIdOf(m_pFocus) : CHILDID_SELF;
    NotifyWinEvent(EVENT_OBJECT_FOCUS, hWnd, OBJID_CLIENT, child);
}

namespace {

// The window-subclass calls of the common controls, found when a child control first needs
// them. A static import would load the library into every program at start, also into the
// daemon that spends its day counting; a child control has loaded it already.
struct CSubclassCalls {
    using SetFn = BOOL(WINAPI *)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
    using RemoveFn = BOOL(WINAPI *)(HWND, SUBCLASSPROC, UINT_PTR);
    using DefFn = LRESULT(WINAPI *)(HWND, UINT, WPARAM, LPARAM);
    SetFn set = nullptr;
    RemoveFn remove = nullptr;
    DefFn def = nullptr;

    static const CSubclassCalls &Get()
    {
        static CSubclassCalls calls;
        if (!calls.set) {
            if (HMODULE library = LoadLibraryW(L"comctl32.dll")) {
                // Through void *: GCC warns on a direct cast between function types.
                calls.set = reinterpret_cast<SetFn>(
                    reinterpret_cast<void *>(GetProcAddress(library, "SetWindowSubclass")));
                calls.remove = reinterpret_cast<RemoveFn>(
                    reinterpret_cast<void *>(GetProcAddress(library, "RemoveWindowSubclass")));
                calls.def = reinterpret_cast<DefFn>(
                    reinterpret_cast<void *>(GetProcAddress(library, "DefSubclassProc")));
                if (!calls.remove || !calls.def)
                    calls.set = nullptr;
                // cppcheck-suppress resourceLeak ; stays loaded for the calls found in it
            }
        }
        return calls;
    }
};

}  // namespace

void CSomKeyboardFocus::AdoptChild(HWND child)
{
    if (!child || GetParent(child) != m_host.HostWindow())
        return;
    // Without the calls the child keeps its own keys and the cycle passes it by.
    const CSubclassCalls &calls = CSubclassCalls::Get();
    if (calls.set &&
        calls.set(child, ChildProc, CHILD_SUBCLASS_ID, reinterpret_cast<DWORD_PTR>(this)))
        m_children.push_back(child);
}

void CSomKeyboardFocus::ReleaseChildren()
{
    for (HWND child : m_children)
        CSubclassCalls::Get().remove(child, ChildProc, CHILD_SUBCLASS_ID);
    m_children.clear();
}

LRESULT CALLBACK CSomKeyboardFocus::ChildProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR id, DWORD_PTR data)
{
    auto *self = reinterpret_cast<CSomKeyboardFocus *>(data);
    switch (msg) {
    case WM_KEYDOWN:
        // Tab goes on through the host's cycle; every other key is the control's own.
        if (wParam == VK_TAB && !IsHeld(VK_CONTROL) && !IsHeld(VK_MENU) &&
            self->Move(IsHeld(VK_SHIFT)))
            return 0;
        break;
    case WM_CHAR:
        if (wParam == L'\t')
            return 0;
        break;
    case WM_NCDESTROY: {
        auto &children = self->m_children;
        children.erase(std::remove(children.begin(), children.end(), hWnd), children.end());
        CSubclassCalls::Get().remove(hWnd, ChildProc, id);
        break;
    }
    default:
        break;
    }
    return CSubclassCalls::Get().def(hWnd, msg, wParam, lParam);
}
