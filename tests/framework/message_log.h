#pragma once
// The framework tests' log of window messages, on the shared call log: each message a window
// of the test program receives is one row, "host.WM_COMMAND(0x10065)", the receiver, the
// message's name and its wParam. An expected row made by Msg without a wParam matches
// the message whatever its wParam (tests/fixtures/call_sequence.h); Optional() marks a row
// that may be missing. The log also keeps each message as numbers, for tests that pick rows
// by message.
#include "tests/fixtures/call_sequence.h"
#include "tests/fixtures/wait_until.h"

#include <windows.h>

#include <string>
#include <vector>

struct LoggedCall {
    std::string who;
    UINT msg;
    WPARAM wParam;
};

class CMessageLog : public CCallLog {
public:
    using CCallLog::Add;
    void Add(const std::string &who, UINT msg, WPARAM wParam = 0);
    void Clear();
    const std::vector<LoggedCall> &Calls() const { return m_calls; }

private:
    std::vector<LoggedCall> m_calls;
};

// The row of the message from `who`, whatever its wParam.
ExpectedCall Msg(const std::string &who, UINT msg);
// The row of the message from `who` with this wParam.
ExpectedCall Msg(const std::string &who, UINT msg, WPARAM wParam);

// Every window of the test program logs here.
extern CMessageLog g_log;

// A window class of the test program whose procedure logs each message as "default" and
// hands it to DefWindowProcW; fixture windows superclass it to show default processing.
extern const wchar_t kLoggingBaseClass[];
void RegisterLoggingBaseClass();
