// The eye-care program's window as a user meets it: the real OrvaneViridel.exe, clicked with
// the real pointer, its client area compared pixel by pixel with its element table drawn
// over the background for the state the settings file holds. Also its start-up: the
// uninstall command line and the second start.
#include "settings/settings_store.h"
#include "tests/fixtures/browser_recorder.h"
#include "tests/fixtures/main_window_reference.h"
#include "tests/fixtures/real_keyboard.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/viridel_program.h"
#include "tests/fixtures/window_creation_watch.h"
#include "tests/fixtures/x_input.h"
#include "viridel/build_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const COLORREF kGreen = RGB(204, 232, 207);
const COLORREF kWhite = RGB(255, 255, 255);

// Where a user clicks: the middle of each element.
const POINT kColourSwitch = {136 + 39, 45 + 11};
const POINT kReminderSwitch = {400 + 39, 45 + 11};
const POINT kMinimise = {502 + 19, 9};
const POINT kMore = {331 + 54, 304 + 31};

std::wstring Setting(const wchar_t *key)
{
    std::wstring value;
    ReadSetting(key, value);
    return value;
}

RECT WindowRect(HWND window)
{
    RECT rc = {};
    GetWindowRect(window, &rc);
    return rc;
}

// The pointer moved through the X server to a point of the window's client area.
bool MoveXPointerTo(HWND window, POINT client)
{
    ClientToScreen(window, &client);
    return RunXdotool(L"mousemove " + std::to_wstring(client.x) + L" " + std::to_wstring(client.y));
}

std::vector<HWND> SettingsWindows(DWORD processId)
{
    return ProcessWindows(processId, SETTINGS_WINDOW_CLASS);
}

using ViridelWindow = MainWindowTest;

TEST_F(ViridelWindow, FirstStartShowsBothSwitchesOffCentredInItsShape)
{
    CLaunchedProgram program;
    HWND window = StartProgram(program);
    ASSERT_NE(window, nullptr);

    EXPECT_TRUE(Shows(window, {false, false, 2, 5}));
    // A first look writes nothing but what the colour mode keeps.
    EXPECT_EQ(Setting(L"run"), L"");
    EXPECT_EQ(Setting(L"viridelmode"), L"");

    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_STREQ(title, L"OrvaneViridel");
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & ~WS_VISIBLE, 0x860A0000);
    // The system keeps the edge style only on windows with a border.
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(GetClassLongW(window, GCL_STYLE), CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);

    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const RECT rc = WindowRect(window);
    EXPECT_EQ(rc.right - rc.left, MAIN_CX);
    EXPECT_EQ(rc.bottom - rc.top, MAIN_CY);
    EXPECT_EQ(rc.left, work.left + (work.right - work.left) / 2 - MAIN_CX / 2);
    EXPECT_EQ(rc.top, work.top + (work.bottom - work.top) / 2 - MAIN_CY / 2);

    // Rounded corners, and the single pixel just inside each corner cut away.
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(window, shape), ERROR);
    const struct {
        int x, y;
        bool inside;
    } points[] = {
        {0, 0, false},
        {1, 1, false},
        {MAIN_CX - 2, 1, false},
        {1, MAIN_CY - 2, false},
        {MAIN_CX - 2, MAIN_CY - 2, false},
        {MAIN_CX - 1, MAIN_CY - 1, false},
        {MAIN_CX / 2, 0, true},
        {0, MAIN_CY / 2, true},
        {MAIN_CX - 1, MAIN_CY / 2, true},
        {MAIN_CX / 2, MAIN_CY - 1, true},
        {4, 4, true},
    };
    for (const auto &p : points)
        EXPECT_EQ(PtInRegion(shape, p.x, p.y) != 0, p.inside) << p.x << "," << p.y;
    DeleteObject(shape);

    CloseProgram(program, window);
    DWORD code = 99;
    EXPECT_TRUE(program.WaitForExit(0, &code));
    EXPECT_EQ(code, 1u) << "a run ends with 1";
}

