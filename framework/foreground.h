#pragma once
// Bringing a window the user must answer to the front, from a process the user is not
// working in. The system refuses the foreground to a background process while the user is
// busy in another one (the foreground lock); the accepted way round it is to join the
// foreground thread's input for the moment of activation, which makes the two threads share
// one activation and focus state. The join is undone at once.
#include <windows.h>

// Activates the window, raises it and gives it the keyboard focus. True when it is then the
// foreground window.
bool TakeForeground(HWND window);
