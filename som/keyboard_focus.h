#pragma once
// CSomKeyboardFocus: the keyboard focus of a Som host, part of its routing state. Tab and
// Shift+Tab move it over the host's visible buttons and links in list order, wrapping; the
// host's child controls (the settings window's number fields) come first in the cycle and
// keep every other key of their own. Space, and Enter where the window receives it, click
// the focused element. In a dialog the dialog manager keeps Enter and Escape, so their
// meaning there does not change.
//
// The focused element draws a focus rectangle only while the host window has the keyboard
// focus and only once the keyboard has been used in it: the system's "hide focus until the
// keyboard is used" rule, kept with WM_CHANGEUISTATE and WM_UPDATEUISTATE (UISF_HIDEFOCUS).
// Nothing has the focus until the first Tab; the mouse never moves it.
#include <windows.h>

#include <vector>

class CSomWnd;
class CSomWndManager;

class CSomKeyboardFocus {
public:
    explicit CSomKeyboardFocus(CSomWndManager &host) : m_host(host) {}
    ~CSomKeyboardFocus();
    CSomKeyboardFocus(const CSomKeyboardFocus &) = delete;
    CSomKeyboardFocus &operator=(const CSomKeyboardFocus &) = delete;

    // The host's keyboard and focus messages; TRUE when taken, with the result in `result`.
    // A click may destroy the window: nothing of the host is touched after it.
    BOOL ProcessMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result);
    // The host's own posted message: the focused element was hidden.
    void Settle();

    // A button or link that is shown and enabled.
    static bool CanTakeFocus(const CSomWnd &wnd);

    CSomWnd *Focused() const { return m_pFocus; }
    // The element has the focus and the host window has the keyboard focus.
    bool IsFocused(const CSomWnd *wnd) const;
    // The focus rectangle belongs on the element now.
    bool ShowsCueOn(const CSomWnd *wnd) const;
    // Gives the element the focus (a screen reader asked for it); false when it cannot
    // take it or the host window cannot take the keyboard focus, and then nothing changes.
    bool Focus(CSomWnd *wnd);
    // The element was hidden: once the current message is done, the focus goes from it to
    // the element that took its place (the other half of an on/off pair) or to the next one.
    void OnWndHidden(CSomWnd *wnd);
    // The element leaves the host.
    void OnWndRemoved(CSomWnd *wnd);
    // The host window is going: child controls are let go, the focus is forgotten.
    void Teardown();

private:
    // A place in the Tab cycle: a child control or an element.
    struct Stop {
        HWND child;
        CSomWnd *wnd;
        size_t order;  // children first in creation order, then elements in list order
    };

    static LRESULT CALLBACK ChildProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR data);

    std::vector<Stop> Stops() const;
    // Where the focus is now in the cycle's order; false when nothing of the host has it.
    bool CurrentOrder(size_t *order) const;
    bool Move(bool backwards);
    void MoveTo(const Stop &stop);
    // The element becomes the focus; the host window takes the keyboard focus first when
    // `takeKeyboard` is set and it lacks it.
    void SetFocusWnd(CSomWnd *wnd, bool takeKeyboard);
    void KeyboardUsed();
    bool CuesShown() const;
    void Repaint(CSomWnd *wnd);
    void RaiseFocusEvent();
    void AdoptChild(HWND child);
    void ReleaseChildren();

    CSomWndManager &m_host;
    CSomWnd *m_pFocus = nullptr;
    bool m_bHostFocused = false;  // between WM_SETFOCUS and WM_KILLFOCUS of the host
    bool m_bCues = false;         // the keyboard was used: focus rectangles are shown
    bool m_bSettlePosted = false;
    std::vector<HWND> m_children;  // child controls in the Tab cycle, in creation order
};
