// The eye-care program for a user without a mouse: the real OrvaneViridel.exe read through
// its accessible object as a screen reader reads it (across processes), its element table in
// both switch states, the colour switch worked by the screen reader's default action, and
// the whole window and its settings window worked with real key presses.
#include "settings/settings_store.h"
#include "som/bitmap.h"
#include "som/text_wnd.h"
#include "som/wnd_manager.h"
#include "tests/fixtures/accessible_client.h"
#include "tests/fixtures/main_window_reference.h"
#include "tests/fixtures/real_keyboard.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/viridel_program.h"
#include "tests/fixtures/win_event_log.h"
#include "viridel/image_table.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

const wchar_t kDaemon[] = L"OrvaneVigil.exe";
const LONG FOCUSABLE = STATE_SYSTEM_FOCUSABLE;
const LONG INVISIBLE = STATE_SYSTEM_INVISIBLE;

// The main window's element table as a screen reader meets it, in list order.
struct ElementRow {
    LONG role;
    const wchar_t *name;
    UINT image;             // buttons and pictures; their size is one frame of it
    const wchar_t *markup;  // texts; null for the summary
    int x, y;
    Shown shown;
};

const ElementRow kElements[] = {
    {ROLE_SYSTEM_PUSHBUTTON, L"最小化", 133, nullptr, 502, 0, ALWAYS},
    {ROLE_SYSTEM_PUSHBUTTON, L"关闭", 132, nullptr, 540, 0, ALWAYS},
    {ROLE_SYSTEM_PUSHBUTTON, L"视力保护色：已关闭", 144, nullptr, 136, 45, COLOUR_OFF},
    {ROLE_SYSTEM_PUSHBUTTON, L"视力保护色：已开启", 145, nullptr, 136, 45, COLOUR_ON},
    {ROLE_SYSTEM_PUSHBUTTON, L"休息提醒：已关闭", 144, nullptr, 400, 45, REMINDER_OFF},
    {ROLE_SYSTEM_PUSHBUTTON, L"休息提醒：已开启", 145, nullptr, 400, 45, REMINDER_ON},
    {ROLE_SYSTEM_PUSHBUTTON, L"更多护眼知识", 149, nullptr, 331, 304, ALWAYS},
    {ROLE_SYSTEM_GRAPHIC, L"休息提醒", 138, nullptr, 315, 48, REMINDER_ON},
    {ROLE_SYSTEM_GRAPHIC, L"休息提醒", 139, nullptr, 315, 48, REMINDER_OFF},
    {ROLE_SYSTEM_GRAPHIC, L"视力保护色", 140, nullptr, 30, 48, COLOUR_ON},
    {ROLE_SYSTEM_GRAPHIC, L"视力保护色", 141, nullptr, 30, 48, COLOUR_OFF},
    {ROLE_SYSTEM_GRAPHIC, L"", 136, nullptr, 351, 126, REMINDER_ON},
    {ROLE_SYSTEM_GRAPHIC, L"", 137, nullptr, 351, 126, REMINDER_OFF},
    {ROLE_SYSTEM_GRAPHIC, L"", 134, nullptr, 45, 153, COLOUR_ON},
    {ROLE_SYSTEM_GRAPHIC, L"", 135, nullptr, 45, 153, COLOUR_OFF},
    {ROLE_SYSTEM_GRAPHIC, L"OrvaneViridel", 142, nullptr, 9, 6, ALWAYS},
    {ROLE_SYSTEM_GRAPHIC, L"", 148, nullptr, 469, 289, REMINDER_ON},
    {ROLE_SYSTEM_LINK, L"设置", 0, L"{&#a=button:1011}设置", 493, 75, REMINDER_OFF},
    {ROLE_SYSTEM_STATICTEXT, L"窗口背景设为豆沙绿色，可缓解视疲劳", 0,
     L"{&#color=0x60606a}窗口背景设为豆沙绿色，可缓解视疲劳{&#/color}", 30, 75, ALWAYS},
    {ROLE_SYSTEM_STATICTEXT, nullptr, 0, nullptr, 315, 75, ALWAYS},
};
const LONG kColourOff = 3, kColourOn = 4, kReminderOff = 5, kReminderOn = 6, kSettings = 18;
const LONG kSummary = 20;

