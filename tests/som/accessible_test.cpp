// A Som host as a screen reader meets it: its client-area object, reached through
// AccessibleObjectFromWindow, has the elements as children in list order with their roles,
// names, states and places on the screen; hidden elements stay children, reported invisible;
// navigation passes over what a user would not meet; the default action sends the command a
// click sends; element changes raise win events; and a client that holds the object after
// the window has gone gets errors instead of freed elements. The host's child windows follow
// the elements as objects of their own, the same that focus and hit-testing hand out, and a
// window being torn down hands out no object.
#include "som/bitmap.h"
#include "som/button.h"
#include "som/image_wnd.h"
#include "som/text_wnd.h"
#include "tests/fixtures/accessible_client.h"
#include "tests/fixtures/call_sequence.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/recording_host.h"
#include "tests/fixtures/strip_image.h"
#include "tests/fixtures/win_event_log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const int HOST_X = 100, HOST_Y = 100;
const COLORREF FRAMES[] = {RGB(10, 10, 10), RGB(20, 200, 20), RGB(200, 20, 20)};
const LONG FOCUSABLE = STATE_SYSTEM_FOCUSABLE;

class AccessibleHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Create(HOST_X, HOST_Y, 400, 300));
        const DWORD shown = SOMWS_VISIBLE | SOMWS_AUTOSIZE;
        m_button.Create(&m_host, shown, 0x10009);
        m_button.SetImage(m_strip.Get());
        m_button.SetAccName(L"开始");
        m_logo.Create(&m_host, shown);
        m_logo.SetImage(m_picture.Get());
        m_logo.SetAccName(L"标志");
        m_decoration.Create(&m_host, shown);
        m_decoration.SetImage(m_picture.Get());
        m_hidden.Create(&m_host, SOMWS_AUTOSIZE, 11);
        m_hidden.SetImage(m_strip.Get());
        m_hidden.SetAccName(L"停止");
        m_link.Create(&m_host, shown);
        m_link.SetText(L"{&#a=button:7}设置");
        m_text.Create(&m_host, shown);
        m_text.SetText(L"{&#color=0x60606a} 预防近视 {&#/color}");
        m_caption.Create(&m_host, shown, 12);
        m_caption.SetImage(m_strip.Get());
        m_caption.SetText(L"立即休息");
        m_disabled.Create(&m_host, shown | SOMWS_DISABLED, 13);
        m_disabled.SetImage(m_strip.Get());
        m_disabled.SetAccName(L"不可用");
        const struct {
            CSomWnd *wnd;
            int x, y;
        } places[] = {{&m_button, 10, 10},   {&m_logo, 80, 10},      {&m_decoration, 130, 10},
                      {&m_hidden, 10, 10},   {&m_link, 10, 60},      {&m_text, 80, 60},
                      {&m_caption, 10, 100}, {&m_disabled, 200, 100}};
        for (const auto &p : places)
            m_host.SetWndPos(p.wnd, p.x, p.y);
        PumpMessages(100);
    }
    void TearDown() override { m_host.Destroy(); }

    RECT OnScreen(const CSomWnd &wnd) const
    {
        RECT rc = wnd.Rect();
        OffsetRect(&rc, HOST_X, HOST_Y);
        return rc;
    }
    POINT ScreenPointIn(const CSomWnd &wnd) const
    {
        const RECT rc = OnScreen(wnd);
        return {rc.left + 3, rc.top + 3};
    }

    CComApartment m_com;
    CCallLog m_log;
    CStripImage m_strip{60, 30, {FRAMES[0], FRAMES[1], FRAMES[2]}};
    CStripImage m_picture{40, 20, {RGB(0, 120, 0)}, 32};
    CRecordingHost m_host{m_log};
    CSomButton3 m_button, m_hidden, m_disabled;
    CSomImageWnd m_logo, m_decoration;
    CSomTextWnd m_link, m_text;
    CSomButton4 m_caption;
};

