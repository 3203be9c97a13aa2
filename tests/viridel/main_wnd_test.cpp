// The main window in the test's own process, for what another process cannot see of it
// here: the messages it lets in from the daemon, which runs with lower rights than the
// elevated program (Wine has no integrity levels, so the system's filter call is watched);
// which pictures its first paint decodes; and when the start-up's steps after the first paint
// run, against a window that is shown, painted, minimised, clicked or closed at once.
#include "settings/settings_changed.h"
#include "settings/settings_store.h"
#include "som/bitmap.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/settings_file.h"
#include "tests/fixtures/wait_until.h"
#include "viridel/color_mode.h"
#include "viridel/color_scheme_check.h"
#include "viridel/daemon_messages.h"
#include "viridel/image_table.h"
#include "viridel/main_wnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs first in this program, while no picture of the table has been drawn: the first paint
// with both switches off decodes the pictures it shows and no other (those decoded ahead
// included), at the display's scale
// (the program ships drawings for the other scales, so there the 96-DPI ones stay untouched
// too), and a picture is decoded once it is first shown.
using MainWindowPictures = SettingsFileTest;

TEST_F(MainWindowPictures, TheFirstPaintDecodesWhatItShowsAndAPictureIsDecodedWhenFirstShown)
{
    CMainWnd window;
    // As the program starts: the first paint's pictures decoded ahead on a helper thread.
    window.StartDecodingFirstPaint();
    ASSERT_NE(window.Create(nullptr), nullptr);
    window.ShowWindow(SW_SHOWNOACTIVATE);
    window.UpdateWindow();
    PumpMessagesFor(100);
    const UINT dpi = window.Dpi();
    const auto decoded = [&](UINT id) { return ViridelImage(id).ForDpi(dpi).Handle() != nullptr; };
    // Background, minimise, close, books, logo, the switch plate reading off (both switches),
    // the grey captions, the closed window and the white monitor.
    for (UINT id : {130u, 133u, 132u, 149u, 142u, 144u, 139u, 141u, 137u, 135u})
        EXPECT_TRUE(decoded(id)) << "shown in the first paint: " << id;
    // The on plate, the green captions, the open window, the green monitor, the clock, and the
    // settings window's pictures.
    for (UINT id : {145u, 138u, 140u, 136u, 134u, 148u, 131u, 146u, 147u, 143u})
        EXPECT_FALSE(decoded(id)) << "not shown: " << id;
    if (dpi != 96) {
        for (UINT id : {130u, 133u, 132u, 149u, 142u, 144u, 139u, 141u, 137u, 135u})
            EXPECT_EQ(ViridelImage(id).Handle(), nullptr)
                << "only the drawing for the scale is decoded: " << id;
    }

    ASSERT_EQ(WriteSetting(L"viridelmode", L"true"), 0);
    window.RefreshView();
    window.UpdateWindow();
    PumpMessagesFor(100);
    for (UINT id : {134u, 140u, 145u})
        EXPECT_TRUE(decoded(id)) << "shown with the colour mode on: " << id;
    for (UINT id : {136u, 138u, 148u})
        EXPECT_FALSE(decoded(id)) << "still not shown: " << id;
    window.DestroyWindow();
    PumpMessagesFor(50);
}

struct FilterCall {
    HWND hWnd;
    UINT message;
    DWORD action;
    BOOL result;
};
std::vector<FilterCall> g_filterCalls;

BOOL WINAPI RecordFilterCall(HWND hWnd, UINT message, DWORD action, PCHANGEFILTERSTRUCT status)
{
    const BOOL result = ChangeWindowMessageFilterEx(hWnd, message, action, status);
    g_filterCalls.push_back({hWnd, message, action, result});
    return result;
}

using MainWindowMessages = SettingsFileTest;

TEST_F(MainWindowMessages, TheWindowLetsInTheDaemonsSettingsMessageAndNothingElse)
{
    g_filterCalls.clear();
    g_pfnChangeWindowMessageFilterEx = RecordFilterCall;
    CMainWnd window;
    const HWND hWnd = window.Create(nullptr);
    g_pfnChangeWindowMessageFilterEx = ChangeWindowMessageFilterEx;
    ASSERT_NE(hWnd, nullptr);
    ASSERT_EQ(g_filterCalls.size(), 1u);
    EXPECT_EQ(g_filterCalls[0].hWnd, hWnd) << "for this window, not the whole process";
    EXPECT_EQ(g_filterCalls[0].message, WM_SETTINGS_CHANGED);
    EXPECT_EQ(g_filterCalls[0].action, static_cast<DWORD>(MSGFLT_ALLOW));
    EXPECT_TRUE(g_filterCalls[0].result) << "the system refused";

    // What the message is let in for: values saved in the daemon's settings window are the
    // ones the next switch-on writes.
    ASSERT_EQ(WriteSetting(L"interval", L"7"), 0);
    ASSERT_EQ(WriteSetting(L"resttime", L"12"), 0);
    PostMessageW(hWnd, WM_SETTINGS_CHANGED, 0, 0);
    PumpMessagesFor(200);
    EXPECT_EQ(window.Interval(), 7);
    EXPECT_EQ(window.RestTime(), 12);
    window.DestroyWindow();
}