std::wstring SummaryMarkup(int hours, int minutes)
{
    wchar_t summary[256];
    std::swprintf(summary, 256,
                  L"{&#color=0x60606a}{&#color=0x0000ff}%d {&#/color}小时休息一次，休息"
                  L"{&#color=0x0000ff} %d {&#/color}分钟{&#/color}",
                  hours, minutes);
    return summary;
}

std::wstring SummaryName(int hours, int minutes)
{
    return std::to_wstring(hours) + L" 小时休息一次，休息 " + std::to_wstring(minutes) + L" 分钟";
}

// The size the text takes, laid out by the toolkit in this process with the same fonts.
SIZE TextSize(const std::wstring &markup)
{
    CSomWndManager layout;
    CSomTextWnd text;
    text.Create(&layout, SOMWS_AUTOSIZE);
    text.SetText(markup.c_str());
    return {text.Width(), text.Height()};
}

// What the table says a screen reader must read for the state.
std::vector<AccessibleChild> ExpectedChildren(HWND window, const MainViewState &state)
{
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    std::vector<AccessibleChild> children;
    LONG id = 0;
    for (const ElementRow &row : kElements) {
        ++id;
        SIZE size = {};
        std::wstring name = row.name ? row.name : SummaryName(state.hours, state.minutes);
        if (row.image) {
            CSomBitmap &image = ViridelImage(row.image);
            image.EnsureLoaded();
            size = {image.FrameWidth(), image.Height()};
        } else {
            size = TextSize(row.markup ? row.markup : SummaryMarkup(state.hours, state.minutes));
        }
        LONG stateBits = IsShown(row.shown, state) ? 0 : INVISIBLE;
        if (row.role == ROLE_SYSTEM_PUSHBUTTON)
            stateBits |= FOCUSABLE;
        if (row.role == ROLE_SYSTEM_LINK)
            stateBits |= FOCUSABLE | STATE_SYSTEM_LINKED;
        const RECT at = {origin.x + row.x, origin.y + row.y, origin.x + row.x + size.cx,
                         origin.y + row.y + size.cy};
        children.push_back({id, row.role, name, stateBits, at});
    }
    return children;
}

::testing::AssertionResult ReadsAs(const CAccessibleClient &client,
                                   const std::vector<AccessibleChild> &expected)
{
    const std::vector<AccessibleChild> actual = client.Children();
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << actual.size() << " children instead of " << expected.size();
    bool same = true;
    ::testing::Message differences;
    for (size_t i = 0; i < actual.size(); ++i) {
        if (!(actual[i] == expected[i])) {
            same = false;
            differences << "\n  read     " << ::testing::PrintToString(actual[i]) << "\n  expected "
                        << ::testing::PrintToString(expected[i]);
        }
    }
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differences;
}

// The window a screen reader's object stands for; the object is released.
HWND WindowOfObject(IDispatch *object)
{
    HWND hWnd = nullptr;
    IAccessible *accessible = nullptr;
    if (object && SUCCEEDED(object->QueryInterface(IID_IAccessible,
                                                   reinterpret_cast<void **>(&accessible)))) {
        WindowFromAccessibleObject(accessible, &hWnd);
        accessible->Release();
    }
    if (object)
        object->Release();
    return hWnd;
}

class ViridelAccessibility : public MainWindowTest {
protected:
    // Starts the program and waits until it has the keyboard, as it has when a user
    // opens it.
    HWND StartFocused(CLaunchedProgram &program)
    {
        HWND window = StartProgram(program);
        if (window)
            WaitUntil([&] { return GetForegroundWindow() == window; });
        return window;
    }

    CComApartment m_com;
};

TEST_F(ViridelAccessibility, TheMainWindowReadsAsItsElementTableInBothSwitchStates)
{
    CLaunchedProgram program;
    HWND window = StartProgram(program);
    ASSERT_NE(window, nullptr);
    CAccessibleClient client(window);
    ASSERT_TRUE(client);
    EXPECT_EQ(client.ChildCount(), 20);
    EXPECT_EQ(client.Name(CHILDID_SELF), L"OrvaneViridel");
    EXPECT_TRUE(ReadsAs(client, ExpectedChildren(window, {false, false, 2, 5})));

    // Both switches on, as the settings file has them after a switch in either program.
    ASSERT_EQ(WriteSetting(L"run", L"true"), 0);
    ASSERT_EQ(WriteSetting(L"viridelmode", L"true"), 0);
    ASSERT_EQ(WriteSetting(L"interval", L"3"), 0);
    PostMessageW(window, WM_USER + 500, 0, 0);
    EXPECT_TRUE(Eventually([&] {
        return ReadsAs(client, ExpectedChildren(window, {true, true, 3, 5}));
    }));
    // Hidden halves stay where they were, as children that say they are invisible.
    EXPECT_EQ(client.State(kColourOff), INVISIBLE | FOCUSABLE);
    EXPECT_EQ(client.State(kSettings), INVISIBLE | FOCUSABLE | STATE_SYSTEM_LINKED);
}