TEST_F(AccessibleHost, ChildrenAreTheElementsInListOrderWithRoleNameStateAndPlace)
{
    CAccessibleClient client(m_host.Hwnd());
    ASSERT_TRUE(client);
    EXPECT_EQ(client.Role(CHILDID_SELF), ROLE_SYSTEM_CLIENT);
    ASSERT_EQ(client.ChildCount(), 8);
    const AccessibleChild expected[] = {
        {1, ROLE_SYSTEM_PUSHBUTTON, L"开始", FOCUSABLE, OnScreen(m_button)},
        {2, ROLE_SYSTEM_GRAPHIC, L"标志", 0, OnScreen(m_logo)},
        {3, ROLE_SYSTEM_GRAPHIC, L"", 0, OnScreen(m_decoration)},
        {4, ROLE_SYSTEM_PUSHBUTTON, L"停止", STATE_SYSTEM_INVISIBLE | FOCUSABLE,
         OnScreen(m_hidden)},
        {5, ROLE_SYSTEM_LINK, L"设置", FOCUSABLE | STATE_SYSTEM_LINKED, OnScreen(m_link)},
        // The words without the markup and without the blanks around them.
        {6, ROLE_SYSTEM_STATICTEXT, L"预防近视", 0, OnScreen(m_text)},
        {7, ROLE_SYSTEM_PUSHBUTTON, L"立即休息", FOCUSABLE, OnScreen(m_caption)},
        {8, ROLE_SYSTEM_PUSHBUTTON, L"不可用", STATE_SYSTEM_UNAVAILABLE, OnScreen(m_disabled)},
    };
    const std::vector<AccessibleChild> children = client.Children();
    ASSERT_EQ(children.size(), 8u);
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i], expected[i]);
    EXPECT_EQ(OnScreen(m_button).right - OnScreen(m_button).left, 60);
    EXPECT_EQ(client.DefaultAction(1), L"按下");
    EXPECT_EQ(client.DefaultAction(5), L"单击");
    EXPECT_EQ(client.DefaultAction(2), L"");
    EXPECT_EQ(client.DefaultAction(6), L"") << "plain text does nothing when clicked";
    // Ids beyond the list name nothing.
    VARIANT role;
    VariantInit(&role);
    EXPECT_EQ(client.Get()->get_accRole(ChildVariant(9), &role), E_INVALIDARG);
}

TEST_F(AccessibleHost, ShowingAndHidingKeepsTheIdsAndIsAnnounced)
{
    CAccessibleClient client(m_host.Hwnd());
    ASSERT_TRUE(client);
    CWinEventLog events(EVENT_OBJECT_SHOW, EVENT_OBJECT_NAMECHANGE);
    ASSERT_TRUE(events.Hooked());

    m_button.ShowWnd(FALSE);
    m_hidden.ShowWnd(TRUE);
    m_hidden.ShowWnd(TRUE);  // no change, nothing to tell
    PumpMessages(200);
    EXPECT_EQ(client.ChildCount(), 8);
    EXPECT_EQ(client.State(1), STATE_SYSTEM_INVISIBLE | FOCUSABLE);
    EXPECT_EQ(client.Name(1), L"开始");
    EXPECT_EQ(client.State(4), FOCUSABLE);
    EXPECT_EQ(events.Count(m_host.Hwnd(), EVENT_OBJECT_HIDE, 1), 1u);
    EXPECT_EQ(events.Count(m_host.Hwnd(), EVENT_OBJECT_STATECHANGE, 1), 1u);
    EXPECT_EQ(events.Count(m_host.Hwnd(), EVENT_OBJECT_SHOW, 4), 1u);
    EXPECT_EQ(events.Count(m_host.Hwnd(), EVENT_OBJECT_STATECHANGE, 4), 1u);
    EXPECT_EQ(events.Of(m_host.Hwnd()).size(), 4u);
}

