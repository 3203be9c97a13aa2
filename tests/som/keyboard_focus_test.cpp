// A Som host used with the real keyboard: Tab and Shift+Tab move a focus over the shown
// buttons and links in list order, wrapping, each move announced with one focus event;
// Space and Enter click the focused element; the focus rectangle shows only once the
// keyboard has been used; the focus passes from a hidden half of an on/off pair to the other
// half; child controls take part in the cycle and keep their own keys; and in a dialog the
// dialog manager keeps Enter and Escape.
#include "framework/indirect_dialog_impl.h"
#include "framework/message_map.h"
#include "framework/window_impl.h"
#include "som/bitmap.h"
#include "som/button.h"
#include "som/image_wnd.h"
#include "som/text_wnd.h"
#include "som/wnd_manager.h"
#include "tests/fixtures/accessible_client.h"
#include "tests/fixtures/real_keyboard.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/strip_image.h"
#include "tests/fixtures/win_event_log.h"
#include "tests/vigil/dialog_test_script.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const int HOST_X = 120, HOST_Y = 120;
const COLORREF FRAME = RGB(10, 10, 10);

// A shown, focused framework window whose commands are recorded and may run an action.
class CKeyboardHost
    : public CWindowImpl<CKeyboardHost, CWindow, CWinTraits<WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST>>,
      public CSomWndManager {
public:
    DECLARE_WND_CLASS(L"SomKeyboardTestHost")

    BEGIN_MSG_MAP(CKeyboardHost)
        CHAIN_MSG_MAP(CSomWndManager)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    bool Open()
    {
        RECT rc = {HOST_X, HOST_Y, HOST_X + 400, HOST_Y + 240};
        if (!Create(nullptr, &rc))
            return false;
        SetForegroundWindow(m_hWnd);
        SetFocus();
        PumpMessages(200);
        return GetFocus() == m_hWnd;
    }

    std::vector<WORD> commands;
    std::function<void(WORD)> onCommand;

private:
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL &)
    {
        commands.push_back(LOWORD(wParam));
        if (onCommand)
            onCommand(LOWORD(wParam));
        return 0;
    }
};

class KeyboardFocus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Open());
        const DWORD shown = SOMWS_VISIBLE | SOMWS_AUTOSIZE;
        m_first.Create(&m_host, shown, 1);
        m_picture.Create(&m_host, shown);
        m_picture.SetImage(m_strip.Get());
        m_hidden.Create(&m_host, SOMWS_AUTOSIZE, 2);
        m_link.Create(&m_host, shown);
        m_link.SetText(L"{&#a=button:5}设置");
        m_text.Create(&m_host, shown);
        m_text.SetText(L"说明");
        m_last.Create(&m_host, shown, 3);
        m_disabled.Create(&m_host, shown | SOMWS_DISABLED, 4);
        const struct {
            CSomButton3 *button;
            int x, y;
        } buttons[] = {
            {&m_first, 10, 10}, {&m_hidden, 10, 10}, {&m_last, 200, 10}, {&m_disabled, 300, 10}};
        for (const auto &b : buttons) {
            b.button->SetImage(m_strip.Get());
            m_host.SetWndPos(b.button, b.x, b.y);
        }
        m_host.SetWndPos(&m_picture, 80, 10);
        m_host.SetWndPos(&m_link, 10, 60);
        m_host.SetWndPos(&m_text, 80, 60);
        PumpMessages(100);
    }
    void TearDown() override
    {
        if (m_host.IsWindow())
            m_host.DestroyWindow();
    }

    // The child id the host's object says has the focus after each key.
    std::vector<LONG> FocusAfterEach(const std::vector<std::pair<WORD, bool>> &keys)
    {
        CAccessibleClient client(m_host.m_hWnd);
        std::vector<LONG> focus;
        for (const auto &key : keys) {
            if (key.second)
                PressKeyWithShift(key.first);
            else
                PressKey(key.first);
            focus.push_back(client.Focus());
        }
        return focus;
    }
    static void PressKeyWithShift(WORD vk)
    {
        INPUT keys[4] = {};
        for (INPUT &k : keys)
            k.type = INPUT_KEYBOARD;
        keys[0].ki.wVk = keys[3].ki.wVk = VK_SHIFT;
        keys[1].ki.wVk = keys[2].ki.wVk = vk;
        keys[2].ki.dwFlags = keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(4, keys, sizeof(INPUT));
        PumpMessages(60);
    }
    // Whether the focus rectangle's dots lie on the element's top edge: the edge is otherwise
    // the strip's plain frame colour.
    bool ShowsFocusRectangle(const CSomWnd &wnd)
    {
        PumpMessages(50);
        HDC screen = GetDC(nullptr);
        bool dotted = false;
        for (int x = 0; x < 6; ++x) {
            const COLORREF pixel =
                GetPixel(screen, HOST_X + wnd.Rect().left + x, HOST_Y + wnd.Rect().top);
            dotted = dotted || pixel != FRAME;
        }
        ReleaseDC(nullptr, screen);
        return dotted;
    }

    CComApartment m_com;
    CStripImage m_strip{50, 24, {FRAME, FRAME, FRAME}};
    CKeyboardHost m_host;
    // List order: 1 first, 2 picture, 3 hidden, 4 link, 5 text, 6 last, 7 disabled.
    CSomButton3 m_first, m_hidden, m_last, m_disabled;
    CSomImageWnd m_picture;
    CSomTextWnd m_link, m_text;
};

