/*
 * Drops a message by returning 0 without passing it on.
 */
#include "settings/my_edit.h"

LRESULT CMyEdit::OnSwallow(UINT, WPARAM, LPARAM, BOOL &)
{
    return 0;
}
