// The colour mode against Wine's real system colours, registry and settings file. The
// window colour and the registry value are put back after every test.
#include "settings/settings_store.h"
#include "tests/fixtures/settings_file.h"
#include "viridel/color_mode.h"
#include "viridel/color_scheme_check.h"
#include "viridel/user_registry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Drives the colour mode through its entry points (switch on, switch off, start-up, colour change,
// uninstall) and compares the results in three places: the session's window colour, the registry
// text that outlives the session, and the settings file. The fixture saves the real colours and
// registry text, plants known values, and puts the originals back afterwards. Rows in a table
// share one fixture, so a loop has to set again whatever state its expectations depend on before
// it acts. A recording view stands in for the main window, and the order of its log shows when a
// refresh came relative to the colour change. The last two tests exercise the registry writer
// alone, under a key of their own.
const wchar_t kColors[] = L"Control Panel\\Colors";

// Gives the marker "(none)" for whatever failure the read reports: a missing value, one that is
// not a string, or text too long for the buffer. `bytes` is left as it was in that case.
std::wstring RegistryText(const wchar_t *subKey, const wchar_t *name, DWORD *bytes = nullptr)
{
    wchar_t buffer[256] = {};
    // A size in bytes, as the registry call wants it, not in characters; after the call it holds
    // the size of the text with its terminating null.
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, subKey, name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return L"(none)";
    if (bytes)
        *bytes = size;
    return buffer;
}

// Changes the running session alone. The registry text stays as it is, which is why the tests can
// check the two separately.
void SetSysColour(INT index, COLORREF colour)
{
    SetSysColors(1, &index, &colour);
}

void SetWindowColour(COLORREF colour)
{
    SetSysColour(COLOR_WINDOW, colour);
}

// Stands in for the system's High Contrast answer (Wine's is always "off").
bool g_bHighContrast = false;
// Has the signature of the hook that SetUp points at it, so a test changes the answer by setting
// the flag.
bool AnswerHighContrast()
{
    return g_bHighContrast;
}

// Records what the colour mode asks of the main window, with the window colour at that moment.
class CRecordingView : public IColorModeView {
public:
    void RefreshView() override
    {
        // The colour is logged as a decimal COLORREF, red in the low byte: the green 204, 232, 207
        // is 204 + 232*256 + 207*65536 = 13625548.
        log.push_back(L"refresh at " + std::to_wstring(GetSysColor(COLOR_WINDOW)));
    }
    void ReportUsage(const wchar_t *type) override
    {
        log.push_back(std::wstring(L"report ") + type);
    }
    void TellUser(const wchar_t *text) override { log.push_back(std::wstring(L"told ") + text); }
    std::vector<std::wstring> log;
};

// Both the session colours and the registry text belong to the user running the tests, so a test
// that changes another system colour must add it to what is saved and restored here.
class ColorMode : public SettingsFileTest {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        m_savedColour = GetSysColor(COLOR_WINDOW);
        m_savedWindowText = GetSysColor(COLOR_WINDOWTEXT);
        // Black text gives the green enough contrast to be accepted; a light text left by the
        // user's scheme would make the ordinary tests fail.
        SetSysColour(COLOR_WINDOWTEXT, RGB(0, 0, 0));
        g_bHighContrast = false;
        // The hook stays installed after the test; TearDown clears the flag instead, so it then
        // answers "off".
        g_pfnIsHighContrastOn = AnswerHighContrast;
        // Must be read before the next line overwrites the value with the sentinel.
        m_savedText = RegistryText(kColors, L"Window");
        WriteUserRegString(kColors, L"Window", L"1 2 3");  // a sentinel nothing here writes
    }
    void TearDown() override
    {
        SetWindowColour(m_savedColour);
        SetSysColour(COLOR_WINDOWTEXT, m_savedWindowText);
        g_bHighContrast = false;
        // The marker means there was no value to begin with, so it is deleted rather than written
        // back as text.
        if (m_savedText == L"(none)")
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kColors, L"Window");
        else
            WriteUserRegString(kColors, L"Window", m_savedText.c_str());
        SettingsFileTest::TearDown();
    }
    COLORREF m_savedColour = 0, m_savedWindowText = 0;
    std::wstring m_savedText;
    CRecordingView view;
};

