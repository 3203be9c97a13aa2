// The colour mode against Wine's real system colours, registry and settings file. The
// window colour and the registry value are put back after every test.
#include "settings/settings_store.h"
#include "tests/fixtures/settings_file.h"
#include "viridel/color_mode.h"
#include "viridel/user_registry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

const wchar_t kColors[] = L"Control Panel\\Colors";

// Reads a string value of the current user's registry. A missing value, another type or a text too
// long for the buffer all give "(none)", which TearDown relies on to tell an absent value from an
// empty one.
std::wstring RegistryText(const wchar_t *subKey, const wchar_t *name, DWORD *bytes = nullptr)
{
    wchar_t buffer[256] = {};
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, subKey, name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return L"(none)";
    // The size counts bytes, not characters, and includes the terminating null.
    if (bytes)
        *bytes = size;
    return buffer;
}

std::wstring Setting(const wchar_t *key)
{
    std::wstring value;
    ReadSetting(key, value);
    return value;
}

// Changes the colour for the running session only. SetSysColors does not write the registry, which
// is why the tests check the session colour and the registry text separately.
void SetWindowColour(COLORREF colour)
{
    const INT index = COLOR_WINDOW;
    SetSysColors(1, &index, &colour);
}

// Records what the colour mode asks of the main window, with the window colour at that moment.
class CRecordingView : public IColorModeView {
public:
    void RefreshView() override
    {
        // Logging the colour in force at the time of the call lets a test see whether the refresh
        // came before or after the colour change.
        log.push_back(L"refresh at " + std::to_wstring(GetSysColor(COLOR_WINDOW)));
    }
    void ReportUsage(const wchar_t *type) override
    {
        log.push_back(std::wstring(L"report ") + type);
    }
    std::vector<std::wstring> log;
};

class ColorMode : public SettingsFileTest {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        // The colour and the text are saved before the sentinel goes in, since TearDown could
        // otherwise only put the sentinel back.
        m_savedColour = GetSysColor(COLOR_WINDOW);
        m_savedText = RegistryText(kColors, L"Window");
        WriteUserRegString(kColors, L"Window", L"1 2 3");  // a sentinel nothing here writes
    }
    void TearDown() override
    {
        SetWindowColour(m_savedColour);
        // A value that was absent is deleted again instead of being written as the text "(none)".
        if (m_savedText == L"(none)")
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kColors, L"Window");
        else
            WriteUserRegString(kColors, L"Window", m_savedText.c_str());
        SettingsFileTest::TearDown();
    }
    COLORREF m_savedColour = 0;
    std::wstring m_savedText;
    CRecordingView view;
};

// A COLORREF holds red in its lowest byte, so the remembered decimal for 10, 20, 30 is 10 + 20 *
// 256 + 30 * 65536 = 1971210. The registry holds the same kind of colour as three decimals in the
// order red, green, blue.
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
        view.log.clear();
        SetWindowColour(c.before);
        EXPECT_EQ(TurnColorModeOn(view), 1);
        EXPECT_EQ(Setting(L"viridelmode"), L"true");
        EXPECT_EQ(Setting(L"orirgb"), c.remembered);
        EXPECT_EQ(RegistryText(kColors, L"Window"), L"204 232 207");
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), VIRIDEL_GREEN);
        // 13625548 is the green itself, so the refresh must come after the session colour has
        // changed, and the report after the refresh.
        EXPECT_EQ(view.log, (std::vector<std::wstring>{L"refresh at 13625548", L"report eyeon"}));
    }
}

// The rows cover a missing, empty, valid, malformed and out-of-range remembered colour. 1193046 is
// 0x123456, which gives red 0x56, green 0x34 and blue 0x12, hence "86 52 18". 16777216 is
// 0x1000000, one above the largest colour of three bytes, and falls back to white.
TEST_F(ColorMode, SwitchingOffRestoresTheRememberedColourOrWhite)
{
    struct Case {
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
        SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
        view.log.clear();
        // Each row starts from green, which no row expects as its result, so a call that left the
        // colour alone would fail every row.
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

// The first two rows differ in the colour found at start-up: white is remembered over the old 123,
// while green leaves 123 in place, so the mode's own colour never replaces the user's.
// TurnColorModeOn, by contrast, remembers green too. The "TRUE" row shows that the recorded mode
// is compared with case.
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
        // The sentinel is written again for each row because an earlier row may have replaced it;
        // finding it afterwards means that the registry was not written.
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

// Uninstalling goes to plain white without regard to a remembered colour, and only for the exact
// text "true".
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
        // The recorded mode must come through unchanged; a row without one reads back as empty
        // text.
        EXPECT_EQ(Setting(L"viridelmode"), c.mode ? c.mode : L"");
    }
}

TEST_F(ColorMode, ModeHiddenByARewriteInAnotherProcessIsStillSeenOn)
{
    // Another process's write has emptied the file, and ends while the read waits.
    struct Case {
        const char *what;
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
        SetFileBytes("");
        // The callback plays the other process finishing its write: the first read finds an empty
        // file, the pause fills it, and the next read finds the mode on.
        pauses.duringPause = [this] {
            SetFileBytes("[eye]\r\nviridelmode=true\r\norirgb=123\r\n");
        };
        c.act();
        // Exactly one pause shows that the empty file was met and that one wait was enough.
        EXPECT_EQ(pauses.Pauses(), 1);
        EXPECT_EQ(RegistryText(kColors, L"Window"), c.registryAfter);
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), c.colourAfter);
    }
}

TEST(UserRegistry, WriterCreatesAMissingKeyAndStoresTheTextWithItsNull)
{
    const wchar_t key[] = L"Software\\OrvaneTest\\Missing";
    // Clearing the tree first makes the key truly missing, even if an earlier run stopped before
    // its own clean-up.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\OrvaneTest");
    EXPECT_EQ(WriteUserRegString(key, L"Window", L"204 232 207"), 0);
    DWORD bytes = 0;
    EXPECT_EQ(RegistryText(key, L"Window", &bytes), L"204 232 207");
    // "204 232 207" has 11 characters; with the null that is 12 of two bytes each, 24 in all.
    EXPECT_EQ(bytes, (11u + 1) * 2);
    EXPECT_EQ(WriteUserRegString(key, L"Window", L"255 255 255"), 0);  // an existing key
    EXPECT_EQ(RegistryText(key, L"Window"), L"255 255 255");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\OrvaneTest");
}

TEST(UserRegistry, MissingArgumentTouchesNothing)
{
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\OrvaneTest");
    EXPECT_EQ(WriteUserRegString(nullptr, L"v", L"t"), -3);
    EXPECT_EQ(WriteUserRegString(L"Software\\OrvaneTest", nullptr, L"t"), -3);
    EXPECT_EQ(WriteUserRegString(L"Software\\OrvaneTest", L"v", nullptr), -3);
    HKEY key = nullptr;
    // The key was deleted above, so failing to open it shows that none of the three refused calls
    // created it on the way.
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\OrvaneTest", 0, KEY_READ, &key),
              ERROR_SUCCESS);
}

}  // namespace
