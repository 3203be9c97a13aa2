#include "tests/vigil/dialog_test_script.h"

namespace {

// One script runs at a time: the thread timer's callback has no context of its own.
CDialogScript *g_running = nullptr;

const UINT SCRIPT_TICK_MS = 20;

}  // namespace

CDialogScript &CDialogScript::Then(DWORD delayMs, std::function<void()> step)
{
    m_steps.push_back({delayMs, std::move(step), nullptr});
    return *this;
}

CDialogScript &CDialogScript::Until(DWORD timeoutMs, std::function<bool()> condition)
{
    m_steps.push_back({timeoutMs, [] {}, std::move(condition)});
    return *this;
}

CDialogScript &CDialogScript::Click(DWORD delayMs, std::function<POINT()> where)
{
    // Hover first, as a user's pointer would arrive before the press. It comes from a
    // short way off, so that a move arrives even when the pointer already is at the point
    // (where an element has just been shown under it).
    Then(delayMs, [where] {
        POINT pt = where();
        SendPointerTo(pt.x - 2, pt.y - 2);
        SendPointerTo(pt.x, pt.y);
    });
    Then(150, [] { SendLeftButton(true); });
    return Then(80, [] { SendLeftButton(false); });
}

CDialogScript &CDialogScript::Key(DWORD delayMs, WORD vk)
{
    return Then(delayMs, [vk] { SendKey(vk); });
}

void CDialogScript::Start()
{
    g_running = this;
    m_next = 0;
    m_lastStepTime = GetTickCount();
    m_timer = SetTimer(nullptr, 0, SCRIPT_TICK_MS, OnTick);
}

void CDialogScript::Stop()
{
    if (m_timer)
        KillTimer(nullptr, m_timer);
    m_timer = 0;
    if (g_running == this)
        g_running = nullptr;
}

void CALLBACK CDialogScript::OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_running)
        g_running->Tick();
}

void CDialogScript::Tick()
{
    if (m_sampler)
        m_sampler();
    if (Done())
        return;
    const Step &due = m_steps[m_next];
    const bool timedOut = GetTickCount() - m_lastStepTime >= due.delayMs;
    if (due.until ? !(timedOut || due.until()) : !timedOut)
        return;
    // Advanced before the step runs: a step may open a nested loop that ticks again.
    const Step &step = m_steps[m_next++];
    m_lastStepTime = GetTickCount();
    step.run();
}

void SendKey(WORD vk)
{
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = vk;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}

POINT ScreenPoint(HWND hWnd, int clientX, int clientY)
{
    POINT pt = {clientX, clientY};
    ClientToScreen(hWnd, &pt);
    return pt;
}
