/*
 * Pins down how ParseMarkup cuts a string into runs of text, font, colour and link, and how
 * ParseButtonLink reads a command number from a link target. A table pairs each markup string with
 * the runs it must give, in order, and one loop compares the two vectors whole. The comparison and
 * the printer defined first let GoogleTest compare such vectors and show a readable difference.
 * Button links have a small table of their own.
 */
#include "som/markup.h"

#include "som/fonts.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

// Stands outside the unnamed namespace so that std::vector's own comparison finds it by
// argument-dependent lookup.
bool operator==(const SomMarkupRun &a, const SomMarkupRun &b)
{
    return a.text == b.text && a.font == b.font && a.color == b.color && a.link == b.link;
}

// GoogleTest finds this by the same lookup. A default colour of -1 shows as 0xffffffff, and
// std::dec puts the stream back so that later numbers in the message are decimal.
void PrintTo(const SomMarkupRun &r, std::ostream *os)
{
    *os << "{" << ::testing::PrintToString(r.text) << ", font " << r.font << ", color 0x"
        << std::hex << r.color << std::dec << ", link " << ::testing::PrintToString(r.link) << "}";
}

namespace {

// An explicit "{&#color=-1}" gives this same value, so a run can't tell it from no colour at all.
const int kDefault = -1;  // default font, or default colour

SomMarkupRun Run(const wchar_t *text, int font, int color, const wchar_t *link = L"")
{
    return {text, font, color, link};
}

struct MarkupCase {
    const wchar_t *markup;
    std::vector<SomMarkupRun> runs;
};

// Closing tags are matched by how they begin: "/abc" closes a link and "/colorful" closes a
// colour, yet "/ACOLOR" must end only the link colour and leave the link open. A closing tag with
// nothing open has no effect. An unknown tag still splits the text, so two neighbouring runs can
// have equal style. An empty link target counts as no link, which is why "{&#color=9}{&#a=}n"
// keeps text colour 9.
const MarkupCase kMarkupCases[] = {
    {L"", {}},
    {L"plain", {Run(L"plain", kDefault, kDefault)}},
    {L"两段{&#noSuchTag=1}文字",
     {Run(L"两段", kDefault, kDefault), Run(L"文字", kDefault, kDefault)}},
    {L"{&#}a{&#}", {Run(L"a", kDefault, kDefault)}},
    // A tag needs a "}" after its "{"; without one the would-be tag is text of the current run.
    {L"ab{&#color=255", {Run(L"ab{&#color=255", kDefault, kDefault)}},
    {L"x{&#color=255}y{&#/color",
     {Run(L"x", kDefault, kDefault), Run(L"y{&#/color", kDefault, 255)}},
    {L"a}{&#b", {Run(L"a}{&#b", kDefault, kDefault)}},
    {L"{&#a=http://h/{&#color=1}y}", {Run(L"y}", kDefault, kDefault, L"http://h/{&#color=1")}},
    // Colour numbers: hex after "#" or "0x", else decimal, as wcstol reads them.
    {L"{&#color=#0000FF}r", {Run(L"r", kDefault, 0x0000FF)}},
    {L"{&#color=0x0000ff}r", {Run(L"r", kDefault, 0x0000FF)}},
    {L"{&#COLOR=0X0000FF}r", {Run(L"r", kDefault, 0x0000FF)}},
    {L"{&#color=255}r", {Run(L"r", kDefault, 0x0000FF)}},
    {L"{&#color=-1}r", {Run(L"r", kDefault, kDefault)}},
    {L"{&#color=}r", {Run(L"r", kDefault, 0)}},
    {L"{&#color=green}r", {Run(L"r", kDefault, 0)}},
    {L"{&#color= 12px}r", {Run(L"r", kDefault, 12)}},
    {L"{&#color=0xFFFFFFFF}r", {Run(L"r", kDefault, INT_MAX)}},
    {L"{&#color=-99999999999}r", {Run(L"r", kDefault, INT_MIN)}},
    // Links keep their target exactly as written and take their colour from the link-colour
    // stack only.
    {L"{&#a=button:%d}确定", {Run(L"确定", kDefault, kDefault, L"button:%d")}},
    {L"{&#A=Button:0x3ED}ok", {Run(L"ok", kDefault, kDefault, L"Button:0x3ED")}},
    {L"{&#a=x}{&#acolor=0x00ff00}g{&#color=255}h",
     {Run(L"g", kDefault, 0x00FF00, L"x"), Run(L"h", kDefault, 0x00FF00, L"x")}},
    {L"{&#acolor=0x00ff00}t", {Run(L"t", kDefault, kDefault)}},
    {L"{&#acolor=0x00ff00}{&#a=x}l", {Run(L"l", kDefault, 0x00FF00, L"x")}},
    {L"{&#a=x}{&#acolor=1}l{&#/acolor}m{&#/a}n",
     {Run(L"l", kDefault, 1, L"x"), Run(L"m", kDefault, kDefault, L"x"),
      Run(L"n", kDefault, kDefault)}},
    {L"{&#a=x}{&#a=y}l{&#/ACOLOR}m{&#/a}n",
     {Run(L"l", kDefault, kDefault, L"y"), Run(L"m", kDefault, kDefault, L"y"),
      Run(L"n", kDefault, kDefault, L"x")}},
    {L"{&#a=x}l{&#/abc}n", {Run(L"l", kDefault, kDefault, L"x"), Run(L"n", kDefault, kDefault)}},
    {L"{&#color=9}{&#a=}n", {Run(L"n", kDefault, 9)}},
    {L"{&#color=255}a{&#/colorful}b", {Run(L"a", kDefault, 255), Run(L"b", kDefault, kDefault)}},
    // Fonts 1 to 8 are entries 0 to 7; any other number pushes nothing, so a later "/font"
    // pops whatever is on top.
    {L"{&#font=9}a{&#/font}b", {Run(L"a", kDefault, kDefault), Run(L"b", kDefault, kDefault)}},
    {L"{&#font=6}{&#font=0}a{&#/font}b",
     {Run(L"a", SOMFONT_13_BOLD, kDefault), Run(L"b", kDefault, kDefault)}},
    {L"{&#font=1}a{&#FONT=8}b",
     {Run(L"a", SOMFONT_11, kDefault), Run(L"b", SOMFONT_16_BOLD, kDefault)}},
    {L"{&#font=5}A{&#font=7}B", {Run(L"A", SOMFONT_13, kDefault), Run(L"B", SOMFONT_16, kDefault)}},
    {L"{&#/color}{&#/font}{&#/a}{&#/acolor}a{&#color=255}b{&#/color}{&#/color}c",
     {Run(L"a", kDefault, kDefault), Run(L"b", kDefault, 255), Run(L"c", kDefault, kDefault)}},
    // The strings of the windows, formatted.
    {L"{&#color=0x60606a}您已经连续使用电脑{&#font=6}{&#color=0x246ce3} 2 "
     L"{&#/color}{&#/font}个小时{&#/color}",
     {Run(L"您已经连续使用电脑", kDefault, 0x60606A), Run(L" 2 ", SOMFONT_13_BOLD, 0x246CE3),
      Run(L"个小时", kDefault, 0x60606A)}},
    {L"{&#a=button:1005}确定", {Run(L"确定", kDefault, kDefault, L"button:1005")}},
};

TEST(Markup, ParsesIntoRunsOfEqualStyle)
{
    for (const MarkupCase &c : kMarkupCases) {
        EXPECT_EQ(ParseMarkup(c.markup), c.runs)
            << ::testing::PrintToString(std::wstring(c.markup));
    }
}

TEST(Markup, NullIsEmpty)
{
    EXPECT_TRUE(ParseMarkup(nullptr).empty());
}

// The number is hex after "0x" (0x3ED = 3 x 256 + 14 x 16 + 13 = 1005), else decimal. "#3ED" gives
// 0 here, although colours do take "#" as hex. The 70000 row shows that a command is not cut to 16
// bits.
TEST(Markup, ButtonLinksNameTheirCommand)
{
    struct Case {
        const wchar_t *link;
        bool isButton;
        int command;
    } cases[] = {
        {L"button:0x3ED", true, 1005},
        {L"button:1005", true, 1005},
        {L"BUTTON:0X3ed", true, 1005},
        {L"button:70000", true, 70000},
        {L"button: 12", true, 12},
        {L"button:#3ED", true, 0},
        {L"button:", true, 0},
        {L"butto", false, 0},
        {L"http://example.invalid/", false, 0},
    };
    for (const Case &c : cases) {
        // Starts again at 0 for each row, so a number left from the row before can't satisfy the
        // check.
        int command = 0;
        EXPECT_EQ(ParseButtonLink(c.link, &command), c.isButton)
            << ::testing::PrintToString(std::wstring(c.link));
        EXPECT_EQ(command, c.command) << ::testing::PrintToString(std::wstring(c.link));
    }
}

}  // namespace