TEST_F(ViridelWindow, TheColourSwitchFlipsItsPairTheFileAndTheWindowColour)
{
    const INT index = COLOR_WINDOW;
    const COLORREF before = RGB(250, 240, 230);
    SetSysColors(1, &index, &before);
    CLaunchedProgram program;
    HWND window = StartProgram(program);
    ASSERT_NE(window, nullptr);

    ClickClient(window, kColourSwitch.x, kColourSwitch.y);
    EXPECT_TRUE(Becomes([] { return Setting(L"viridelmode"); }, L"true"));
    EXPECT_TRUE(Becomes([] { return Setting(L"orirgb"); }, std::to_wstring(before)));
    EXPECT_TRUE(Becomes(WindowColourOfANewProgram, kGreen));
    EXPECT_TRUE(Becomes(RegistryWindowColour, L"204 232 207"));
    EXPECT_TRUE(Eventually([&] { return Shows(window, {true, false, 2, 5}); }));

    ClickClient(window, kColourSwitch.x, kColourSwitch.y);
    EXPECT_TRUE(Becomes([] { return Setting(L"viridelmode"); }, L"false"));
    EXPECT_TRUE(Becomes(WindowColourOfANewProgram, before));
    EXPECT_TRUE(Becomes(RegistryWindowColour, L"250 240 230"));
    EXPECT_TRUE(Eventually([&] { return Shows(window, {false, false, 2, 5}); }));
}

// A user who clicks a switch again without moving the mouse: the X server's button events
// with the pointer already in place and no motion between them. Each click swaps the pair,
// so every press after the first lands on a button that no move ever reached, and the
// button shown under the still pointer must show its hover frame.
TEST_F(ViridelWindow, SwitchesTakeEveryClickOfAStillPointer)
{
    const INT index = COLOR_WINDOW;
    const COLORREF before = RGB(250, 240, 230);
    SetSysColors(1, &index, &before);
    CLaunchedProgram program;
    HWND window = StartProgram(program);
    ASSERT_NE(window, nullptr);
    const MainViewState::Hover colourHover = MainViewState::COLOUR_HOVER;
    const MainViewState::Hover reminderHover = MainViewState::REMINDER_HOVER;

    ASSERT_TRUE(MoveXPointerTo(window, kColourSwitch));
    EXPECT_TRUE(ShowsWithin(window, {false, false, 2, 5, colourHover}, 3000)) << "moved onto it";
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "colour switched on" : "colour switched off");
        ASSERT_TRUE(RunXdotool(L"click 1"));
        EXPECT_TRUE(
            WaitUntil([&] { return Setting(L"viridelmode") == (on ? L"true" : L"false"); }, 3000));
        EXPECT_TRUE(
            WaitUntil([&] { return WindowColourOfANewProgram() == (on ? kGreen : before); }, 3000));
        EXPECT_TRUE(ShowsWithin(window, {on, false, 2, 5, colourHover}, 3000));
    }

    // A double click whose four button events come in one chain, all queued before the
    // window handles the first: the second press reaches the button the first click has just
    // shown, before any host tick. The mode is cleared first, so that "false" can only come
    // from the second click.
    ASSERT_EQ(WriteSetting(L"viridelmode", L""), 0);
    ASSERT_TRUE(RunXdotool(L"mousedown 1 mouseup 1 mousedown 1 mouseup 1"));
    EXPECT_TRUE(WaitUntil([&] { return Setting(L"viridelmode") == L"false"; }, 3000))
        << "the second click of a double click was lost";
    EXPECT_TRUE(WaitUntil([&] { return WindowColourOfANewProgram() == before; }, 3000));
    EXPECT_TRUE(ShowsWithin(window, {false, false, 2, 5, colourHover}, 3000));

    ASSERT_TRUE(MoveXPointerTo(window, kReminderSwitch));
    EXPECT_TRUE(ShowsWithin(window, {false, false, 2, 5, reminderHover}, 3000));
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "reminder switched on" : "reminder switched off");
        ASSERT_TRUE(RunXdotool(L"click 1"));
        EXPECT_TRUE(WaitUntil([&] { return Setting(L"run") == (on ? L"true" : L"false"); }, 5000));
        EXPECT_TRUE(
            WaitUntil([&] { return ProcessesNamed(L"OrvaneVigil.exe").empty() != on; }, 5000))
            << "the daemon follows the switch";
        EXPECT_TRUE(ShowsWithin(window, {false, on, 2, 5, reminderHover}, 3000));
    }
}

TEST_F(ViridelWindow, TheSummaryShowsTheFileAndZeroForAnIntervalWithoutDigits)
{
    ASSERT_EQ(WriteSetting(L"interval", L"abc"), 0);
    ASSERT_EQ(WriteSetting(L"resttime", L" 12 min"), 0);
    CLaunchedProgram program;
    HWND window = StartProgram(program);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Shows(window, {false, false, 0, 12}));

    // Saved by a settings window (either program's posts the same message).
    ASSERT_EQ(WriteSetting(L"interval", L"7"), 0);
    ASSERT_EQ(WriteSetting(L"resttime", L"09"), 0);
    PostMessageW(window, WM_USER + 500, 0, 0);
    EXPECT_TRUE(Eventually([&] { return Shows(window, {false, false, 7, 9}); }));
}