TEST_F(AccessibleHost, TheNameFollowsTheWordsAndOnlyTheirChangesAreAnnounced)
{
    CAccessibleClient client(m_host.Hwnd());
    ASSERT_TRUE(client);
    CWinEventLog events(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE);
    const struct {
        const wchar_t *markup;
        const wchar_t *name;
        size_t changes;  // so far
    } steps[] = {
        {L"{&#color=0x246ce3}04 : 59{&#/color}", L"04 : 59", 1},
        {L"{&#color=0x246ce3}04 : 59{&#/color}", L"04 : 59", 1},  // the same text
        {L"{&#color=0x0000ff}04 : 59{&#/color}", L"04 : 59", 1},  // other markup, same words
        {L"{&#color=0x246ce3}04 : 58{&#/color}", L"04 : 58", 2},
    };
    for (const auto &s : steps) {
        m_text.SetText(s.markup);
        PumpMessages(100);
        EXPECT_EQ(client.Name(6), s.name);
        EXPECT_EQ(events.Count(m_host.Hwnd(), EVENT_OBJECT_NAMECHANGE, 6), s.changes);
    }
    m_caption.SetText(L"马上休息");
    m_button.SetAccName(L"重新开始");
    PumpMessages(100);
    EXPECT_EQ(client.Name(7), L"马上休息");
    EXPECT_EQ(client.Name(1), L"重新开始");
    EXPECT_EQ(events.Of(m_host.Hwnd()).size(), 4u) << "only the renamed elements";
}

TEST_F(AccessibleHost, NavigationPassesOverHiddenElementsAndPicturesWithoutAName)
{
    CAccessibleClient client(m_host.Hwnd());
    ASSERT_TRUE(client);
    const struct {
        LONG direction, start, end;  // 0: none
    } cases[] = {
        {NAVDIR_FIRSTCHILD, CHILDID_SELF, 1},
        {NAVDIR_LASTCHILD, CHILDID_SELF, 8},
        {NAVDIR_NEXT, 1, 2},
        {NAVDIR_NEXT, 2, 5},  // past the picture and the hidden
        {NAVDIR_NEXT, 5, 6},
        {NAVDIR_NEXT, 7, 8},
        {NAVDIR_NEXT, 8, 0},
        {NAVDIR_PREVIOUS, 5, 2},
        {NAVDIR_PREVIOUS, 1, 0},
        {NAVDIR_PREVIOUS, 4, 2},  // from a hidden one
    };
    for (const auto &c : cases)
        EXPECT_EQ(client.Navigate(c.direction, c.start), c.end)
            << "direction " << c.direction << " from " << c.start;
    VARIANT end;
    VariantInit(&end);
    EXPECT_EQ(client.Get()->accNavigate(NAVDIR_FIRSTCHILD, ChildVariant(1), &end), E_INVALIDARG)
        << "a simple child has no children";
    m_text.SetText(L"");
    EXPECT_EQ(client.Navigate(NAVDIR_NEXT, 5), 7) << "a text without words is passed over";
}

TEST_F(AccessibleHost, HitTestingNamesTheFirstShownElementUnderThePoint)
{
    CAccessibleClient client(m_host.Hwnd());
    ASSERT_TRUE(client);
    const struct {
        POINT screen;
        LONG child;
    } cases[] = {
        {ScreenPointIn(m_button), 1},  // the hidden element at the same place is passed over
        {ScreenPointIn(m_logo), 2},     {ScreenPointIn(m_link), 5},
        {ScreenPointIn(m_disabled), 8}, {{HOST_X + 390, HOST_Y + 290}, CHILDID_SELF},
        {{HOST_X - 5, HOST_Y}, -1},  // outside the window
    };
    for (const auto &c : cases)
        EXPECT_EQ(client.HitTest(c.screen), c.child) << c.screen.x << "," << c.screen.y;
}

TEST_F(AccessibleHost, TheDefaultActionSendsTheCommandAClickSendsOnceTheCallHasReturned)
{
    CAccessibleClient client(m_host.Hwnd());
    ASSERT_TRUE(client);
    // What a click with the real pointer sends.
    POINT pt = ScreenPointIn(m_button);
    MovePointerTo(pt.x, pt.y);
    PumpMessages(150);
    ClickLeftButton();
    MovePointerTo(0, 0);
    PumpMessages(200);
    ASSERT_EQ(m_log.Count("host.WM_COMMAND(9,0)"), 1u);
    EXPECT_EQ(m_host.m_lastCommandSender, reinterpret_cast<LPARAM>(&m_button));

    const struct {
        LONG child;
        HRESULT result;
        const char *command;  // null: none
        const CSomWnd *sender;
    } cases[] = {
        {1, S_OK, "host.WM_COMMAND(9,0)", &m_button},
        {5, S_OK, "host.WM_COMMAND(7,0)", &m_link},
        {7, S_OK, "host.WM_COMMAND(12,0)", &m_caption},
        {4, E_FAIL, nullptr, nullptr},                 // hidden: the mouse cannot click it either
        {8, E_FAIL, nullptr, nullptr},                 // disabled
        {2, DISP_E_MEMBERNOTFOUND, nullptr, nullptr},  // a picture
        {6, DISP_E_MEMBERNOTFOUND, nullptr, nullptr},  // plain text
    };
    for (const auto &c : cases) {
        m_log.Clear();
        m_host.m_lastCommandSender = 0;
        m_host.m_nCommands = 0;
        EXPECT_EQ(client.DoDefaultAction(c.child), c.result) << "child " << c.child;
        EXPECT_EQ(m_host.m_nCommands, 0) << "no command inside the client's call";
        PumpMessages(100);
        if (c.command) {
            EXPECT_EQ(m_log.Count(c.command), 1u) << "child " << c.child;
            EXPECT_EQ(m_host.m_lastCommandSender, reinterpret_cast<LPARAM>(c.sender));
        }
        EXPECT_EQ(m_host.m_nCommands, c.command ? 1 : 0) << "child " << c.child;
    }
}