TEST_F(KeyboardFocus, TabAndShiftTabCycleTheShownButtonsAndLinksInListOrderOneEventEach)
{
    CWinEventLog events(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS);
    const std::vector<LONG> focus = FocusAfterEach({{VK_TAB, false},
                                                    {VK_TAB, false},
                                                    {VK_TAB, false},
                                                    {VK_TAB, false},
                                                    {VK_TAB, true},
                                                    {VK_TAB, true},
                                                    {VK_TAB, true}});
    EXPECT_EQ(focus, (std::vector<LONG>{1, 4, 6, 1, 6, 4, 1}));
    std::vector<LONG> announced;
    for (const WinEvent &e : events.Of(m_host.m_hWnd, EVENT_OBJECT_FOCUS))
        announced.push_back(e.child);
    EXPECT_EQ(announced, focus);

    CAccessibleClient client(m_host.m_hWnd);
    EXPECT_EQ(client.State(1), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED);
    EXPECT_EQ(client.State(4), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_LINKED);
}

TEST_F(KeyboardFocus, SpaceAndEnterClickTheFocusedElementAndNothingWithoutAFocus)
{
    PressKey(VK_SPACE);
    PressKey(VK_RETURN);
    EXPECT_TRUE(m_host.commands.empty()) << "nothing has the focus before the first Tab";
    PressKey(VK_TAB);
    PressKey(VK_SPACE);
    PressKey(VK_TAB);
    PressKey(VK_RETURN);
    PressKey(VK_SPACE);
    EXPECT_EQ(m_host.commands, (std::vector<WORD>{1, 5, 5}));
}

// The system's "hide focus until the keyboard is used" rule, for the test's duration (Wine
// starts with keyboard cues always shown).
class CKeyboardCuesSetting {
public:
    explicit CKeyboardCuesSetting(BOOL always)
    {
        SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &m_saved, 0);
        Set(always);
    }
    ~CKeyboardCuesSetting() { Set(m_saved); }

private:
    static void Set(BOOL always)
    {
        SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<void *>(INT_PTR(always)), 0);
    }
    BOOL m_saved = FALSE;
};

TEST_F(KeyboardFocus, TheFocusRectangleShowsOnlyOnceTheKeyboardWasUsed)
{
    CKeyboardCuesSetting hideUntilKeyboard(FALSE);
    CAccessibleClient client(m_host.m_hWnd);
    // A screen reader moves the focus: no keyboard yet.
    ASSERT_EQ(client.Select(SELFLAG_TAKEFOCUS, 1), S_OK);
    EXPECT_EQ(client.Focus(), 1);
    EXPECT_FALSE(ShowsFocusRectangle(m_first));

    PressKey(VK_TAB);
    PressKeyWithShift(VK_TAB);
    ASSERT_EQ(client.Focus(), 1);
    EXPECT_TRUE(ShowsFocusRectangle(m_first));
    EXPECT_FALSE(m_host.SendMessage(WM_QUERYUISTATE) & UISF_HIDEFOCUS) << "the window agrees";

    // The system's rule hides the cues again, for instance after a click.
    m_host.SendMessage(WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS));
    EXPECT_FALSE(ShowsFocusRectangle(m_first));
    m_host.SendMessage(WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS));
    EXPECT_TRUE(ShowsFocusRectangle(m_first));
    // Only while the window has the keyboard focus.
    ::SetFocus(nullptr);
    EXPECT_FALSE(ShowsFocusRectangle(m_first));
    EXPECT_EQ(client.State(1), STATE_SYSTEM_FOCUSABLE);
}

TEST_F(KeyboardFocus, AScreenReaderIsToldTheFocusMovedOnlyWhenItDid)
{
    CAccessibleClient client(m_host.m_hWnd);
    // A disabled window cannot take the keyboard focus.
    ::SetFocus(nullptr);
    ::EnableWindow(m_host.m_hWnd, FALSE);
    EXPECT_TRUE(FAILED(client.Select(SELFLAG_TAKEFOCUS, 1)));
    EXPECT_EQ(client.State(1) & STATE_SYSTEM_FOCUSED, 0);
    ::EnableWindow(m_host.m_hWnd, TRUE);
    m_host.SetFocus();
    EXPECT_EQ(client.Focus(), CHILDID_SELF) << "the refused request left a focus behind";

    EXPECT_EQ(client.Select(SELFLAG_TAKEFOCUS, 1), S_OK);
    EXPECT_EQ(client.Focus(), 1);
    // A picture and a hidden button take no focus; the focus stays where it was.
    EXPECT_TRUE(FAILED(client.Select(SELFLAG_TAKEFOCUS, 2)));
    EXPECT_TRUE(FAILED(client.Select(SELFLAG_TAKEFOCUS, 3)));
    EXPECT_EQ(client.Focus(), 1);
}

