#pragma once
// Everything the rest scheduler needs from outside its own counting: the one-second sleep,
// the full-screen test, whether a call or a presentation is on, the two dialogs and word of
// changes to the settings file. The daemon uses CDesktopRestEnvironment; tests hand the
// scheduler their own, which runs thousands of steps in milliseconds.
#include "vigil/call_or_presentation_check.h"
#include "vigil/focus_session_check.h"
#include "vigil/settings_change_watch.h"

#include <windows.h>

// How the pre-rest prompt ended, as RunPrompt reports it. The prompt that runs out by itself
// starts the rest as a click on "立即休息" does, unless a call is on when it closes: the scheduler
// tells the two apart.
enum : INT_PTR {
    PROMPT_REST_NOW = 0,  // "立即休息" or Enter
    PROMPT_SKIPPED = 1,   // the close button, "暂不休息", Escape, or the prompt failed
    PROMPT_RAN_OUT = 2,   // its ten seconds passed
};

class IRestEnvironment {
public:
    virtual ~IRestEnvironment() = default;
    // One step of the loop; the scheduler always asks for 1000 ms.
    virtual void Sleep(DWORD milliseconds) = 0;
    virtual bool IsFullScreenAppInFront() = 0;
    // A call or a presentation is on (or a Focus session, which counts as one), so the rest
    // waits. Asked only when a rest is due and
    // while it waits, never while the scheduler counts. By default never.
    virtual bool IsCallOrPresentationOn() { return false; }
    // Runs the pre-rest prompt modally; one of the PROMPT_ results.
    virtual INT_PTR RunPrompt(int intervalHours) = 0;
    // Captures the grey desktop through the worker's snapshot slot and runs the rest window.
    virtual void RunRest(HBITMAP &snapshotSlot, int restMinutes) = 0;
    // Called once, when the first rest is due, before anything of the due event: what the
    // dialogs need from the system that a daemon that only counts does without. By default
    // nothing.
    virtual void PrepareForWindows() {}
    // Whether the settings file may have changed since the last call; the scheduler reads
    // "run" only then (and at least once a minute all the same). The first call, made before
    // the scheduler's first read, starts watching. By default every step reads the file.
    virtual bool SettingsMayHaveChanged() { return true; }
};

// The real desktop. stepMilliseconds is 1000 in the product; the daemon's test build
// shortens it so that an hour of steps passes in seconds.
class CDesktopRestEnvironment : public IRestEnvironment {
public:
    explicit CDesktopRestEnvironment(DWORD stepMilliseconds = 1000)
        : m_dwStepMilliseconds(stepMilliseconds)
    {
    }

    void Sleep(DWORD milliseconds) override;
    // Declares the process DPI aware (the manifest does so too, where the system reads it).
    void PrepareForWindows() override;
    bool IsFullScreenAppInFront() override;
    bool IsCallOrPresentationOn() override;
    INT_PTR RunPrompt(int intervalHours) override;
    void RunRest(HBITMAP &snapshotSlot, int restMinutes) override;
    // A change notification on the "Brumelo" folder.
    bool SettingsMayHaveChanged() override;
    // The daemon's main thread serves that notification while it waits for the worker, so
    // that the worker's steps make no call for it: started before the worker, then waited.
    void StartWatchingSettings() { m_settingsWatch.StartServed(); }
    void WatchSettingsUntil(HANDLE worker) { m_settingsWatch.ServeUntil(worker); }

private:
    DWORD m_dwStepMilliseconds;
    CSettingsChangeWatch m_settingsWatch;
    CCallOrPresentationCheck m_callCheck;
    CFocusSessionCheck m_focusCheck;
};
