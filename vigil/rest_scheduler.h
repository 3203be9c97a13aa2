#pragma once
// The daemon's worker: its Run is the rest scheduler. It counts one-second steps, checks the
// "run" switch at every step, and when the interval has passed shows the pre-rest prompt and
// then the rest window. A rest that comes due during a call or a presentation waits for its
// end, looking again every few steps, for one interval at most: then the prompt comes all
// the same (without taking the keyboard, as always), and if it runs out by itself while the
// call goes on no rest starts. The counter goes on meanwhile, and the next interval starts
// when the prompt closes, as always. The switch is read from the file when the
// settings folder has changed since the last read, after every rest and at least once a
// minute; a change is thus still seen within one step, while a quiet folder costs the steps
// nothing. It lives on the heap and deletes itself at the end of Run.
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

// The switch as the daemon reads it: on only when "run" is exactly "true". Like the timing
// values, it is read through the eye-care program's writes: one landing in the read would
// otherwise end the daemon by mistake.
bool ReadRunSwitch();

// The due threshold in steps for an interval in hours.
inline int StepsPerInterval(int intervalHours)
{
    return intervalHours * 3600;
}

// The longest run of steps without a read of "run", however quiet the settings folder is: a
// change that its notification missed is still seen within a minute.
const int STEPS_BETWEEN_SWITCH_READS = 60;

// While a due rest waits for a call or a presentation to end, the steps between two looks:
// four steps of a second and their reads stay within five seconds, so the prompt comes
// within five seconds of the end.
const int STEPS_BETWEEN_CALL_CHECKS = 4;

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
    // Reads "interval" and "resttime"; false when they are not acceptable.
    static bool ReadRestTimes(RestTimes &times);
    // False when the rest waits for a call or a presentation to end, which it may only while
    // `mayHoldBack`; true when the due event is over (skipped for a full-screen program,
    // declined, run out during a call shown late, or rested).
    bool HandleDueEvent(const RestTimes &times, bool mayHoldBack);

    IRestEnvironment &m_environment;
    HBITMAP m_hSnapshot = nullptr;
};