TEST_F(AccessibleHost, HoverAndPressAreReportedAsHotAndPressed)
{
    CAccessibleClient client(m_host.Hwnd());
    ASSERT_TRUE(client);
    CWinEventLog events(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_STATECHANGE);
    POINT pt = ScreenPointIn(m_button);
    MovePointerTo(pt.x, pt.y);
    PumpMessages(150);
    EXPECT_EQ(client.State(1), FOCUSABLE | STATE_SYSTEM_HOTTRACKED);
    PressLeftButton();
    EXPECT_EQ(client.State(1), FOCUSABLE | STATE_SYSTEM_HOTTRACKED | STATE_SYSTEM_PRESSED);
    ReleaseLeftButton();
    pt = ScreenPointIn(m_link);
    MovePointerTo(pt.x, pt.y);
    PumpMessages(150);
    EXPECT_EQ(client.State(1), FOCUSABLE);
    EXPECT_EQ(client.State(5), FOCUSABLE | STATE_SYSTEM_LINKED | STATE_SYSTEM_HOTTRACKED);
    MovePointerTo(0, 0);
    PumpMessages(200);
    EXPECT_EQ(client.State(5), FOCUSABLE | STATE_SYSTEM_LINKED);
    // Hot, pressed, released, cold for the button; hot and cold for the link.
    EXPECT_EQ(events.Count(m_host.Hwnd(), EVENT_OBJECT_STATECHANGE, 1), 4u);
    EXPECT_EQ(events.Count(m_host.Hwnd(), EVENT_OBJECT_STATECHANGE, 5), 2u);
}

// The window an object or child id answer names; null for none.
HWND WindowOf(HRESULT hr, VARIANT &answer)
{
    HWND hWnd = nullptr;
    IAccessible *object = nullptr;
    if (hr == S_OK && answer.vt == VT_DISPATCH && answer.pdispVal &&
        SUCCEEDED(
            answer.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void **>(&object)))) {
        WindowFromAccessibleObject(object, &hWnd);
        object->Release();
    }
    VariantClear(&answer);
    return hWnd;
}