TEST_F(ColorMode, SwitchingOnRemembersTheColourAndSetsGreenInSessionAndRegistry)
{
    struct Case {
        COLORREF before;
        const wchar_t *remembered;
    } cases[] = {
        {RGB(255, 255, 255), L"16777215"},
        {RGB(204, 232, 207), L"13625548"},  // already green: remembered all the same
        {RGB(10, 20, 30), L"1971210"},
    };
    for (const Case &c : cases) {
        // The view lives as long as the whole test, so without this the entries of earlier rows
        // would be compared too.
        view.log.clear();
        SetWindowColour(c.before);
        EXPECT_EQ(TurnColorModeOn(view), 1);
        EXPECT_EQ(Setting(L"viridelmode"), L"true");
        EXPECT_EQ(Setting(L"orirgb"), c.remembered);
        EXPECT_EQ(RegistryText(kColors, L"Window"), L"204 232 207");
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), VIRIDEL_GREEN);
        // The refresh already sees the green, so the colour must be set before the view is told to
        // redraw.
        EXPECT_EQ(view.log, (std::vector<std::wstring>{L"refresh at 13625548", L"report eyeon"}));
    }
}

TEST_F(ColorMode, SwitchingOffRestoresTheRememberedColourOrWhite)
{
    struct Case {
        // The number is read after leading blanks and up to the first other character. The largest
        // colour is 0xFFFFFF = 16777215, so 16777216 is already refused. 1193046 is 0x123456,
        // whose low byte is red: 0x56, 0x34, 0x12, written to the registry as 86 52 18.
        const wchar_t *remembered;
        COLORREF restored;
        const wchar_t *registry;
    } cases[] = {
        {nullptr, RGB(255, 255, 255), L"255 255 255"},
        {L"", RGB(255, 255, 255), L"255 255 255"},
        {L"1193046", RGB(0x56, 0x34, 0x12), L"86 52 18"},
        {L" 1971210 trailing", RGB(10, 20, 30), L"10 20 30"},
        {L"0", RGB(0, 0, 0), L"0 0 0"},  // black is a colour like any other
        // No colour reference: white, never black or a colour made of the wrong bytes.
        {L"abc", RGB(255, 255, 255), L"255 255 255"},
        {L"-", RGB(255, 255, 255), L"255 255 255"},
        {L"-1", RGB(255, 255, 255), L"255 255 255"},
        {L"16777216", RGB(255, 255, 255), L"255 255 255"},
        {L"4294967295", RGB(255, 255, 255), L"255 255 255"},
        {L"99999999999999999999", RGB(255, 255, 255), L"255 255 255"},
    };
    for (const Case &c : cases) {
        // The row number comes from the element's address, so the loop variable must stay a
        // reference; a copy would not lie inside the array.
        SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
        view.log.clear();
        // Starting from green makes the logged refresh colour differ from the restored one, except
        // that it must never equal it by chance.
        SetWindowColour(VIRIDEL_GREEN);
        WriteSetting(L"viridelmode", L"true");
        WriteSetting(L"orirgb", c.remembered);
        EXPECT_EQ(TurnColorModeOff(view), 1);
        EXPECT_EQ(Setting(L"viridelmode"), L"false");
        EXPECT_EQ(RegistryText(kColors, L"Window"), c.registry);
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), c.restored);
        // The view is refreshed before the colour goes back.
        EXPECT_EQ(view.log, (std::vector<std::wstring>{L"refresh at 13625548", L"report eyeoff"}));
    }
}

// The recorded mode is compared exactly, so "TRUE" counts as off. When the green is already in
// place the remembered colour stays 123, since storing the green there would lose the user's own
// colour, yet the registry text is still written. Switching on by a click differs: it remembers
// even the green.
TEST_F(ColorMode, StartUpBringsGreenBackOnlyWhileTheModeIsRecordedOn)
{
    struct Case {
        const wchar_t *mode;
        COLORREF now;
        const wchar_t *orirgbAfter, *registryAfter;
        COLORREF colourAfter;
    } cases[] = {
        {L"true", RGB(255, 255, 255), L"16777215", L"204 232 207", VIRIDEL_GREEN},
        {L"true", VIRIDEL_GREEN, L"123", L"204 232 207", VIRIDEL_GREEN},
        {L"false", RGB(255, 255, 255), L"123", L"1 2 3", RGB(255, 255, 255)},
        {L"TRUE", RGB(255, 255, 255), L"123", L"1 2 3", RGB(255, 255, 255)},
        {nullptr, RGB(255, 255, 255), L"123", L"1 2 3", RGB(255, 255, 255)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
        WriteUserRegString(kColors, L"Window", L"1 2 3");
        WriteSetting(L"viridelmode", c.mode);
        WriteSetting(L"orirgb", L"123");
        SetWindowColour(c.now);
        ReapplyColorMode();
        EXPECT_EQ(Setting(L"orirgb"), c.orirgbAfter);
        EXPECT_EQ(RegistryText(kColors, L"Window"), c.registryAfter);
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), c.colourAfter);
    }
}

