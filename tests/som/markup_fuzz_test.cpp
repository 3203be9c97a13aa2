/*
 * Builds random strings from markup fragments and checks that the run texts of ParseMarkup, joined
 * in order, equal what RemoveCompleteTags leaves of the same string; no run may be empty or have a
 * font outside -1 to 7.
 */
#include "som/markup.h"
#include "tests/fixtures/markup_shown_text.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The tag opener is listed three times and the closer twice, so they are drawn more often and more
// strings hold whole tags.
const wchar_t *const kPieces[] = {
    L"{&#",    L"{&#",    L"{&#",     L"}",       L"}",     L"a=",     L"/a",
    L"color=", L"/color", L"acolor=", L"/acolor", L"font=", L"/font",  L"button:",
    L"#",      L"0x",     L"0X",      L"-",       L" ",     L"0",      L"1",
    L"5",      L"6",      L"9",       L"ff",      L"F",     L"z",      L"{",
    L"&",      L"&#",     L"确",      L"定",      L"小时",  L"\u00e9",
};

TEST(MarkupFuzz, RandomMarkupShowsExactlyItsTextOutsideTags)
{
    // The seed is fixed so that a failing string comes up again.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<size_t> piece(0, sizeof(kPieces) / sizeof(kPieces[0]) - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 50000; ++round) {
        std::wstring markup;
        for (int n = length(random); n > 0; --n)
            markup += kPieces[piece(random)];

        std::wstring shown;
        for (const SomMarkupRun &run : ParseMarkup(markup.c_str())) {
            ASSERT_FALSE(run.text.empty()) << ::testing::PrintToString(markup);
            ASSERT_GE(run.font, -1) << ::testing::PrintToString(markup);
            ASSERT_LT(run.font, 8) << ::testing::PrintToString(markup);
            shown += run.text;
        }
        ASSERT_EQ(shown, RemoveCompleteTags(markup)) << ::testing::PrintToString(markup);
    }
}

}  // namespace
