#pragma once
// A part of a window object that wants to know when a message has been handled: called after
// the message map is done with a message that no other message of the window surrounds, that
// is, where the window's handlers have finished their changes. The window object finds it
// among its own bases; nothing is registered.
#include <windows.h>

class IMessageDoneSink {
public:
    virtual void OnMessageDone(HWND hWnd, UINT uMsg) = 0;

protected:
    ~IMessageDoneSink() = default;
};