TEST_F(ViridelAccessibility, TheColourSwitchsDefaultActionSwitchesTheModeAsAClickDoes)
{
    const COLORREF before = USER_WINDOW_COLOUR;
    SetWindowColour(before);
    CLaunchedProgram program;
    HWND window = StartProgram(program);
    ASSERT_NE(window, nullptr);
    CAccessibleClient client(window);
    ASSERT_TRUE(client);
    CWinEventLog events(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_STATECHANGE);
    EXPECT_EQ(client.DefaultAction(kColourOff), L"按下");

    ASSERT_EQ(client.DoDefaultAction(kColourOff), S_OK);
    ASSERT_TRUE(ColourModeSwitchedOn(before));
    EXPECT_TRUE(Eventually([&] { return Shows(window, {true, false, 2, 5}); }));
    EXPECT_TRUE(Becomes([&] { return client.State(kColourOff); }, INVISIBLE | FOCUSABLE));
    EXPECT_TRUE(Becomes([&] { return client.State(kColourOn); }, FOCUSABLE));
    // A screen reader hears the pair change.
    EXPECT_TRUE(
        WaitUntil([&] { return events.Count(window, EVENT_OBJECT_STATECHANGE, kColourOff) >= 1; }));
    EXPECT_TRUE(
        WaitUntil([&] { return events.Count(window, EVENT_OBJECT_STATECHANGE, kColourOn) >= 1; }));

    // The hidden half does nothing: the mouse could not click it either.
    EXPECT_EQ(client.DoDefaultAction(kColourOff), E_FAIL);
    ASSERT_EQ(client.DoDefaultAction(kColourOn), S_OK);
    ASSERT_TRUE(ColourModeSwitchedOff(before));
    EXPECT_TRUE(Eventually([&] { return Shows(window, {false, false, 2, 5}); }));
}

TEST_F(ViridelAccessibility, TabVisitsTheButtonsAndLinksInOrderAndSpaceSwitchesTheReminder)
{
    CLaunchedProgram program;
    HWND window = StartFocused(program);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(GetForegroundWindow(), window);
    CAccessibleClient client(window);
    ASSERT_TRUE(client);
    CWinEventLog events(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS);

    const std::vector<LONG> order = {1, 2, kColourOff, kReminderOff, 7, kSettings, 1};
    std::vector<LONG> visited;
    for (size_t i = 0; i < order.size(); ++i) {
        PressKey(VK_TAB);
        WaitUntil([&] { return client.Focus() == order[i]; });
        visited.push_back(client.Focus());
    }
    EXPECT_EQ(visited, order);
    std::vector<LONG> announced;
    WaitUntil([&] { return events.Of(window, EVENT_OBJECT_FOCUS).size() >= order.size(); });
    for (const WinEvent &e : events.Of(window, EVENT_OBJECT_FOCUS))
        announced.push_back(e.child);
    EXPECT_EQ(announced, order) << "one focus event per Tab";
    EXPECT_EQ(client.State(1), FOCUSABLE | STATE_SYSTEM_FOCUSED);

    // On to the reminder switch; Space turns the reminder on, as a click does.
    for (int i = 0; i < 3; ++i)
        PressKey(VK_TAB);
    ASSERT_TRUE(Becomes([&] { return client.Focus(); }, kReminderOff));
    EXPECT_TRUE(ProcessesNamed(kDaemon).empty());
    PressKey(VK_SPACE);
    EXPECT_TRUE(Becomes([] { return Setting(L"run"); }, L"true"));
    EXPECT_TRUE(WaitUntil([] { return !ProcessesNamed(kDaemon).empty(); }))
        << "the daemon was started";
    EXPECT_TRUE(WaitUntil([] { return AutorunValue() != L"(none)"; }))
        << "registered for the log-on";
    // The focus stays on the switch: it is now its other half, which says the new state.
    EXPECT_TRUE(Becomes([&] { return client.Focus(); }, kReminderOn));
    EXPECT_EQ(client.Name(kReminderOn), L"休息提醒：已开启");

    // Enter works the focused switch as well, and turns the reminder off again.
    PressKey(VK_RETURN);
    EXPECT_TRUE(Becomes([] { return Setting(L"run"); }, L"false"));
    EXPECT_TRUE(Becomes(AutorunValue, L"(none)"));
    EXPECT_TRUE(Becomes([&] { return client.Focus(); }, kReminderOff));
}