// The steps after the first paint: the colour mode re-applied (seen in the colour and in
// "orirgb"), the window's icons, with the statistics and the rest. They run once the window has
// been shown and painted, whether or not it was painted, and before anything a user can ask of it,
// so a command that comes first meets the colour re-applied, as it would have been during the
// window's creation.
class MainWindowStartup : public SettingsFileTest {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        m_before = GetSysColor(COLOR_WINDOW);
        SetWindowColour(kUserColour);
        ASSERT_EQ(WriteSetting(L"viridelmode", L"true"), 0);
    }
    void TearDown() override
    {
        SetWindowColour(m_before);
        SettingsFileTest::TearDown();
    }
    static void SetWindowColour(COLORREF colour)
    {
        const INT index = COLOR_WINDOW;
        SetSysColors(1, &index, &colour);
    }
    static std::wstring Setting(const wchar_t *key)
    {
        std::wstring value;
        ReadSetting(key, value);
        return value;
    }

    static constexpr COLORREF kUserColour = RGB(250, 240, 230);
    const std::wstring kUserColourText = std::to_wstring(static_cast<int>(kUserColour));
    COLORREF m_before = 0;
};

TEST_F(MainWindowStartup, TheColourIsReappliedOnceTheWindowIsShownWhateverComesFirst)
{
    const struct {
        const char *name;
        int show;
        UINT request;         // sent at once after showing, or 0
        WPARAM requestParam;  // its first parameter
        COLORREF colour;      // the window colour at the end
        const wchar_t *mode;  // "viridelmode" at the end
    } cases[] = {
        {"shown and painted", SW_SHOWNOACTIVATE, 0, 0, VIRIDEL_GREEN, L"true"},
        {"shown minimised, never painted", SW_SHOWMINNOACTIVE, 0, 0, VIRIDEL_GREEN, L"true"},
        // The switch restores the colour that the re-apply kept, the user's own.
        {"switched off at once", SW_SHOWNOACTIVATE, WM_COMMAND,
         MAKEWPARAM(CMainWnd::ID_COLOR_OFF, 0), kUserColour, L"false"},
        {"closed at once", SW_SHOWNOACTIVATE, WM_CLOSE, 0, VIRIDEL_GREEN, L"true"},
        {"settings saved at once", SW_SHOWNOACTIVATE, WM_SETTINGS_CHANGED, 0, VIRIDEL_GREEN,
         L"true"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetWindowColour(kUserColour);
        ASSERT_EQ(WriteSetting(L"viridelmode", L"true"), 0);
        ASSERT_EQ(WriteSetting(L"orirgb", nullptr), 0);
        CMainWnd window;
        ASSERT_NE(window.Create(nullptr), nullptr);
        window.ShowWindow(c.show);
        // Shown, and nothing of the steps after the first paint done yet.
        EXPECT_FALSE(window.IsStartupFinished());
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), kUserColour);
        EXPECT_EQ(Setting(L"orirgb"), L"");
        if (c.request)
            window.SendMessage(c.request, c.requestParam, 0);
        EXPECT_TRUE(!c.request || window.IsStartupFinished()) << "before the request's own work";
        PumpMessagesFor(200);
        EXPECT_TRUE(window.IsStartupFinished());
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), c.colour);
        EXPECT_EQ(Setting(L"orirgb"), kUserColourText) << "the user's colour, kept once";
        EXPECT_EQ(Setting(L"viridelmode"), c.mode);
        if (window.IsWindow()) {
            // The task bar's and the switcher's icons come with these steps too.
            EXPECT_NE(window.SendMessage(WM_GETICON, ICON_BIG, 0), 0);
            EXPECT_NE(window.SendMessage(WM_GETICON, ICON_SMALL, 0), 0);
            window.DestroyWindow();
        }
        PumpMessagesFor(50);
    }
}

// Stands in for the system's High Contrast answer (Wine's is always "off").
bool g_bHighContrast = false;
bool AnswerHighContrast()
{
    return g_bHighContrast;
}

// While the program runs with the mode on, a theme that resets the window colour (seen by the
// window as the system's colour-change notice) loses the green for a moment only; under High
// Contrast the theme's colour stays, and the green comes back once High Contrast goes off.
// Wine gives another process's colour change to no running program, so the change is made
// in this process, whose windows get the notice.
TEST_F(MainWindowStartup, AThemeThatResetsTheColourWhileTheProgramRunsLosesTheGreenForAMoment)
{
    g_pfnIsHighContrastOn = AnswerHighContrast;
    g_bHighContrast = false;
    CMainWnd window;
    ASSERT_NE(window.Create(nullptr), nullptr);
    window.ShowWindow(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return GetSysColor(COLOR_WINDOW) == VIRIDEL_GREEN; }));

    const COLORREF theme = RGB(240, 240, 240);
    SetWindowColour(theme);
    EXPECT_TRUE(WaitUntil([&] { return GetSysColor(COLOR_WINDOW) == VIRIDEL_GREEN; }))
        << "the green is back";
    EXPECT_EQ(Setting(L"orirgb"), std::to_wstring(static_cast<int>(theme)));
    EXPECT_EQ(Setting(L"viridelmode"), L"true");

    // High Contrast applied: its colours stay, and nothing of them is remembered.
    g_bHighContrast = true;
    SetWindowColour(RGB(0, 0, 0));
    PumpMessagesFor(800);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(0, 0, 0));
    EXPECT_EQ(Setting(L"orirgb"), std::to_wstring(static_cast<int>(theme)));

    // High Contrast off again: the scheme it gives back, then the green.
    g_bHighContrast = false;
    SetWindowColour(RGB(255, 255, 255));
    window.SendMessage(WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    EXPECT_TRUE(WaitUntil([&] { return GetSysColor(COLOR_WINDOW) == VIRIDEL_GREEN; }));
    EXPECT_EQ(Setting(L"orirgb"), L"16777215");
    window.DestroyWindow();
    PumpMessagesFor(50);
}

}  // namespace
