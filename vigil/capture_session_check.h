#pragma once
// Whether a program other than ours captures from the microphone, as the audio engine tells:
// on every active capture endpoint, the list of its audio sessions. A session that is active
// and belongs to another process of this log-on session (not the system sounds) is a call.
// The engine's answer stands only when the sessions of every active endpoint could be listed;
// where that fails (no endpoint at all, a call that fails or is not implemented), the caller
// asks the privacy indicator's record instead.
#include <windows.h>

#include <functional>

struct IMMDeviceEnumerator;

enum SourceAnswer {
    SOURCE_NOT_IN_USE,
    SOURCE_IN_USE,
    SOURCE_CANNOT_TELL,  // the caller falls back to the record
};

// `isOtherInThisSession` tells whether a process id is another process of this log-on session
// than ours. The enumerator is the caller's: its reference is left as it was, and every
// object reached through it is released before the answer returns.
SourceAnswer CaptureSessionsAnswer(IMMDeviceEnumerator *enumerator,
                                   const std::function<bool(DWORD)> &isOtherInThisSession);