TEST_F(ViridelWindow, TheSettingsWindowOpensBesideTheClickAndItsValuesReachTheSummary)
{
    CLaunchedProgram program;
    HWND window = StartProgram(program);
    ASSERT_NE(window, nullptr);
    const DWORD id = GetProcessId(program.Process());
    POINT link = {493 + 4, 75 + 7};
    ClientToScreen(window, &link);

    // A second click on the link leaves one settings window, beside the second click.
    for (int dx : {0, 16}) {
        MovePointerTo(link.x + dx, link.y);
        PumpMessages(150);
        ClickLeftButton();
        ASSERT_TRUE(WaitUntil([&] { return SettingsWindows(id).size() == 1; }));
    }
    PumpMessages(300);
    std::vector<HWND> open = SettingsWindows(id);
    ASSERT_EQ(open.size(), 1u);
    const RECT rc = WindowRect(open[0]);
    EXPECT_EQ(rc.left, link.x + 16 + 10);
    EXPECT_EQ(rc.top, link.y + 15);

    // The interval field has the focus with its text selected; the rest time is edited by
    // clicking into its field, then "确定" saves.
    TypeText(L"3");
    MovePointerTo(rc.left + 71 + 20, rc.top + 33 + 6);
    ClickLeftButton();
    PressKey(VK_END);
    PressKey(VK_BACK);
    TypeText(L"10");
    MovePointerTo(rc.left + 63 + 6, rc.top + 50 + 6);
    PumpMessages(150);
    ClickLeftButton();
    EXPECT_TRUE(WaitUntil([&] { return SettingsWindows(id).empty(); }));
    EXPECT_TRUE(Becomes([] { return Setting(L"interval"); }, L"3"));
    EXPECT_TRUE(Becomes([] { return Setting(L"resttime"); }, L"10"));
    MovePointerTo(0, 0);
    EXPECT_TRUE(Eventually([&] { return Shows(window, {false, false, 3, 10}); }));
}

TEST_F(ViridelWindow, ClosingTheMainWindowClosesTheSettingsWindowToo)
{
    CLaunchedProgram program;
    HWND window = StartProgram(program);
    ASSERT_NE(window, nullptr);
    const DWORD id = GetProcessId(program.Process());
    ClickClient(window, 493 + 6, 75 + 7);
    ASSERT_TRUE(WaitUntil([&] { return SettingsWindows(id).size() == 1; }));
    HWND settings = SettingsWindows(id)[0];

    // As the task bar's close does, while the settings window is still open. The settings
    // window goes, and the program ends as a run ends, not held by it nor by a fault. (Once
    // the process has ended its windows are gone whatever it did, so that they are gone
    // then shows nothing.)
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(settings) || !program.IsRunning(); }));
    EXPECT_TRUE(WaitUntil([&] { return !program.IsRunning(); })) << "the program did not end";
    DWORD code = 99;
    EXPECT_TRUE(program.WaitForExit(0, &code));
    EXPECT_EQ(code, 1u);
}

TEST_F(ViridelWindow, MinimiseAndRestoreKeepTheShapeAndTheLayout)
{
    CLaunchedProgram program;
    HWND window = StartProgram(program);
    ASSERT_NE(window, nullptr);
    const RECT before = WindowRect(window);

    ClickClient(window, kMinimise.x, kMinimise.y);
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(window) != 0; }));
    PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(window); }));
    EXPECT_TRUE(Eventually([&] { return Shows(window, {false, false, 2, 5}); }));

    const RECT after = WindowRect(window);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(window, shape), ERROR);
    EXPECT_FALSE(PtInRegion(shape, 1, 1));
    EXPECT_FALSE(PtInRegion(shape, MAIN_CX - 2, MAIN_CY - 2));
    EXPECT_TRUE(PtInRegion(shape, MAIN_CX / 2, MAIN_CY / 2));
    DeleteObject(shape);
}

