#pragma once
// CAppModule: the program's module object. It keeps the instances it was initialised with
// and, for each thread that runs one, that thread's message loop, so that a window can find
// the loop of the thread it runs on.
#include <windows.h>
#include <map>

class CMessageLoop;

class CAppModule {
public:
    CAppModule();
    ~CAppModule();
    CAppModule(const CAppModule &) = delete;
    CAppModule &operator=(const CAppModule &) = delete;

    HRESULT Init(HINSTANCE hInstance);
    // Forgets every registered loop.
    void Term();

    HINSTANCE GetModuleInstance() const { return m_hInst; }
    HINSTANCE GetResourceInstance() const { return m_hInstResource; }

    // Registers the calling thread's loop; FALSE when the thread already has one.
    BOOL AddMessageLoop(CMessageLoop *loop);
    // FALSE when the calling thread has no loop registered.
    BOOL RemoveMessageLoop();
    CMessageLoop *GetMessageLoop(DWORD threadId = ::GetCurrentThreadId()) const;

private:
    HINSTANCE m_hInst = nullptr;
    HINSTANCE m_hInstResource = nullptr;
    // Threads register and look up loops concurrently.
    mutable CRITICAL_SECTION m_lock;
    std::map<DWORD, CMessageLoop *> m_loops;
};
