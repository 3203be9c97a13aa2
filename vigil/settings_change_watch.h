#pragma once
// CSettingsChangeWatch: tells the daemon whether the settings file may have changed, so that
// it reads the file only then instead of at every one-second step. It watches the "Brumelo"
// folder with the platform's change notification, which any write, creation, rename or
// removal of a file in the folder signals; asking costs one wait that does not block.
#include <windows.h>

class CSettingsChangeWatch {
public:
    CSettingsChangeWatch() = default;
    ~CSettingsChangeWatch();
    CSettingsChangeWatch(const CSettingsChangeWatch &) = delete;
    CSettingsChangeWatch &operator=(const CSettingsChangeWatch &) = delete;

    // True when a file in the folder changed since the last call. The first call starts the
    // watch and answers true. Without a watch (no folder, or the platform refused one) the
    // answer is always true, so that nothing is ever missed.
    bool HasChanged();

private:
    HANDLE m_hChange = INVALID_HANDLE_VALUE;
    bool m_bStarted = false;
};
