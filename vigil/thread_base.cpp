#include "vigil/thread_base.h"

#include <process.h>

HandleDuplication g_pfnDuplicateHandle = DuplicateHandle;

namespace {

// Left in place below the releasing call's frame: the calls that come next run there
// without a fault on every page.
const ULONG_PTR STACK_KEPT_BELOW_FRAME = 16 * 1024;

// Where the run of pages of the same state and protection that holds `address` begins:
// walked from the reservation's base, since a query answers with the queried page as the
// start.
ULONG_PTR RunStart(ULONG_PTR address, const MEMORY_BASIC_INFORMATION &at)
{
    MEMORY_BASIC_INFORMATION region = {};
    ULONG_PTR from = reinterpret_cast<ULONG_PTR>(at.AllocationBase);
    while (from < address && VirtualQuery(reinterpret_cast<void *>(from), &region, sizeof region)) {
        const ULONG_PTR next = from + region.RegionSize;
        if (next <= from)
            break;
        if (next > address)
            return from;
        from = next;
    }
    return address;
}

}  // namespace

void ReleaseUnusedStack()
{
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    const ULONG_PTR page = system.dwPageSize ? system.dwPageSize : 4096;
    // This call's own frame, just under its caller's; the platform calls below it stay within
    // the part kept.
    const ULONG_PTR frame = reinterpret_cast<ULONG_PTR>(__builtin_frame_address(0));
    if (frame <= STACK_KEPT_BELOW_FRAME)
        return;
    const ULONG_PTR end = (frame - STACK_KEPT_BELOW_FRAME) & ~(page - 1);
    // From the lowest committed page of the stack; the guard pages under it, which differ
    // in state or protection, are left alone.
    MEMORY_BASIC_INFORMATION below = {};
    if (!VirtualQuery(reinterpret_cast<void *>(end), &below, sizeof below) ||
        below.State != MEM_COMMIT || below.Protect != PAGE_READWRITE)
        return;
    const ULONG_PTR start = RunStart(end, below);
    if (end > start) {
        // cppcheck-suppress leakReturnValNotUsed ; a reset allocates nothing
        VirtualAlloc(reinterpret_cast<void *>(start), end - start, MEM_RESET, PAGE_NOACCESS);
    }
}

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
    ReleaseUnusedStack();
    int result = thread->Run();
    if (result == kReleasedItself)
        return 0;
    thread->ReleaseThread();
    return static_cast<unsigned>(result);
}
