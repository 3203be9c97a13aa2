/*
 * Stands in for the desktop while the scheduler runs, with time that moves only in Sleep. Calls
 * are logged against the current step, and answers come off the front of scripted lists, with a
 * fixed answer once a list is empty. Scripted actions raise settingsWritten, which the next
 * SettingsMayHaveChanged reports and clears.
 */
#include "tests/vigil/fake_rest_environment.h"

#include "settings/settings_store.h"

#include <algorithm>
#include <sstream>

void CFakeRestEnvironment::Sleep(DWORD milliseconds)
{
    if (std::find(sleepLengths.begin(), sleepLengths.end(), milliseconds) == sleepLengths.end())
        sleepLengths.push_back(milliseconds);
    ++steps;
    auto action = atStep.find(steps);
    if (action != atStep.end()) {
        action->second();
        settingsWritten = true;
    }
    // Comes after the scripted action, so when both fall on one step this write has the last word
    // on "run".
    if (steps == stepLimit) {
        WriteSetting(L"run", L"false");
        settingsWritten = true;
    }
}

bool CFakeRestEnvironment::SettingsMayHaveChanged()
{
    const bool written = settingsWritten;
    settingsWritten = false;
    return written;
}

void CFakeRestEnvironment::PrepareForWindows()
{
    // A count of 2 means the preparation came after the second event and before the third.
    preparedAt.push_back(events.size());
}

bool CFakeRestEnvironment::IsFullScreenAppInFront()
{
    events.push_back({"fullscreen", steps, 0});
    if (fullScreenAnswers.empty())
        return false;
    bool answer = fullScreenAnswers.front();
    fullScreenAnswers.erase(fullScreenAnswers.begin());
    return answer;
}

bool CFakeRestEnvironment::IsCallOrPresentationOn()
{
    const bool on = callOn && callOn();
    events.push_back({"call", steps, on ? 1 : 0});
    return on;
}

INT_PTR CFakeRestEnvironment::RunPrompt(int intervalHours)
{
    events.push_back({"prompt", steps, intervalHours});
    // Runs before the answer is taken, so the action can still put one into promptAnswers.
    if (duringPrompt) {
        duringPrompt();
        settingsWritten = true;
    }
    if (promptAnswers.empty())
        return PROMPT_SKIPPED;
    INT_PTR answer = promptAnswers.front();
    promptAnswers.erase(promptAnswers.begin());
    return answer;
}

void CFakeRestEnvironment::RunRest(HBITMAP &, int restMinutes)
{
    events.push_back({"rest", steps, restMinutes});
    if (duringRest) {
        duringRest();
        settingsWritten = true;
    }
}

std::string Describe(const std::vector<CFakeRestEnvironment::Event> &events)
{
    std::ostringstream out;
    for (const auto &e : events)
        out << "  " << e.what << " at step " << e.step << " (" << e.value << ")\n";
    return out.str();
}