// Uninstalling goes to white, not to the remembered colour, and leaves the recorded mode as it
// was. With the mode not recorded as on, even a green window is left alone, as the user may have
// chosen it.
TEST_F(ColorMode, UninstallMakesTheWindowWhiteOnlyWhileTheModeIsRecordedOn)
{
    struct Case {
        const wchar_t *mode;
        const wchar_t *registryAfter;
        COLORREF colourAfter;
    } cases[] = {
        {L"true", L"255 255 255", RGB(255, 255, 255)},
        {L"false", L"1 2 3", VIRIDEL_GREEN},
        {L"TRUE", L"1 2 3", VIRIDEL_GREEN},
        {nullptr, L"1 2 3", VIRIDEL_GREEN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
        WriteUserRegString(kColors, L"Window", L"1 2 3");
        WriteSetting(L"viridelmode", c.mode);
        SetWindowColour(VIRIDEL_GREEN);
        RestoreColorForUninstall();
        EXPECT_EQ(RegistryText(kColors, L"Window"), c.registryAfter);
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), c.colourAfter);
        // A setting written as null is expected to read back as empty text.
        EXPECT_EQ(Setting(L"viridelmode"), c.mode ? c.mode : L"");
    }
}

TEST_F(ColorMode, ModeHiddenByARewriteInAnotherProcessIsStillSeenOn)
{
    // Another process's write has emptied the file, and ends while the read waits.
    struct Case {
        const char *what;
        // Both operations take no argument and return nothing, so one plain pointer type serves
        // the two rows.
        void (*act)();
        COLORREF before, colourAfter;
        const wchar_t *registryAfter;
    } cases[] = {
        {"start-up", ReapplyColorMode, RGB(10, 20, 30), VIRIDEL_GREEN, L"204 232 207"},
        {"uninstall", RestoreColorForUninstall, VIRIDEL_GREEN, RGB(255, 255, 255), L"255 255 255"},
    };
    CSettingsPauseRecorder pauses;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pauses.Reset();
        WriteUserRegString(kColors, L"Window", L"1 2 3");
        SetWindowColour(c.before);
        // The settings must be emptied last, just before the hook is set: a setting written
        // afterwards would fill the file and there would be nothing to wait for.
        SetFileBytes("");
        // Runs in place of the wait and plays the other process finishing its write, so the next
        // read finds the mode on.
        pauses.duringPause = [this] {
            SetFileBytes("[eye]\r\nviridelmode=true\r\norirgb=123\r\n");
        };
        c.act();
        // One pause is enough, because the file is complete by the second read; the count is per
        // row thanks to the reset above.
        EXPECT_EQ(pauses.Pauses(), 1);
        EXPECT_EQ(RegistryText(kColors, L"Window"), c.registryAfter);
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), c.colourAfter);
    }
}

