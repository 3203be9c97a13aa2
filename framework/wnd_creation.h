#pragma once
// The object whose window is being created on this thread. The creating call leaves the
// object here just before it asks for the window, and the window's start-up procedure takes
// it at the window's very first message (WM_GETMINMAXINFO or WM_NCCREATE for a window, the
// first dialog-procedure message for a dialog), well before WM_CREATE. One slot per thread
// is enough: the first message empties it before any handler can create another window.
class CWndCreation {
public:
    static void Begin(void *object);
    // The waiting object, or null; the slot is empty afterwards.
    static void *Take();
    // After the creating call: forgets the object if no message ever took it (creation was
    // refused before the window existed).
    static void End(const void *object);
};
