#pragma once
// The log our fixture windows record their calls into, and the comparison of a log with
// an expected sequence: each expected row is one call, may be marked optional, and may ask
// for its wParam to match too. A mismatch prints the whole log under a context string.
#include "tests/fixtures/wait_until.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <string>
#include <vector>

struct LoggedCall {
    std::string who;
    UINT msg;
    WPARAM wParam;
};

enum : unsigned {
    kOptional = 0x1,  // the row may be missing from the log
    kWParam = 0x2,    // wParam must match as well
};

struct ExpectedCall {
    const char *who;
    UINT msg;
    WPARAM wParam = 0;
    unsigned flags = 0;
};

class CMessageLog {
public:
    void Add(const std::string &who, UINT msg, WPARAM wParam = 0)
    {
        m_calls.push_back({who, msg, wParam});
    }
    void Clear() { m_calls.clear(); }
    const std::vector<LoggedCall> &Calls() const { return m_calls; }
    std::string Dump() const;

private:
    std::vector<LoggedCall> m_calls;
};

// Every window of the test program logs here.
extern CMessageLog g_log;

::testing::AssertionResult MatchesSequence(const CMessageLog &log,
                                           const std::vector<ExpectedCall> &expected,
                                           const std::string &context);

// A window class of the test program whose procedure logs each message as "default" and
// hands it to DefWindowProcW; fixture windows superclass it to show default processing.
extern const wchar_t kLoggingBaseClass[];
void RegisterLoggingBaseClass();