// High Contrast (through the seam: Wine cannot switch it on) and a light window text of a
// custom scheme: no operation writes a window colour or records one, and a click says why
// and shows the mode as recorded.
TEST_F(ColorMode, UnderHighContrastOrALightTextNoOperationWritesOrRecordsAColour)
{
    const struct {
        const char *name;
        bool highContrast;
        COLORREF text;
        const wchar_t *told;
    } schemes[] = {
        {"High Contrast", true, RGB(255, 255, 255), GreenRefusedText(GreenVerdict::HIGH_CONTRAST)},
        {"High Contrast with dark text", true, RGB(0, 0, 0),
         GreenRefusedText(GreenVerdict::HIGH_CONTRAST)},
        {"light text", false, RGB(230, 230, 230), GreenRefusedText(GreenVerdict::LIGHT_TEXT)},
    };
    const struct {
        const char *name;
        const wchar_t *mode;
        void (*act)(CRecordingView &);
        // True for the two operations a user starts from the window. The others are given no view,
        // so their log must stay empty.
        bool click;
    } operations[] = {
        {"switch on", L"false", [](CRecordingView &v) { TurnColorModeOn(v); }, true},
        {"switch off", L"true", [](CRecordingView &v) { TurnColorModeOff(v); }, true},
        {"start-up", L"true", [](CRecordingView &) { ReapplyColorMode(); }, false},
        {"colour change", L"true", [](CRecordingView &) { KeepGreenAfterColourChange(); }, false},
        {"uninstall", L"true", [](CRecordingView &) { RestoreColorForUninstall(); }, false},
    };
    // Black is neither the green nor the white that the operations write, so a stray write of
    // either would show. It also matters for switching off under a light text: that is refused
    // here, but allowed when the window is green, as the next test shows.
    const COLORREF schemeWindow = RGB(0, 0, 0);
    for (const auto &scheme : schemes) {
        for (const auto &op : operations) {
            SCOPED_TRACE(testing::Message() << scheme.name << ", " << op.name);
            view.log.clear();
            g_bHighContrast = scheme.highContrast;
            SetSysColour(COLOR_WINDOWTEXT, scheme.text);
            SetWindowColour(schemeWindow);
            WriteUserRegString(kColors, L"Window", L"1 2 3");
            WriteSetting(L"viridelmode", op.mode);
            WriteSetting(L"orirgb", L"16777215");
            op.act(view);
            EXPECT_EQ(GetSysColor(COLOR_WINDOW), schemeWindow);
            EXPECT_EQ(RegistryText(kColors, L"Window"), L"1 2 3");
            EXPECT_EQ(Setting(L"orirgb"), L"16777215");
            EXPECT_EQ(Setting(L"viridelmode"), op.mode);
            // The refresh comes before the message and sees the untouched black, which is 0 as a
            // COLORREF. No usage report is expected for a refused click.
            const std::vector<std::wstring> clicked = {L"refresh at 0",
                                                       std::wstring(L"told ") + scheme.told};
            EXPECT_EQ(view.log, op.click ? clicked : std::vector<std::wstring>{});
        }
    }
    // With the scheme's reason gone, the same start-up applies the green.
    g_bHighContrast = false;
    SetSysColour(COLOR_WINDOWTEXT, RGB(0, 0, 0));
    // Relies on what the last row left behind: the mode recorded on and a black window. That black
    // is then the colour remembered, hence "0" below in place of 16777215.
    ReapplyColorMode();
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), VIRIDEL_GREEN);
    EXPECT_EQ(Setting(L"orirgb"), L"0");
}

// A light text set after the green was applied: the user can still have the green taken
// away, by the switch or by the uninstall.
TEST_F(ColorMode, ALightTextNeverKeepsTheGreenInPlace)
{
    const struct {
        const char *name;
        void (*act)(CRecordingView &);
        COLORREF colourAfter;
        const wchar_t *registryAfter, *modeAfter;
    } cases[] = {
        {"switch off", [](CRecordingView &v) { TurnColorModeOff(v); }, RGB(10, 20, 30), L"10 20 30",
         L"false"},
        {"uninstall", [](CRecordingView &) { RestoreColorForUninstall(); }, RGB(255, 255, 255),
         L"255 255 255", L"true"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        view.log.clear();
        SetWindowColour(VIRIDEL_GREEN);
        SetSysColour(COLOR_WINDOWTEXT, RGB(230, 230, 230));
        WriteUserRegString(kColors, L"Window", L"204 232 207");
        WriteSetting(L"viridelmode", L"true");
        // Differs from white so that the two ways out can be told apart: switching off returns to
        // 10 20 30, while uninstalling ignores it and writes white.
        WriteSetting(L"orirgb", L"1971210");
        c.act(view);
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), c.colourAfter);
        EXPECT_EQ(RegistryText(kColors, L"Window"), c.registryAfter);
        EXPECT_EQ(Setting(L"viridelmode"), c.modeAfter);
    }
}

