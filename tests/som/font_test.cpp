// The shared font table and MeasureText, against the platform's own font descriptions and
// text extents.
#include "som/fonts.h"
#include "som/som_resources.h"
#include "tests/fixtures/som_drawing_resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

::testing::Environment *const DrawingResources =
    ::testing::AddGlobalTestEnvironment(new SomDrawingResourcesEnvironment);

LOGFONTW Describe(HGDIOBJ font)
{
    LOGFONTW description = {};
    EXPECT_EQ(GetObjectW(font, sizeof(description), &description),
              static_cast<int>(sizeof(description)));
    return description;
}

TEST(SomFonts, EightTahomaEntriesAtFourHeightsNormalAndBold)
{
    const LOGFONTW gui = Describe(GetStockObject(DEFAULT_GUI_FONT));
    const struct {
        int entry;
        LONG height, weight;
    } cases[] = {
        {SOMFONT_11, -11, gui.lfWeight}, {SOMFONT_11_BOLD, -11, 700}, {SOMFONT_12, -12, 400},
        {SOMFONT_12_BOLD, -12, 700},     {SOMFONT_13, -13, 400},      {SOMFONT_13_BOLD, -13, 700},
        {SOMFONT_16, -16, 400},          {SOMFONT_16_BOLD, -16, 700},
    };
    for (const auto &c : cases) {
        ASSERT_NE(SomFonts[c.entry], nullptr) << "entry " << c.entry;
        LOGFONTW font = Describe(SomFonts[c.entry]);
        EXPECT_EQ(font.lfHeight, c.height) << "entry " << c.entry;
        EXPECT_EQ(font.lfWeight, c.weight) << "entry " << c.entry;
        EXPECT_STREQ(font.lfFaceName, L"Tahoma") << "entry " << c.entry;
        // Everything else is the default GUI font's.
        LOGFONTW expected = gui;
        expected.lfHeight = c.height;
        expected.lfWeight = c.weight;
        std::memcpy(expected.lfFaceName, font.lfFaceName, sizeof(font.lfFaceName));
        EXPECT_EQ(std::memcmp(&font, &expected, sizeof(font)), 0) << "entry " << c.entry;
    }
}

TEST(SomFonts, MeasureTextAgreesWithThePlatformAndRestoresTheFont)
{
    HDC screen = GetDC(nullptr);
    // A font of our own in the shared DC, so that "restored" cannot mean "left alone".
    HFONT before = CreateFontW(-20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ original = SelectObject(SomMemDC, before);
    const struct {
        int entry;
        const wchar_t *text;
        int length;    // -1: up to the NUL
        int measured;  // UTF-16 units the platform is asked to measure
    } cases[] = {
        {SOMFONT_12, L"Settings", -1, 8},  {SOMFONT_12, L"a b  c", -1, 6},
        {SOMFONT_12, L"a b  c", 4, 4},  // "a b " with its trailing space
        {SOMFONT_13_BOLD, L"12:34", 2, 2}, {SOMFONT_16_BOLD, L"休息一下", -1, 4},
        {SOMFONT_11, L"", -1, 0},
    };
    for (const auto &c : cases) {
        const std::string context = "entry " + std::to_string(c.entry) + ", length " +
                                    std::to_string(c.length) + ", measured " +
                                    std::to_string(c.measured);
        SIZE size = {-1, -1};
        const int width = MeasureText(SomFonts[c.entry], c.length, c.text, &size);
        HGDIOBJ old = SelectObject(screen, SomFonts[c.entry]);
        SIZE want = {};
        ASSERT_TRUE(GetTextExtentPoint32W(screen, c.text, c.measured, &want)) << context;
        SelectObject(screen, old);
        EXPECT_EQ(width, want.cx) << context;
        EXPECT_EQ(size.cx, want.cx) << context;
        EXPECT_EQ(size.cy, want.cy) << context;
        EXPECT_EQ(GetCurrentObject(SomMemDC, OBJ_FONT), before) << context;
    }
    SelectObject(SomMemDC, original);
    DeleteObject(before);
    ReleaseDC(nullptr, screen);
    // An explicit length counts UTF-16 units, not the whole string.
    EXPECT_LT(MeasureText(SomFonts[SOMFONT_12], 1, L"ab", nullptr),
              MeasureText(SomFonts[SOMFONT_12], 2, L"ab", nullptr));
}

}  // namespace
