#pragma once
// ISomClickable: what the host's keyboard focus and its accessible object need of an
// element that the user can click, beside the element's table of operations (which stays
// as it is). The two buttons and the text element implement it; an element class without it
// is never focused with Tab and has no default action.
class ISomClickable {
public:
    // Exactly what a click with the mouse ends in: the same WM_COMMAND to the window (or, for
    // a text link to a page, the same shell open). The window's handler may destroy the
    // window, so the caller touches nothing of the host afterwards.
    virtual void Click() = 0;
    // The pointer is over it (a text element: over one of its links).
    virtual bool IsHot() const = 0;
    // The left button went down on it and is still held.
    virtual bool IsPressed() const = 0;

protected:
    ~ISomClickable() = default;
};