TEST_F(KeyboardFocus, WithKeyboardCuesAlwaysOnTheRectangleShowsAtOnce)
{
    CKeyboardCuesSetting always(TRUE);
    CAccessibleClient client(m_host.m_hWnd);
    ASSERT_EQ(client.Select(SELFLAG_TAKEFOCUS, 6), S_OK);
    EXPECT_TRUE(ShowsFocusRectangle(m_last));
    EXPECT_FALSE(ShowsFocusRectangle(m_first));
}

TEST_F(KeyboardFocus, TheFocusPassesFromAHiddenHalfOfAPairToTheOtherHalf)
{
    // As the main window's switches do: the shown half is hidden first, then the other shown.
    m_host.onCommand = [this](WORD id) {
        if (id == 1) {
            m_first.ShowWnd(FALSE);
            m_hidden.ShowWnd(TRUE);
        } else if (id == 2) {
            m_hidden.ShowWnd(FALSE);
            m_first.ShowWnd(TRUE);
        }
    };
    CAccessibleClient client(m_host.m_hWnd);
    CWinEventLog events(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS);
    PressKey(VK_TAB);
    PressKey(VK_SPACE);
    EXPECT_EQ(client.Focus(), 3);
    EXPECT_TRUE(ShowsFocusRectangle(m_hidden));
    PressKey(VK_SPACE);
    EXPECT_EQ(client.Focus(), 1);
    EXPECT_EQ(m_host.commands, (std::vector<WORD>{1, 2}));
    EXPECT_EQ(events.Count(m_host.m_hWnd, EVENT_OBJECT_FOCUS, 3), 1u);
    EXPECT_EQ(events.Count(m_host.m_hWnd, EVENT_OBJECT_FOCUS, 1), 2u);

    // With no other half, the focus goes on to the next element.
    m_host.onCommand = [this](WORD) { m_link.ShowWnd(FALSE); };
    PressKey(VK_TAB);
    ASSERT_EQ(client.Focus(), 4);
    PressKey(VK_SPACE);
    EXPECT_EQ(client.Focus(), 6);
}

TEST_F(KeyboardFocus, ChildControlsComeFirstInTheCycleAndKeepTheirOwnKeys)
{
    HWND hours = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_NUMBER, 10, 150, 40,
                                 20, m_host.m_hWnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND minutes = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_NUMBER, 60, 150, 40,
                                   20, m_host.m_hWnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(hours && minutes);
    ::SetFocus(hours);
    PumpMessages(50);
    TypeText(L"4");
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), minutes);
    TypeText(L"15");
    PressKey(VK_TAB);
    CAccessibleClient client(m_host.m_hWnd);
    EXPECT_EQ(GetFocus(), m_host.m_hWnd);
    EXPECT_EQ(client.Focus(), 1);
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), hours) << "the cycle wraps to the first field";
    PressKeyWithShift(VK_TAB);
    EXPECT_EQ(GetFocus(), m_host.m_hWnd);
    EXPECT_EQ(client.Focus(), 6);

    wchar_t text[8] = {};
    GetWindowTextW(hours, text, 8);
    EXPECT_STREQ(text, L"4");
    GetWindowTextW(minutes, text, 8);
    EXPECT_STREQ(text, L"15") << "no tab character in the field";
}

// A dialog host, as the daemon's windows are.
class CDialogHost : public CIndirectDialogImpl<CDialogHost>, public CSomWndManager {
public:
    BEGIN_MSG_MAP(CDialogHost)
        CHAIN_MSG_MAP(CSomWndManager)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    void DoInitTemplate()
    {
        m_Template.Create(nullptr, 0, 0, 200, 100, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST,
                          L"MS Shell Dlg", 8);
    }

    CStripImage strip{50, 24, {FRAME, FRAME, FRAME}};
    CSomButton3 button;
    std::vector<WORD> commands;

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL &)
    {
        button.Create(this, SOMWS_VISIBLE | SOMWS_AUTOSIZE, 10024);
        button.SetImage(strip.Get());
        SetWndPos(&button, 20, 20);
        return 0;
    }
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL &)
    {
        commands.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == IDCANCEL)
            EndDialog(IDCANCEL);
        return 0;
    }
};

TEST(DialogKeyboardFocus, TabAndSpaceReachTheHostEnterAndEscapeStayTheDialogManagers)
{
    CDialogHost dialog;
    CDialogScript script;
    script.Then(300, [&] { SetForegroundWindow(dialog.m_hWnd); })
        .Key(200, VK_RETURN)
        .Key(200, VK_TAB)
        .Key(200, VK_SPACE)
        .Key(200, VK_RETURN)
        .Key(200, VK_ESCAPE)
        .Then(2000, [&] { dialog.EndDialog(99); });
    script.Start();
    const INT_PTR result = dialog.DoModal(nullptr);
    script.Stop();
    EXPECT_EQ(result, IDCANCEL);
    // Enter is IDOK whether or not an element has the focus; Space clicks the focused one.
    EXPECT_EQ(dialog.commands, (std::vector<WORD>{IDOK, 10024, IDOK, IDCANCEL}));
}

}  // namespace
