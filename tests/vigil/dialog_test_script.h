#pragma once
// Drives a modal dialog from inside its own modal loop. A test builds a list of steps, each
// run a given time after the one before, starts the script and then calls DoModal; a thread
// timer, dispatched by the dialog's loop, runs the steps and an optional sampler on every
// tick. Input is sent with SendInput and never pumped here, so keys pass through the dialog
// manager (Escape becomes IDCANCEL) exactly as a user's would.
#include "tests/fixtures/real_mouse.h"

#include <windows.h>

#include <functional>
#include <vector>

// The log-on session of the test, which a session notice names (its LPARAM) to reach the
// rest window.
inline LPARAM ThisSessionId()
{
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return static_cast<LPARAM>(session);
}

class CDialogScript {
public:
    CDialogScript() = default;
    CDialogScript(const CDialogScript &) = delete;
    CDialogScript &operator=(const CDialogScript &) = delete;
    ~CDialogScript() { Stop(); }

    // Runs `step` delayMs after the previous step (or after Start).
    CDialogScript &Then(DWORD delayMs, std::function<void()> step);
    // Waits until `condition` holds (checked on every tick) or timeoutMs have passed.
    CDialogScript &Until(DWORD timeoutMs, std::function<bool()> condition);
    // Moves the pointer to the screen point, then presses and releases the left button.
    CDialogScript &Click(DWORD delayMs, std::function<POINT()> where);
    // Presses and releases a key.
    CDialogScript &Key(DWORD delayMs, WORD vk);
    // Called on every tick, before any step due then.
    void Sample(std::function<void()> sampler) { m_sampler = std::move(sampler); }

    void Start();
    void Stop();
    bool Done() const { return m_next >= m_steps.size(); }

private:
    struct Step {
        DWORD delayMs;
        std::function<void()> run;
        std::function<bool()> until;  // set for a waiting step; delayMs is then its time-out
    };
    static void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD);
    void Tick();

    std::vector<Step> m_steps;
    std::function<void()> m_sampler;
    size_t m_next = 0;
    DWORD m_lastStepTime = 0;
    UINT_PTR m_timer = 0;
};

// A key press and release, queued without pumping messages (pointer input: real_mouse.h).
void SendKey(WORD vk);

// The client point of a dialog as a screen point.
POINT ScreenPoint(HWND hWnd, int clientX, int clientY);
