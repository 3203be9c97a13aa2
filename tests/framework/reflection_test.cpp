// Notification reflection: a parent with REFLECT_NOTIFICATIONS sends its child controls'
// notifications back to them as OCM_ messages, and keeps everything else for itself.
#include "framework/window_impl.h"
#include "tests/framework/message_log.h"

#include <commctrl.h>

namespace {

// Handles two of the reflected messages itself. The others go through DEFAULT_REFLECTION_HANDLER,
// which gives them back to the edit's default processing in their unreflected form; the
// WM_CTLCOLOREDIT case relies on that.
class CReflectedEdit : public CWindowImpl<CReflectedEdit> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, L"EDIT")

    BEGIN_MSG_MAP(CReflectedEdit)
        MESSAGE_HANDLER(OCM_COMMAND, OnReflected)
        MESSAGE_HANDLER(OCM_NOTIFY, OnReflected)
        DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

private:
    LRESULT OnReflected(UINT uMsg, WPARAM wParam, LPARAM, BOOL &)
    {
        g_log.Add("child", uMsg, wParam);
        // Travels back through the parent as the result of the original notification, so 21 at the
        // sender proves the child answered.
        return 21;
    }
};

// Its own command 1005 comes before reflection, as in the settings window.
class CReflectingParent : public CWindowImpl<CReflectingParent, CWindow, CWinTraits<WS_POPUP, 0>> {
public:
    DECLARE_WND_SUPERCLASS(L"FwReflectingParent", kLoggingBaseClass)

    BEGIN_MSG_MAP(CReflectingParent)
        COMMAND_HANDLER(1005, 0, OnOwnCommand)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

private:
    // Reached for id 1005 with code 0 even when lParam names the child, because its entry precedes
    // REFLECT_NOTIFICATIONS in the map.
    LRESULT OnOwnCommand(WORD, WORD, HWND, BOOL &)
    {
        g_log.Add("parent", WM_COMMAND);
        return 1;
    }
};

const UINT kChildId = 7;

class Reflection : public ::testing::Test {
protected:
    // The order matters: the logging class has to exist before the parent's class is built on it,
    // and the child needs the parent's handle.
    void SetUp() override
    {
        RegisterLoggingBaseClass();
        ASSERT_TRUE(m_parent.Create(nullptr));
        const RECT rect = {0, 0, 100, 20};
        ASSERT_TRUE(m_child.Create(m_parent, &rect, nullptr, 0, 0, kChildId));
    }
    // Destroying the parent takes the child window with it, so both objects are detached before
    // the fixture's members go away.
    void TearDown() override { m_parent.DestroyWindow(); }

    CReflectingParent m_parent;
    CReflectedEdit m_child;
};

TEST_F(Reflection, EditNotificationsReachTheEditItself)
{
    g_log.Clear();
    // The edit tells its parent about the new text by WM_COMMAND, with the id in the low word and
    // the code in the high word: EN_CHANGE (0x0300) from id 7 is 0x03000007. No "default" row is
    // expected, so a reflected command must not reach the parent's default processing as well.
    m_child.SetWindowText(L"5");
    EXPECT_TRUE(MatchesSequence(
        g_log,
        {{"child", OCM_COMMAND, MAKEWPARAM(kChildId, EN_UPDATE), kWParam | kOptional},
         {"child", OCM_COMMAND, MAKEWPARAM(kChildId, EN_CHANGE), kWParam}},
        "SetWindowText on the child"));
}

TEST_F(Reflection, OnlyNotificationsFromChildrenAreReflected)
{
    // A real window, but not a child of the parent. It reports with the child's id, so the id
    // alone can't decide whether to reflect.
    CWindow stranger(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       nullptr, nullptr));
    NMHDR fromChild = {m_child, kChildId, static_cast<UINT>(NM_CLICK)};
    NMHDR fromStranger = {stranger, kChildId, static_cast<UINT>(NM_CLICK)};
    int element = 0;  // what a Som element's command carries in lParam: not a window
    // A real device context, since default processing of WM_CTLCOLOREDIT sets colours in it.
    HDC dc = ::GetDC(m_child);
    const LPARAM child = reinterpret_cast<LPARAM>(m_child.m_hWnd);
    // Asked from the system directly, as the reference for the reflected answer. It must not be
    // zero, or it would look the same as a message nobody answered.
    const LRESULT defaultBrush =
        ::DefWindowProcW(m_child, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), child);
    ASSERT_NE(defaultBrush, 0);
    // The results show who answered: 21 the child, 1 the parent's own handler, 0 the parent's
    // default processing. The empty call list means that neither the child's handler nor the
    // logging class saw that message.
    const struct {
        const char *name;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        std::vector<ExpectedCall> calls;
    } cases[] = {
        {"WM_COMMAND from the child",
         WM_COMMAND,
         MAKEWPARAM(kChildId, EN_CHANGE),
         child,
         21,
         {{"child", OCM_COMMAND, MAKEWPARAM(kChildId, EN_CHANGE), kWParam}}},
        {"WM_NOTIFY from the child",
         WM_NOTIFY,
         kChildId,
         reinterpret_cast<LPARAM>(&fromChild),
         21,
         {{"child", OCM_NOTIFY, kChildId, kWParam}}},
        {"WM_CTLCOLOREDIT the child leaves to the default",
         WM_CTLCOLOREDIT,
         reinterpret_cast<WPARAM>(dc),
         child,
         defaultBrush,
         {}},
        {"the parent's own command comes first",
         WM_COMMAND,
         MAKEWPARAM(1005, 0),
         child,
         1,
         {{"parent", WM_COMMAND}}},
        {"a menu command names no window",
         WM_COMMAND,
         MAKEWPARAM(kChildId, 0),
         0,
         0,
         {{"default", WM_COMMAND}}},
        {"a Som element's command",
         WM_COMMAND,
         MAKEWPARAM(kChildId, 0),
         reinterpret_cast<LPARAM>(&element),
         0,
         {{"default", WM_COMMAND}}},
        {"WM_NOTIFY from a window that is no child",
         WM_NOTIFY,
         kChildId,
         reinterpret_cast<LPARAM>(&fromStranger),
         0,
         {{"default", WM_NOTIFY}}},
    };
    for (const auto &c : cases) {
        g_log.Clear();
        LRESULT result = m_parent.SendMessage(c.msg, c.wParam, c.lParam);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_TRUE(MatchesSequence(g_log, c.calls, c.name));
    }
    ::ReleaseDC(m_child, dc);
    // Not owned by the fixture's parent, so TearDown would not destroy it.
    stranger.DestroyWindow();
}

}  // namespace
