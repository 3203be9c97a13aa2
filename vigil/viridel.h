#pragma once
// The daemon's worker: its Run is the rest scheduler. It counts one-second steps, polls the
// "run" switch at every step, and when the interval has passed shows the pre-rest prompt and
// then the rest window. It lives on the heap and deletes itself at the end of Run.
#include "vigil/thread_base.h"

#include <string>

class IRestEnvironment;

// The timing values as the scheduler reads them from the settings file.
struct RestTimes {
    int intervalHours = 0;
    int restMinutes = 0;
};

// A settings number: a 64-bit decimal conversion (blanks, one sign, digits up to the first
// other character, clamped at the 64-bit limits), of which the low 32 bits count, signed.
int ParseSettingNumber(const std::wstring &text);

// The due threshold in steps for an interval in hours.
inline int StepsPerInterval(int intervalHours) { return intervalHours * 3600; }

class CViridel : public CThreadBase {
public:
    // The environment is not owned and must outlive the worker.
    explicit CViridel(IRestEnvironment &environment);
    ~CViridel() override;

    // The scheduler. Always returns kReleasedItself: the object is gone when it returns.
    int Run() override;

    // The snapshot slot that the desktop capture fills; the worker releases what is left.
    HBITMAP &SnapshotSlot() { return m_hSnapshot; }

private:
    // "run" is exactly "true".
    static bool IsSwitchOn();
    // Reads "interval" and "resttime"; false when they are not acceptable.
    static bool ReadRestTimes(RestTimes &times);
    void HandleDueEvent(const RestTimes &times);

    IRestEnvironment &m_environment;
    HBITMAP m_hSnapshot = nullptr;
};