TEST_F(ViridelAccessibility, TheSettingsWindowOpensTakesDigitsAndSavesWithTheKeyboard)
{
    CLaunchedProgram program;
    HWND window = StartFocused(program);
    ASSERT_NE(window, nullptr);
    const DWORD id = GetProcessId(program.Process());
    CAccessibleClient client(window);
    ASSERT_TRUE(client);

    // Shift+Tab from nowhere reaches the last stop: the settings link.
    INPUT shiftTab[4] = {};
    for (INPUT &k : shiftTab)
        k.type = INPUT_KEYBOARD;
    shiftTab[0].ki.wVk = shiftTab[3].ki.wVk = VK_SHIFT;
    shiftTab[1].ki.wVk = shiftTab[2].ki.wVk = VK_TAB;
    shiftTab[2].ki.dwFlags = shiftTab[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, shiftTab, sizeof(INPUT));
    ASSERT_TRUE(Becomes([&] { return client.Focus(); }, kSettings));
    PressKey(VK_SPACE);
    HWND settings = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] { return (settings = FindProcessWindow(id, SETTINGS_WINDOW_CLASS)) != nullptr; }));
    // The window is found as soon as it shows; the keys below need its interval field to
    // have the keyboard.
    ASSERT_TRUE(WaitUntil([&] {
        GUITHREADINFO info = {sizeof info};
        return GetGUIThreadInfo(GetWindowThreadProcessId(settings, nullptr), &info) &&
               info.hwndFocus && IsChild(settings, info.hwndFocus);
    })) << "no field of the settings window has the keyboard";
    CAccessibleClient dialog(settings);
    ASSERT_TRUE(dialog);
    // The eight elements, then the two number fields, which a screen reader reaches as the
    // very objects the focus names.
    EXPECT_TRUE(Becomes([&] { return dialog.ChildCount(); }, 10));
    EXPECT_EQ(dialog.Name(7), L"确定");
    EXPECT_EQ(dialog.Role(7), ROLE_SYSTEM_LINK);
    HWND fields[2] = {};
    for (LONG id : {9, 10}) {
        IDispatch *object = nullptr;
        ASSERT_EQ(dialog.Get()->get_accChild(ChildVariant(id), &object), S_OK) << id;
        fields[id - 9] = WindowOfObject(object);
        EXPECT_EQ(GetParent(fields[id - 9]), settings) << id;
    }
    EXPECT_NE(fields[0], fields[1]);
    VARIANT focus;
    VariantInit(&focus);
    ASSERT_EQ(dialog.Get()->get_accFocus(&focus), S_OK);
    ASSERT_EQ(focus.vt, VT_DISPATCH);
    EXPECT_EQ(WindowOfObject(focus.pdispVal), fields[0]) << "the interval field has the focus";

    // The interval field has the focus and its text selected; digits go into the fields,
    // Tab goes from field to field and on to the links.
    TypeText(L"4");
    PressKey(VK_TAB);
    TypeText(L"15");
    PressKey(VK_TAB);
    EXPECT_TRUE(Becomes([&] { return dialog.Focus(); }, 7));
    PressKey(VK_SPACE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(settings); })) << "the window closed";
    EXPECT_TRUE(program.IsRunning());
    EXPECT_TRUE(Becomes([] { return Setting(L"interval"); }, L"4"));
    EXPECT_TRUE(Becomes([] { return Setting(L"resttime"); }, L"15"));
    EXPECT_TRUE(Becomes([&] { return client.Name(kSummary); }, SummaryName(4, 15)));
}

}  // namespace
