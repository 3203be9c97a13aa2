#pragma once
// A rest environment whose clock is the count of Sleep calls. It records every call the
// scheduler makes, answers the full-screen test, the call check and the prompt from scripts, and
// runs actions at chosen steps (a settings write, say). A runaway scheduler is stopped by switching
// "run" off after a step limit.
//
// Like the daemon's folder watch, it reports a possible change of the settings file only
// when one was written: before the run, and by its own actions (the only writers while the
// scheduler runs). So the scheduler reads the real file as often as in the daemon, on a
// change and otherwise once a minute of steps, and a 23-hour interval passes in a second or
// two instead of a read at every one of its 82,800 steps.
#include "vigil/rest_environment.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class CFakeRestEnvironment : public IRestEnvironment {
public:
    struct Event {
        std::string what;  // "call", "fullscreen", "prompt", "rest"
        int step;          // Sleep calls made before the event
        int value;         // call: 1 when on; prompt: interval hours; rest: rest minutes
        bool operator==(const Event &o) const
        {
            return what == o.what && step == o.step && value == o.value;
        }
    };

    void Sleep(DWORD milliseconds) override;
    void PrepareForWindows() override;
    bool IsFullScreenAppInFront() override;
    bool IsCallOrPresentationOn() override;
    INT_PTR RunPrompt(int intervalHours) override;
    void RunRest(HBITMAP &snapshotSlot, int restMinutes) override;
    bool SettingsMayHaveChanged() override;

    int steps = 0;
    std::vector<DWORD> sleepLengths;  // distinct lengths asked for
    std::vector<Event> events;
    std::vector<size_t> preparedAt;       // the count of events before each PrepareForWindows
    std::vector<bool> fullScreenAnswers;  // consumed in order; false when exhausted
    std::vector<INT_PTR> promptAnswers;   // consumed in order; skipped when exhausted
    std::function<bool()> callOn;         // the call check's answer; none: no call
    std::map<int, std::function<void()>> atStep;  // run inside the Sleep that reaches the step
    std::function<void()> duringPrompt, duringRest;
    int stepLimit = 90000;        // above the longest interval, 23 hours
    bool settingsWritten = true;  // since the last SettingsMayHaveChanged
};

std::string Describe(const std::vector<CFakeRestEnvironment::Event> &events);