TEST_F(AccessibleHost, ChildWindowsFollowTheElementsAsTheObjectsFocusAndHitTestingHandOut)
{
    const struct {
        const wchar_t *text;
        int y;
    } fields[] = {{L"4", 200}, {L"15", 240}};
    HWND field[2] = {};
    for (int i = 0; i < 2; ++i)
        field[i] =
            CreateWindowExW(0, L"EDIT", fields[i].text, WS_CHILD | WS_VISIBLE, 300, fields[i].y, 40,
                            16, m_host.Hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(field[0] && field[1]);
    PumpMessages(100);
    CAccessibleClient client(m_host.Hwnd());
    ASSERT_TRUE(client);
    ASSERT_EQ(client.ChildCount(), 10) << "the eight elements, then the two fields";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const LONG id = 9 + i;
        VARIANT object;
        VariantInit(&object);
        IDispatch *dispatch = nullptr;
        const HRESULT hr = client.Get()->get_accChild(ChildVariant(id), &dispatch);
        object.vt = VT_DISPATCH;
        object.pdispVal = dispatch;
        EXPECT_EQ(WindowOf(hr, object), field[i]);
        // Asked through the host's object, the field's own object answers (under Wine the
        // system's object for a window answers little more than its window).
        IAccessible *own = nullptr;
        ASSERT_EQ(AccessibleObjectFromWindow(field[i], OBJID_WINDOW, IID_IAccessible,
                                             reinterpret_cast<void **>(&own)),
                  S_OK);
        VARIANT role, ownRole;
        VariantInit(&role);
        VariantInit(&ownRole);
        EXPECT_EQ(client.Get()->get_accRole(ChildVariant(id), &role),
                  own->get_accRole(ChildVariant(CHILDID_SELF), &ownRole));
        EXPECT_EQ(role.vt, ownRole.vt);
        own->Release();
    }
    // Navigation goes on from the last element to the fields.
    const struct {
        LONG direction, start;
        HWND end;
    } moves[] = {{NAVDIR_NEXT, 8, field[0]},
                 {NAVDIR_NEXT, 9, field[1]},
                 {NAVDIR_LASTCHILD, CHILDID_SELF, field[1]}};
    for (const auto &m : moves) {
        VARIANT end;
        VariantInit(&end);
        const HRESULT hr = client.Get()->accNavigate(m.direction, ChildVariant(m.start), &end);
        EXPECT_EQ(WindowOf(hr, end), m.end) << m.direction << " from " << m.start;
    }
    EXPECT_EQ(client.Navigate(NAVDIR_PREVIOUS, 9), 8);
    EXPECT_EQ(client.Navigate(NAVDIR_NEXT, 10), 0);
    // What focus and hit-testing hand out is among the children.
    SetFocus(field[1]);
    VARIANT focus;
    VariantInit(&focus);
    EXPECT_EQ(WindowOf(client.Get()->get_accFocus(&focus), focus), field[1]);
    VARIANT hit;
    VariantInit(&hit);
    EXPECT_EQ(WindowOf(client.Get()->accHitTest(HOST_X + 310, HOST_Y + 205, &hit), hit), field[0]);
}

// A child window that, while it is destroyed with its parent, asks the parent for its
// accessible object as a screen reader may at that moment.
WNDPROC g_editProc;
LRESULT g_answerWhileTornDown = -1;
LRESULT CALLBACK AskParentAtDestroy(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY)
        g_answerWhileTornDown =
            SendMessageW(GetParent(hWnd), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    return CallWindowProcW(g_editProc, hWnd, msg, wParam, lParam);
}

TEST_F(AccessibleHost, AWindowBeingTornDownHandsOutNoObjectOfItsOwn)
{
    // Kept out of the host's Tab cycle, whose subclass would put the class procedure back
    // when it lets the child go.
    HWND child =
        CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 300, 200, 40, 16,
                        m_host.Hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(child, nullptr);
    g_editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AskParentAtDestroy)));
    g_answerWhileTornDown = -1;
    m_host.Destroy();
    // The children go after the host's WM_DESTROY, when its elements have already left it.
    EXPECT_EQ(g_answerWhileTornDown, 0) << "an object was made for the dying window";
    EXPECT_EQ(m_host.HostWindow(), nullptr) << "the dying window was taken up again";
}

TEST_F(AccessibleHost, AClientHoldingTheObjectAfterTheWindowHasGoneGetsErrors)
{
    IAccessible *held = nullptr;
    {
        CAccessibleClient client(m_host.Hwnd());
        ASSERT_TRUE(client);
        held = client.Get();
        held->AddRef();
    }
    m_host.Destroy();
    LONG count = 99;
    EXPECT_EQ(held->get_accChildCount(&count), RPC_E_DISCONNECTED);
    EXPECT_EQ(count, 0);
    BSTR name = nullptr;
    EXPECT_EQ(held->get_accName(ChildVariant(1), &name), RPC_E_DISCONNECTED);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(held->accDoDefaultAction(ChildVariant(1)), RPC_E_DISCONNECTED);
    LONG x, y, cx, cy;
    EXPECT_EQ(held->accLocation(&x, &y, &cx, &cy, ChildVariant(1)), RPC_E_DISCONNECTED);
    EXPECT_EQ(held->Release(), 0u) << "the host gave its reference back";
}

}  // namespace
