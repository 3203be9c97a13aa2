/*
 * Keeps a map from thread id to message loop, where each access holds one critical section through
 * a scope object that releases it on every return path.
 */
#include "framework/app_module.h"

namespace {

class CLockHold {
public:
    explicit CLockHold(CRITICAL_SECTION &lock) : m_lock(lock) { ::EnterCriticalSection(&m_lock); }
    ~CLockHold() { ::LeaveCriticalSection(&m_lock); }
    CLockHold(const CLockHold &) = delete;
    CLockHold &operator=(const CLockHold &) = delete;

private:
    CRITICAL_SECTION &m_lock;
};

}  // namespace

CAppModule::CAppModule()
{
    ::InitializeCriticalSection(&m_lock);
}

CAppModule::~CAppModule()
{
    ::DeleteCriticalSection(&m_lock);
}

HRESULT CAppModule::Init(HINSTANCE hInstance)
{
    m_hInst = hInstance;
    m_hInstResource = hInstance;
    return S_OK;
}

void CAppModule::Term()
{
    CLockHold hold(m_lock);
    // Drops the pointers only; the loops themselves are not deleted here.
    m_loops.clear();
}

BOOL CAppModule::AddMessageLoop(CMessageLoop *loop)
{
    if (!loop)
        return FALSE;
    CLockHold hold(m_lock);
    // emplace leaves an existing entry alone, so a second loop on the same thread yields FALSE and
    // the first stays registered.
    return m_loops.emplace(::GetCurrentThreadId(), loop).second ? TRUE : FALSE;
}

BOOL CAppModule::RemoveMessageLoop()
{
    CLockHold hold(m_lock);
    return m_loops.erase(::GetCurrentThreadId()) ? TRUE : FALSE;
}

CMessageLoop *CAppModule::GetMessageLoop(DWORD threadId) const
{
    CLockHold hold(m_lock);
    auto it = m_loops.find(threadId);
    return it == m_loops.end() ? nullptr : it->second;
}
