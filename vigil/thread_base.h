#pragma once
// Owns one platform thread whose body is the virtual Run. A Run that returns 99 has already
// deleted its object; the thread entry then touches nothing of it.
#include <windows.h>

// The platform's handle duplication (DuplicateHandle), through which Start gives the caller a
// handle of its own. The daemon's test build replaces it to give the answer of a process that
// has run out of handles; nothing else touches it.
using HandleDuplication = BOOL(WINAPI *)(HANDLE, HANDLE, HANDLE, LPHANDLE, DWORD, BOOL, DWORD);
extern HandleDuplication g_pfnDuplicateHandle;

// Gives the system back the pages of the calling thread's stack below its caller's frame:
// they stay committed, and what they held is gone (Wine gives zeros when the stack grows
// into them again). Under Wine the thread start writes zeros over 960 KB under the top of
// every thread's stack, whatever its size, before the thread's entry runs; a thread that
// then waits for hours would hold them all that time. On Windows only what the thread used
// is there. The 16 KB under this call's frame are kept; nothing of the caller may live below
// them. Each thread of the daemon calls it before it begins to wait.
void ReleaseUnusedStack();

class CThreadBase {
public:
    // Run's result when the object has released itself.
    static constexpr int kReleasedItself = 99;

    CThreadBase() = default;
    CThreadBase(const CThreadBase &) = delete;
    CThreadBase &operator=(const CThreadBase &) = delete;
    virtual ~CThreadBase();

    // 0: started; -1: a thread is already held; -3: creation failed. When waitHandle is given
    // it receives a handle of the caller's own to the new thread, taken before the thread
    // runs, so the caller never needs to read the object again (it may be gone by then); it
    // stays null when the platform could give none, and the thread is made all the same.
    virtual int Start(unsigned flags, unsigned stackSize, SECURITY_ATTRIBUTES *security,
                      HANDLE *waitHandle = nullptr);
    virtual int Run();

    HANDLE ThreadHandle() const { return m_hThread; }
    DWORD ThreadId() const { return m_dwThreadId; }

protected:
    // Closes and clears the stored handle and id (the end of a thread body that deletes itself).
    void ReleaseThread();

private:
    static unsigned __stdcall ThreadEntry(void *object);

    HANDLE m_hThread = nullptr;
    DWORD m_dwThreadId = 0;
};
