/*
 * Hands an unowned pointer through a thread-local slot; End clears it only when the slot still
 * holds that same object.
 */
#include "framework/wnd_creation.h"

namespace {

thread_local void *t_pCreating = nullptr;

}  // namespace

void CWndCreation::Begin(void *object)
{
    t_pCreating = object;
}

void *CWndCreation::Take()
{
    void *object = t_pCreating;
    t_pCreating = nullptr;
    return object;
}

void CWndCreation::End(const void *object)
{
    if (t_pCreating == object)
        t_pCreating = nullptr;
}
