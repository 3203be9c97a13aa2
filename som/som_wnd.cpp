#include "som/som_wnd.h"

#include "som/wnd_manager.h"

CSomWnd::~CSomWnd() = default;

// Elements are normally members of their window; only an element that was allocated on its
// own may be released this way.
void CSomWnd::Release()
{
    delete this;
}

void CSomWnd::OnCreate() {}
void CSomWnd::OnDestroy() {}
void CSomWnd::OnTimer() {}
void CSomWnd::OnMove(int, int) {}
void CSomWnd::OnSize(int, int) {}
void CSomWnd::OnPaint(HDC, int, int) {}
void CSomWnd::OnCaptureChanged() {}
BOOL CSomWnd::OnSetCursor(const POINT *)
{
    return FALSE;
}
BOOL CSomWnd::OnLButtonDown(const POINT *)
{
    return FALSE;
}
BOOL CSomWnd::OnLButtonUp(const POINT *)
{
    return FALSE;
}
BOOL CSomWnd::OnLButtonDblClk(const POINT *)
{
    return FALSE;
}
BOOL CSomWnd::OnMouseMove(const POINT *)
{
    return FALSE;
}
void CSomWnd::OnMouseEnter(const POINT *) {}
void CSomWnd::OnMouseLeave() {}
void CSomWnd::OnGetToolTipText(UINT, NMTTDISPINFOW *) {}

void CSomWnd::Create(ISomWndManager *manager, DWORD flags, DWORD id)
{
    m_pManager = manager;
    m_dwFlags = flags;
    m_dwId = id;
    m_rect = RECT{};
    // A host whose list cannot grow refuses the element; it still gets its set-up calls and
    // then is simply neither painted nor hit.
    manager->AddWnd(this);
    OnCreate();
    OnMove(0, 0);
    OnSize(0, 0);
}

void CSomWnd::ShowWnd(BOOL show)
{
    const bool wanted = show != FALSE;
    if (IsVisible() == wanted)
        return;
    if (wanted)
        m_dwFlags |= SOMWS_VISIBLE;
    else
        m_dwFlags &= ~SOMWS_VISIBLE;
    // A hidden element asks for its area to be erased, so hiding leaves the background.
    if (m_pManager)
        m_pManager->RedrawWnd(this, nullptr, TRUE, 0);
    // Hidden elements stay children of the host's accessible object, reported invisible.
    CSomWndManager::NotifyWndEvent(this, wanted ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE);
    CSomWndManager::NotifyWndEvent(this, EVENT_OBJECT_STATECHANGE);
}

void CSomWnd::InvalidateWnd(const RECT *part, int partHint)
{
    if (m_pManager)
        m_pManager->RedrawWnd(this, part, FALSE, partHint);
}

void CSomWnd::SetAccName(const wchar_t *name)
{
    const wchar_t *wanted = name ? name : L"";
    if (m_strAccName == wanted)
        return;
    m_strAccName = wanted;
    CSomWndManager::NotifyWndEvent(this, EVENT_OBJECT_NAMECHANGE);
}