// The green needs 4.5:1 against the window text; the grey just either side of it decides.
TEST_F(ColorMode, TheGreenIsAppliedOnlyWhereTheWindowTextKeepsAContrastOfFourAndAHalf)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance, so black and white
    // give 1.05 / 0.05 = 21 in either argument order.
    EXPECT_NEAR(ContrastRatio(RGB(0, 0, 0), RGB(255, 255, 255)), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(RGB(255, 255, 255), RGB(0, 0, 0)), 21.0, 1e-9);
    const struct {
        COLORREF text;
        // The green's luminance is about 0.751, so a darker text passes while its own is at most
        // 0.801 / 4.5 - 0.05, about 0.128. Grey 99 has about 0.125 and passes; grey 102 has about
        // 0.133 and does not.
        bool green;
    } cases[] = {
        {RGB(0, 0, 0), true},         // 16.0:1
        {RGB(99, 99, 99), true},      // 4.58:1
        {RGB(102, 102, 102), false},  // 4.38:1
        {RGB(0, 0, 255), true},       // dark blue, 6.0:1
        {RGB(255, 0, 0), false},      // pure red, 3.0:1
        {RGB(255, 255, 255), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
        SetSysColour(COLOR_WINDOWTEXT, c.text);
        // Starting each row from white undoes the green of the row before; otherwise a refusal
        // could not be seen.
        SetWindowColour(RGB(255, 255, 255));
        WriteSetting(L"viridelmode", L"true");
        ReapplyColorMode();
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), c.green ? VIRIDEL_GREEN : RGB(255, 255, 255));
    }
}

// A theme that reset the colour while the program runs: the green comes back and the
// theme's colour is what is remembered; a green in place (the notice of our own change) and
// a mode recorded off are left alone.
TEST_F(ColorMode, AColourChangeThatLostTheGreenBringsItBackAndRemembersTheThemesColour)
{
    const struct {
        const wchar_t *mode;
        COLORREF now;
        COLORREF colourAfter;
        const wchar_t *registryAfter, *orirgbAfter;
    } cases[] = {
        {L"true", RGB(10, 20, 30), VIRIDEL_GREEN, L"204 232 207", L"1971210"},
        {L"true", VIRIDEL_GREEN, VIRIDEL_GREEN, L"1 2 3", L"123"},
        {L"false", RGB(10, 20, 30), RGB(10, 20, 30), L"1 2 3", L"123"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
        WriteUserRegString(kColors, L"Window", L"1 2 3");
        WriteSetting(L"viridelmode", c.mode);
        WriteSetting(L"orirgb", L"123");
        SetWindowColour(c.now);
        KeepGreenAfterColourChange();
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), c.colourAfter);
        EXPECT_EQ(RegistryText(kColors, L"Window"), c.registryAfter);
        EXPECT_EQ(Setting(L"orirgb"), c.orirgbAfter);
    }
}

TEST(UserRegistry, WriterCreatesAMissingKeyAndStoresTheTextWithItsNull)
{
    const wchar_t key[] = L"Software\\OrvaneTest\\Missing";
    // Removes the parent key as well, so the writer has to create more than one level, and a run
    // that was cut short cannot leave the key behind.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\OrvaneTest");
    EXPECT_EQ(WriteUserRegString(key, L"Window", L"204 232 207"), 0);
    DWORD bytes = 0;
    EXPECT_EQ(RegistryText(key, L"Window", &bytes), L"204 232 207");
    // Eleven characters and the terminating null, two bytes each: 24 bytes.
    EXPECT_EQ(bytes, (11u + 1) * 2);
    EXPECT_EQ(WriteUserRegString(key, L"Window", L"255 255 255"), 0);  // an existing key
    EXPECT_EQ(RegistryText(key, L"Window"), L"255 255 255");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\OrvaneTest");
}

// Each of the three arguments is left out in turn and gives -3. Opening the key must then fail,
// which shows that the arguments are checked before a key is created.
TEST(UserRegistry, MissingArgumentTouchesNothing)
{
    // The final check means something only if the key is absent at the start.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\OrvaneTest");
    EXPECT_EQ(WriteUserRegString(nullptr, L"v", L"t"), -3);
    EXPECT_EQ(WriteUserRegString(L"Software\\OrvaneTest", nullptr, L"t"), -3);
    EXPECT_EQ(WriteUserRegString(L"Software\\OrvaneTest", L"v", nullptr), -3);
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\OrvaneTest", 0, KEY_READ, &key),
              ERROR_SUCCESS);
}

}  // namespace
