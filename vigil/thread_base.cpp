#include "vigil/thread_base.h"

#include <process.h>

HandleDuplication g_pfnDuplicateHandle = DuplicateHandle;

CThreadBase::~CThreadBase() = default;

int CThreadBase::Start(unsigned flags, unsigned stackSize, SECURITY_ATTRIBUTES *security,
                       HANDLE *waitHandle)
{
    if (m_hThread)
        return -1;
    // The thread is created suspended whatever the caller asked: a running thread could end
    // and delete this object before its handle and id were stored.
    unsigned id = 0;
    uintptr_t thread =
        _beginthreadex(security, stackSize, ThreadEntry, this, flags | CREATE_SUSPENDED, &id);
    if (thread == 0)
        return -3;
    HANDLE handle = reinterpret_cast<HANDLE>(thread);
    m_hThread = handle;
    m_dwThreadId = id;
    if (waitHandle) {
        *waitHandle = nullptr;
        if (!g_pfnDuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), waitHandle, 0,
                                  FALSE, DUPLICATE_SAME_ACCESS))
            *waitHandle = nullptr;
    }
    if (!(flags & CREATE_SUSPENDED))
        ResumeThread(handle);
    // From here on the object belongs to the new thread.
    return 0;
}

int CThreadBase::Run()
{
    return 0;
}

void CThreadBase::ReleaseThread()
{
    if (m_hThread) {
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    m_dwThreadId = 0;
}

unsigned __stdcall CThreadBase::ThreadEntry(void *object)
{
    CThreadBase *thread = static_cast<CThreadBase *>(object);
    if (!thread)
        return 1;
    int result = thread->Run();
    if (result == kReleasedItself)
        return 0;
    thread->ReleaseThread();
    return static_cast<unsigned>(result);
}