TEST_F(ViridelWindow, APressOnTheBackgroundDragsTheWindowAPressOnAButtonDoesNot)
{
    CLaunchedProgram program;
    HWND window = StartProgram(program);
    ASSERT_NE(window, nullptr);

    const struct {
        const char *what;
        POINT press;
        bool moves;
    } cases[] = {
        {"the empty title band", {250, 15}, true},
        {"the picture of the room", {300, 250}, true},
        {"the colour switch", kColourSwitch, false},
    };
    for (const auto &c : cases) {
        const RECT before = WindowRect(window);
        POINT pt = c.press;
        ClientToScreen(window, &pt);
        // Through the X server: under a window manager the manager carries out the move.
        ASSERT_TRUE(DragWithXPointer(pt, 40, 30));
        // A managed window's new place arrives with the manager's answer, a moment later.
        const LONG dx = c.moves ? 40 : 0, dy = c.moves ? 30 : 0;
        auto moved = [&] {
            const RECT now = WindowRect(window);
            return now.left - before.left == dx && now.top - before.top == dy;
        };
        if (c.moves)
            EXPECT_TRUE(WaitUntil(moved)) << c.what;
        else
            EXPECT_FALSE(WaitUntil([&] { return !moved(); }, 1500)) << c.what << " moved";
    }
    MovePointerTo(0, 0);
    EXPECT_EQ(Setting(L"viridelmode"), L"") << "a press dragged off the switch is no click";
}

TEST_F(ViridelWindow, TheBooksOpenTheHealthTipsPage)
{
    CBrowserRecorder browser;
    CLaunchedProgram program;
    HWND window = StartProgram(program);
    ASSERT_NE(window, nullptr);
    ClickClient(window, kMore.x, kMore.y);
    EXPECT_TRUE(WaitUntil([&] { return !browser.Pages().empty(); }));
    EXPECT_EQ(browser.Pages(), std::vector<std::wstring>{ORVANE_HEALTH_TIPS_URL});
}

// The uninstall command line: only the window colour goes back, and only while the colour
// mode is recorded as on. It opens no window and ends with 1.
TEST_F(ViridelWindow, TheUninstallWordAnywhereInAnyCaseOnlyGivesTheColourBack)
{
    const wchar_t *const lines[] = {L"UNINSTALL", L"/Uninstall", L"--uninstall",
                                    L"-quiet reuninstaller", L"x uNiNsTaLl y"};
    const INT index = COLOR_WINDOW;
    for (const wchar_t *line : lines) {
        for (bool modeOn : {true, false}) {
            SCOPED_TRACE(testing::Message() << "\"" << std::string(line, line + wcslen(line))
                                            << "\", mode " << (modeOn ? "on" : "off"));
            WriteSetting(L"viridelmode", modeOn ? L"true" : L"false");
            SetSysColors(1, &index, &kGreen);
            RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Colors", L"Window", REG_SZ,
                            L"204 232 207", sizeof L"204 232 207");
            // The windows it creates are seen while it runs; after its end none would be
            // left to find.
            CWindowCreationWatch watch;
            ASSERT_TRUE(watch.Hooked());
            CLaunchedProgram program;
            ASSERT_TRUE(program.Start(ProductProgram(), line));
            ASSERT_TRUE(WaitUntil([&] { return !program.IsRunning(); }));
            DWORD code = 99;
            ASSERT_TRUE(program.WaitForExit(0, &code));
            EXPECT_EQ(code, 1u);
            PumpMessages(200);  // events raised just before the end
            EXPECT_EQ(watch.CreatedBy(program.MainThreadId()), 0u) << "it created a window";
            EXPECT_EQ(WindowColourOfANewProgram(), modeOn ? kWhite : kGreen);
            EXPECT_EQ(RegistryWindowColour(), modeOn ? L"255 255 255" : L"204 232 207");
            EXPECT_EQ(Setting(L"viridelmode"), modeOn ? L"true" : L"false");
        }
    }
}

TEST_F(ViridelWindow, ALookAlikeOfTheUninstallWordStartsTheProgram)
{
    // A dotted capital I (lower-cased to a plain i by some case tables) and a Cyrillic i.
    for (const wchar_t *line : {L"UN\u0130NSTALL", L"un\u0456nstall"}) {
        CLaunchedProgram program;
        HWND window = StartProgram(program, ProductProgram(), line);
        ASSERT_NE(window, nullptr);
        CloseProgram(program, window);
    }
}

TEST_F(ViridelWindow, ASecondStartRestoresAndRaisesTheFirstCopyAndEnds)
{
    CLaunchedProgram first;
    HWND window = StartProgram(first);
    ASSERT_NE(window, nullptr);
    ClickClient(window, kMinimise.x, kMinimise.y);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(window) != 0; }));

    CLaunchedProgram second;
    ASSERT_TRUE(second.Start(ProductProgram(), L""));
    ASSERT_TRUE(WaitUntil([&] { return !second.IsRunning(); }));
    DWORD code = 99;
    ASSERT_TRUE(second.WaitForExit(0, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(window); }));
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }));
    EXPECT_TRUE(first.IsRunning());
    EXPECT_TRUE(Eventually([&] { return Shows(window, {false, false, 2, 5}); }));
}

}  // namespace
