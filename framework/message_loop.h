#pragma once
// CMessageLoop: a thread's message loop. It gets each message, offers it to the registered
// filters (the last added first; one that answers TRUE has dealt with it), translates and
// dispatches it, until the quit message arrives.
#include <windows.h>
#include <vector>

class CMessageFilter {
public:
    virtual BOOL PreTranslateMessage(MSG *pMsg) = 0;

protected:
    ~CMessageFilter() = default;
};

class CMessageLoop {
public:
    BOOL AddMessageFilter(CMessageFilter *filter);
    BOOL RemoveMessageFilter(CMessageFilter *filter);

    // Returns the quit message's exit code.
    int Run();

    virtual ~CMessageLoop() = default;

protected:
    // TRUE when a filter has taken the message; it is then neither translated nor dispatched.
    virtual BOOL PreTranslateMessage(MSG *pMsg);

    std::vector<CMessageFilter *> m_aMsgFilter;
    MSG m_msg = {};
};
