#pragma once
// CSettingsChangeWatch: tells the daemon whether the settings file may have changed, so that
// it reads the file only then instead of at every one-second step. It watches the "Brumelo"
// folder with the platform's change notification, which any write, creation, rename or
// removal of a file in the folder signals.
//
// Asked alone, it costs one wait that does not block per question. In the daemon a thread
// that otherwise only waits for the worker serves the watch (ServeUntil): it waits on the
// notification beside the worker's end and notes each change, so that the worker's question
// at every step costs nothing and a quiet folder costs nothing at all.
#include <windows.h>

class CSettingsChangeWatch {
public:
    CSettingsChangeWatch() = default;
    ~CSettingsChangeWatch();
    CSettingsChangeWatch(const CSettingsChangeWatch &) = delete;
    CSettingsChangeWatch &operator=(const CSettingsChangeWatch &) = delete;

    // True when a file in the folder changed since the last call. The first call starts the
    // watch (when StartServed has not) and answers true. Without a watch (no folder, or the
    // platform refused one or gave it up) the answer is always true, so that nothing is ever
    // missed.
    bool HasChanged();

    // Starts the watch for a thread that is to serve it; called before anyone asks, so that
    // no question ever touches the notification itself. Without a watch nothing is served and
    // every answer is true.
    void StartServed();
    // The serving thread's wait: returns when `until` is signalled, noting every change of the
    // folder in the meantime for HasChanged.
    void ServeUntil(HANDLE until);

private:
    void Start();
    // Arms the notification again after it fired; false when the platform refused (the
    // watch is then closed).
    bool Rearm();

    HANDLE m_hChange = INVALID_HANDLE_VALUE;
    bool m_bStarted = false;
    bool m_bAsked = false;
    bool m_bServed = false;
    // Set by the serving thread, taken by HasChanged: a change came; the watch was given up.
    volatile LONG m_lSeen = 0;
    volatile LONG m_lGivenUp = 0;
};
