#include "vigil/rest_scheduler.h"

#include "settings/settings_store.h"
#include "vigil/rest_environment.h"

#include <objbase.h>

#include <cstdint>
#include <cwchar>

int ParseSettingNumber(const std::wstring &text)
{
    long long wide = std::wcstoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

CViridel::CViridel(IRestEnvironment &environment) : m_environment(environment) {}

CViridel::~CViridel()
{
    if (m_hSnapshot)
        DeleteObject(m_hSnapshot);
}

bool ReadRunSwitch()
{
    std::wstring run;
    ReadSettingThroughWrites(L"run", run);
    return run == L"true";
}

bool CViridel::ReadRestTimes(RestTimes &times)
{
    std::wstring interval, rest;
    ReadSettingThroughWrites(L"interval", interval);
    ReadSettingThroughWrites(L"resttime", rest);
    times.intervalHours = ParseSettingNumber(interval);
    times.restMinutes = ParseSettingNumber(rest);
    return !interval.empty() && !rest.empty() && times.intervalHours >= 1 &&
           times.intervalHours <= 23 && times.restMinutes >= 1;
}

bool CViridel::HandleDueEvent(const RestTimes &times, bool mayHoldBack)
{
    // What holds the prompt back is asked here, and only here.
    if (m_environment.IsCallOrPresentationOn() && mayHoldBack)
        return false;
    if (m_environment.IsFullScreenAppInFront())
        return true;
    const INT_PTR prompt = m_environment.RunPrompt(times.intervalHours);
    // A prompt that ran out by itself during a call starts no rest: one shown on time comes
    // again when the call is over, one shown late ends the due event (the call may never
    // end). "立即休息" is the user's own choice.
    if (prompt == PROMPT_RAN_OUT && m_environment.IsCallOrPresentationOn())
        return !mayHoldBack;
    if (prompt == PROMPT_REST_NOW || prompt == PROMPT_RAN_OUT)
        m_environment.RunRest(m_hSnapshot, times.restMinutes);
    return true;
}

int CViridel::Run()
{
    CoInitialize(nullptr);
    // Watching starts before the first read, so that no change after it goes unseen.
    m_environment.SettingsMayHaveChanged();
    RestTimes times;
    if (ReadRunSwitch() && ReadRestTimes(times)) {
        int steps = 0;
        int stepsSinceRead = 0;
        bool waiting = false;  // a due rest waits for a call or a presentation to end
        int stepsWaited = 0;
        // What only the dialogs need (the display's scale declared) waits for the first rest
        // that is due: a daemon counts for hours before it shows anything.
        bool windowsPrepared = false;
        for (;;) {
            if (steps >= StepsPerInterval(times.intervalHours) &&
                (!waiting || stepsWaited >= STEPS_BETWEEN_CALL_CHECKS)) {
                if (!windowsPrepared) {
                    m_environment.PrepareForWindows();
                    windowsPrepared = true;
                }
                // Held back for one interval past the due moment at most: a program that
                // keeps the microphone open without a call would otherwise hold it for ever.
                const int dueAt = StepsPerInterval(times.intervalHours);
                waiting = !HandleDueEvent(times, steps - dueAt < dueAt);
                stepsWaited = 0;
                if (!waiting) {
                    // The next interval starts when the dialogs have closed, whatever the
                    // user chose; the timing values are read again for it.
                    steps = 0;
                    if (!ReadRestTimes(times))
                        break;
                }
                stepsSinceRead = STEPS_BETWEEN_SWITCH_READS;  // and the switch at once
            }
            // Asked first, so that the watch is armed again before the read.
            const bool changed = m_environment.SettingsMayHaveChanged();
            if (changed || stepsSinceRead >= STEPS_BETWEEN_SWITCH_READS) {
                if (!ReadRunSwitch())
                    break;
                stepsSinceRead = 0;
            }
            m_environment.Sleep(1000);
            ++steps;
            ++stepsSinceRead;
            ++stepsWaited;
        }
    }
    CoUninitialize();
    ReleaseThread();
    delete this;
    return kReleasedItself;
}
