#pragma once
// CSettingsChangeWatch: tells the daemon whether the settings file may have changed, so that
// it reads the file only then instead of at every one-second step. It watches the "Brumelo"
// folder with the platform's change notification, which any write, creation, rename or
// removal of a file in the folder signals.
//
// A notification stays with the folder it was armed on, wherever that folder goes: renamed
// away and replaced by another, the old folder would go on being watched and the new one's
// file never. So the application-data folder is watched too, for folders that appear, go or
// are renamed in it; when one did, and the folder now called "Brumelo" is not the one watched
// (another file identity, or none), the watch is armed again on the folder there is now, and
// the change is reported. A missing folder is waited for in the same way.
//
// Asked alone, it costs one wait that does not block per question. In the daemon a thread
// that otherwise only waits for the worker serves the watch (ServeUntil): it waits on the
// notifications beside the worker's end and notes each change, so that the worker's question
// at every step costs nothing and a quiet folder costs nothing at all.
#include <windows.h>

#include <string>

// The platform's arming of a notification again after it fired (FindNextChangeNotification).
// Windows ends the notification of a watched folder that is removed, and then refuses to arm
// it again; Wine keeps such a folder until its notification is closed, and says nothing. A
// test replaces the call to give Windows' answer; the daemon never touches it.
using ChangeNotificationRearm = BOOL(WINAPI *)(HANDLE);
extern ChangeNotificationRearm g_pfnRearmChangeNotification;

class CSettingsChangeWatch {
public:
    CSettingsChangeWatch() = default;
    ~CSettingsChangeWatch();
    CSettingsChangeWatch(const CSettingsChangeWatch &) = delete;
    CSettingsChangeWatch &operator=(const CSettingsChangeWatch &) = delete;

    // True when a file in the folder changed since the last call. The first call starts the
    // watch (when StartServed has not) and answers true. While the watch cannot see changes
    // (no application-data folder, or the platform refused a notification or gave it up) the
    // answer is always true, so that nothing is ever missed.
    bool HasChanged();

    // Starts the watch for a thread that is to serve it; called before anyone asks, so that
    // no question ever touches the notifications themselves. Without any notification
    // nothing is served and every answer is true.
    void StartServed();
    // The serving thread's wait: returns when `until` is signalled, noting every change of the
    // folder in the meantime for HasChanged.
    void ServeUntil(HANDLE until);

private:
    // Which folder a name stood for: its volume and file index, or nothing there.
    struct FolderIdentity {
        bool present = false;
        DWORD volume = 0, indexHigh = 0, indexLow = 0;
        bool operator==(const FolderIdentity &other) const;
    };
    static FolderIdentity IdentityOf(const std::wstring &folder);

    // What one look at the notifications found.
    enum class Look { Quiet, Changed, Until, Failed };

    void Start();
    // Waits up to `timeout` for a notification (or `until`, when given) and deals with it:
    // arms a notification again after it fired, and the folder's anew when the folder
    // changed. Changed means the file may have changed.
    Look LookOnce(HANDLE until, DWORD timeout);
    // Closes the folder's notification and arms one on the folder the name stands for now;
    // none while the folder is missing.
    void ArmFolder();
    void CloseAll();
    // Whether a quiet look means a quiet file: the folder is watched, or it is missing and
    // its appearance is watched for.
    bool CanSeeChanges() const;

    std::wstring m_parent, m_folder;
    HANDLE m_hFolder = INVALID_HANDLE_VALUE;  // files of "Brumelo"
    HANDLE m_hParent = INVALID_HANDLE_VALUE;  // folders of the application-data folder
    FolderIdentity m_watched;
    bool m_bStarted = false;
    bool m_bAsked = false;
    bool m_bServed = false;
    // Set by the serving thread, read by HasChanged: a change came (taken by the reader); the
    // watch cannot see changes at present.
    volatile LONG m_lSeen = 0;
    volatile LONG m_lBlind = 0;
};
