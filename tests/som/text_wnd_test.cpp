/*
 * Feeds a text element mouse points and setter calls, and checks what it then reports to the host
 * it is attached to. The fixture pairs a recording host with one element: Attach lays out markup
 * and empties the host's log, Do turns a table row into one mouse call, and Commands picks the
 * sent commands out of the log. Expected values are taken from the laid-out runs, so they hold for
 * whatever fonts are installed. The shell test looks for a file on disk instead, since its link
 * sends the host no command.
 */
#include "som/text_wnd.h"

#include "som/fonts.h"
#include "tests/som/text_wnd_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs: 0 link "button:0x3ED", 1 plain, 2 link "button:1006", 3 link "BUTTON:1005".
const wchar_t kLinks[] =
    L"{&#a=button:0x3ED}确定{&#/a}普通{&#a=button:1006}取消{&#/a}{&#a=BUTTON:1005}好";
const int kNoRun = -1;

enum class Mouse { Move, Down, DoubleClick, Up, Leave };

struct MouseStep {
    Mouse what;
    int run;  // the point is this run's centre; kNoRun: a point outside the element
};

class TextWnd : public ::testing::Test {
protected:
    // The log is emptied last, so a test sees neither the creation nor the first layout, only what
    // its own actions cause.
    void Attach(const wchar_t *markup, DWORD flags = SOMWS_VISIBLE | SOMWS_AUTOSIZE)
    {
        m_text.Create(&m_host, flags, 7);
        m_text.SetText(markup);
        m_host.log.Clear();
    }

    // Reads the rectangles of the current layout, so the markup must be attached first and the run
    // must exist: the index is not checked.
    POINT At(int run) const
    {
        if (run == kNoRun)
            return POINT{-5, -5};
        const RECT &r = m_text.Runs()[run].rect;
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // Gives each kind of step a BOOL, so that a table can hold one expected result for all of
    // them. OnMouseLeave takes no point and its step counts as FALSE.
    BOOL Do(const MouseStep &step)
    {
        POINT pt = At(step.run);
        switch (step.what) {
        case Mouse::Move:
            return m_text.OnMouseMove(&pt);
        case Mouse::Down:
            return m_text.OnLButtonDown(&pt);
        case Mouse::DoubleClick:
            return m_text.OnLButtonDblClk(&pt);
        case Mouse::Up:
            return m_text.OnLButtonUp(&pt);
        case Mouse::Leave:
            m_text.OnMouseLeave();
            return FALSE;
        }
        return FALSE;
    }

    std::vector<std::string> Commands() const
    {
        std::vector<std::string> commands;
        for (const std::string &row : m_host.log.Rows()) {
            // A search that may start only at position 0 is a prefix test: a row with the word
            // further on is not taken.
            if (row.rfind("SendCommand", 0) == 0)
                commands.push_back(row);
        }
        return commands;
    }

    // Declared before the element, and so destroyed after it: the host outlives the element that
    // points to it.
    CRecordingManager m_host;
    CSomTextWnd m_text;
};

TEST_F(TextWnd, ClickActivatesTheLinkUnderThePointerWhenTheCaptureEnds)
{
    // 0x3ED is 3 * 256 + 14 * 16 + 13 = 1005, so runs 0 and 3 must send the same command though
    // one is hexadecimal and the other has its scheme in capitals. Where press and release fall on
    // different links, the one under the pointer at the release counts.
    const struct {
        const char *name;
        std::vector<MouseStep> steps;
        std::vector<std::string> commands;
    } cases[] = {
        {"click on a hex button link",
         {{Mouse::Move, 0}, {Mouse::Down, 0}, {Mouse::Up, 0}},
         {CommandLine(1005)}},
        {"click on a decimal button link",
         {{Mouse::Move, 3}, {Mouse::Down, 3}, {Mouse::Up, 3}},
         {CommandLine(1005)}},
        {"double click on a link",
         {{Mouse::Move, 2}, {Mouse::DoubleClick, 2}, {Mouse::Up, 2}},
         {CommandLine(1006)}},
        {"press a link, move onto plain text, release",
         {{Mouse::Move, 0}, {Mouse::Down, 0}, {Mouse::Move, 1}, {Mouse::Up, 1}},
         {}},
        {"press a link, release over another link",
         {{Mouse::Move, 0}, {Mouse::Down, 0}, {Mouse::Move, 2}, {Mouse::Up, 2}},
         {CommandLine(1006)}},
        {"press a link, the pointer leaves, release",
         {{Mouse::Move, 0},
          {Mouse::Down, 0},
          {Mouse::Leave, kNoRun},
          {Mouse::Move, kNoRun},
          {Mouse::Up, kNoRun}},
         {}},
        {"press plain text", {{Mouse::Move, 1}, {Mouse::Down, 1}, {Mouse::Up, 1}}, {}},
        {"release over a link that was not pressed", {{Mouse::Move, 2}, {Mouse::Up, 2}}, {}},
        {"press a link that was never hovered", {{Mouse::Down, 0}, {Mouse::Up, 0}}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the markup an element already has changes nothing, so from the second case on
        // the text must be emptied for Attach to lay it out anew.
        m_text.SetText(L"");
        Attach(kLinks);
        for (const MouseStep &step : c.steps)
            Do(step);
        EXPECT_EQ(Commands(), c.commands);
        // Holds for each case, also those that send no command: no press and no capture may
        // outlast the release.
        EXPECT_EQ(m_text.PressedRun(), -1);
        EXPECT_EQ(m_host.captureHolder, nullptr);
    }
}

TEST_F(TextWnd, HoverAndPressRepaintOnlyTheRunsTheyChange)
{
    // Comes before the table, whose redraw lines are made from the element's runs while the table
    // is initialized.
    Attach(kLinks);
    // The rows are one continuous story, not separate cases: each starts from the hover and press
    // the row before it left. Moving off pressed run 0 ends its hover but keeps the press. At the
    // release over run 2 the capture goes first, then run 0 is repainted, and only then is command
    // 1006 sent. A move outside the element leaves the hover at 2; it takes a leave to end it.
    const struct {
        MouseStep step;
        BOOL result;
        int hover, pressed;
        CallSequence calls;
    } steps[] = {
        {{Mouse::Move, 0}, FALSE, 0, -1, {{RedrawRunLine(m_text, 0)}}},
        // A move within the hovered run changes nothing, and repaints nothing.
        {{Mouse::Move, 0}, FALSE, 0, -1, {}},
        {{Mouse::Down, 0}, TRUE, 0, 0, {{RedrawRunLine(m_text, 0)}, {"SetWndCapture"}}},
        {{Mouse::Move, 1}, FALSE, -1, 0, {{RedrawRunLine(m_text, 0)}}},
        {{Mouse::Move, 2}, FALSE, 2, 0, {{RedrawRunLine(m_text, 2)}}},
        {{Mouse::Up, 2},
         FALSE,
         2,
         -1,
         {{"ReleaseWndCapture"},
          {"-> OnCaptureChanged"},
          {RedrawRunLine(m_text, 0)},
          {CommandLine(1006)}}},
        {{Mouse::Move, kNoRun}, FALSE, 2, -1, {}},
        {{Mouse::Leave, kNoRun}, FALSE, -1, -1, {{RedrawRunLine(m_text, 2)}}},
        {{Mouse::Leave, kNoRun}, FALSE, -1, -1, {}},
        {{Mouse::Down, 1}, FALSE, -1, -1, {}},
        {{Mouse::Down, kNoRun}, FALSE, -1, -1, {}},
    };
    int n = 0;
    for (const auto &s : steps) {
        std::string context = "step " + std::to_string(n++);
        // Only the log starts afresh with each step; the element keeps its state.
        m_host.log.Clear();
        EXPECT_EQ(Do(s.step), s.result) << context;
        EXPECT_EQ(m_text.HoverRun(), s.hover) << context;
        EXPECT_EQ(m_text.PressedRun(), s.pressed) << context;
        EXPECT_SEQUENCE(m_host.log, s.calls, context);
    }
}

TEST_F(TextWnd, HandCursorOverLinkRunsOnly)
{
    Attach(kLinks);
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    const struct {
        int run;
        BOOL set;
    } cases[] = {{0, TRUE}, {1, FALSE}, {2, TRUE}, {3, TRUE}, {kNoRun, FALSE}};
    for (const auto &c : cases) {
        // Puts the arrow back, or the hand set for run 0 would still be there for run 1 and look
        // like a wrong answer.
        SetCursor(arrow);
        POINT pt = At(c.run);
        EXPECT_EQ(m_text.OnSetCursor(&pt), c.set) << "run " << c.run;
        EXPECT_EQ(GetCursor(), c.set ? hand : arrow) << "run " << c.run;
    }
}

// The log lines that depend on the element's content, filled in around each action.
const char kSizeNow[] = "<size after>";
// The redraw of a pressed run names the run of the old markup, so its line has to be made before
// the action, while the size can be known only after it.
const char kPressedBefore[] = "<pressed run before>";

TEST_F(TextWnd, SettersLayOutAndRedrawOnlyOnChange)
{
    const struct {
        const char *name;
        bool pressFirst;
        // A plain function pointer: the lambdas can convert to it because they capture nothing,
        // and kLinks needs no capture.
        void (*act)(CSomTextWnd &);
        std::vector<std::string> calls;
    } cases[] = {
        {"the current markup again", false, [](CSomTextWnd &t) { t.SetText(kLinks); }, {}},
        {"new markup",
         false,
         [](CSomTextWnd &t) { t.SetText(L"新的"); },
         {kSizeNow, RedrawAllLine()}},
        {"null markup",
         false,
         [](CSomTextWnd &t) { t.SetText(nullptr); },
         {SizeLine(0, 0), RedrawAllLine()}},
        {"new markup during a press",
         true,
         [](CSomTextWnd &t) { t.SetText(L"新的"); },
         {"ReleaseWndCapture", "-> OnCaptureChanged", kPressedBefore, kSizeNow, RedrawAllLine()}},
        {"a new text colour",
         false,
         [](CSomTextWnd &t) { t.SetColor(RGB(1, 2, 3)); },
         {RedrawAllLine()}},
        {"the current text colour", false, [](CSomTextWnd &t) { t.SetColor(RGB(0, 0, 0)); }, {}},
        // Also repainted where the size stays the same (a label of a fixed size).
        {"a default font",
         false,
         [](CSomTextWnd &t) { t.SetFont(SomFonts[SOMFONT_16]); },
         {kSizeNow, RedrawAllLine()}},
        {"the current default font",
         false,
         [](CSomTextWnd &t) { t.SetFont(SomFonts[SOMFONT_12]); },
         {}},
    };
    for (const auto &c : cases) {
        // Brings the element back to a known text, font and colour. The rows that set a current
        // value expect no calls, which holds only if the row before has left nothing behind.
        m_text.SetText(L"");
        m_text.SetFont(SomFonts[SOMFONT_12]);
        m_text.SetColor(RGB(0, 0, 0));
        Attach(kLinks);
        if (c.pressFirst) {
            POINT pt = At(0);
            // Pressed without a move before it, so no run is hovered; the press alone must take
            // the capture that the new markup then has to release.
            m_text.OnLButtonDown(&pt);
            m_host.log.Clear();
        }
        std::string pressedBefore = RedrawRunLine(m_text, 0);
        c.act(m_text);

        // The element's size is the farthest right and bottom edge of its runs: runs ending at
        // (30, 16) and (50, 14) give 50 x 16, and no runs give 0 x 0.
        int width = 0, height = 0;
        for (const SomTextRun &run : m_text.Runs()) {
            width = std::max(width, static_cast<int>(run.rect.right));
            height = std::max(height, static_cast<int>(run.rect.bottom));
        }
        CallSequence expected;
        for (const std::string &row : c.calls) {
            if (row == kSizeNow)
                expected.push_back({SizeLine(width, height)});
            else if (row == kPressedBefore)
                expected.push_back({pressedBefore});
            else
                expected.push_back({row});
        }
        EXPECT_SEQUENCE(m_host.log, expected, c.name);
        EXPECT_EQ(m_text.HoverRun(), -1) << c.name;
        EXPECT_EQ(m_text.PressedRun(), -1) << c.name;
    }
}

TEST_F(TextWnd, RunsSitSideBySideAlignedAtTheirBottoms)
{
    // Measured, not assumed: cell heights differ between font engines.
    const struct {
        int first, second;
    } pairs[] = {
        {SOMFONT_11, SOMFONT_13}, {SOMFONT_12_BOLD, SOMFONT_16}, {SOMFONT_16_BOLD, SOMFONT_11}};
    for (const auto &p : pairs) {
        SIZE first = {}, second = {};
        MeasureText(SomFonts[p.first], -1, L"Ab", &first);
        MeasureText(SomFonts[p.second], -1, L"小时", &second);
        // Markup counts fonts from 1 and SomFonts from 0, hence the + 1 on both indices.
        std::wstring markup = L"{&#font=" + std::to_wstring(p.first + 1) + L"}Ab{&#font=" +
                              std::to_wstring(p.second + 1) + L"}小时";
        m_text.SetText(L"");
        m_text.Create(&m_host, SOMWS_VISIBLE | SOMWS_AUTOSIZE, 7);
        // Emptied between Create and SetText, so that the log holds just the one resize and redraw
        // of the new text.
        m_host.log.Clear();
        m_text.SetText(markup.c_str());

        const LONG height = std::max(first.cy, second.cy);
        SCOPED_TRACE(testing::Message() << "fonts " << p.first << ", " << p.second << ": heights "
                                        << first.cy << ", " << second.cy);
        ASSERT_EQ(m_text.Runs().size(), 2u);
        // With heights 14 and 18 the line is 18 high: the first run spans 4 to 18, the second 0 to
        // 18, and the second starts where the first ends.
        const RECT expected[] = {{0, height - first.cy, first.cx, height},
                                 {first.cx, height - second.cy, first.cx + second.cx, height}};
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(EqualRect(&m_text.Runs()[i].rect, &expected[i])) << "run " << i;
        }
        EXPECT_SEQUENCE(m_host.log,
                        (CallSequence{{SizeLine(first.cx + second.cx, height)}, {RedrawAllLine()}}),
                        "autosize");
    }
}

TEST_F(TextWnd, AutosizeFollowsTheContentWithinTheWidthLimit)
{
    // Created with no text: the element becomes 0 x 0 and turns transparent.
    m_text.Create(&m_host, SOMWS_VISIBLE | SOMWS_AUTOSIZE, 7);
    EXPECT_SEQUENCE(m_host.log, (CallSequence{{"AddWnd"}, {SizeLine(0, 0)}}), "create");
    EXPECT_EQ(m_text.Flags(), DWORD(SOMWS_VISIBLE | SOMWS_AUTOSIZE | SOMWS_TRANSPARENT));

    m_text.SetText(L"a rather long line of text");
    // Taken before the limit is set: the limit is to cut the width to 10 and leave the height as
    // it was.
    int height = m_text.Runs()[0].rect.bottom;
    m_host.log.Clear();
    m_text.SetMaxWidth(10);
    EXPECT_SEQUENCE(m_host.log, (CallSequence{{SizeLine(10, height)}, {RedrawAllLine()}}),
                    "limited");
    m_host.log.Clear();
    m_text.SetMaxWidth(10);
    EXPECT_SEQUENCE(m_host.log, CallSequence{}, "the same limit again");

    // Without SOMWS_AUTOSIZE the element keeps the size its window gave it.
    CSomTextWnd fixed;
    fixed.Create(&m_host, SOMWS_VISIBLE, 8);
    // Both elements share the host, so this drops the calls of the second one's creation.
    m_host.log.Clear();
    fixed.SetText(L"text");
    EXPECT_SEQUENCE(m_host.log, (CallSequence{{RedrawAllLine()}}), "not autosized");
}

// A link that is no button is opened with the shell. The target here is a batch file the
// test writes, so that opening it is harmless and leaves a mark: it creates a file.
TEST_F(TextWnd, OtherLinksAreOpenedWithTheShell)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The folder stays: the batch file's console may still be ending when the test does.
    std::wstring folder = std::wstring(temp) + L"text_wnd_link";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring script = folder + L"\\opened.bat";
    std::wstring mark = folder + L"\\opened.txt";
    // A mark left by an earlier run would pass for this one's, so it goes before the click.
    DeleteFileW(mark.c_str());
    HANDLE file = CreateFileW(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // %~dp0 is the batch file's own folder with its closing backslash, so the mark lands beside
    // the script whatever the current directory is.
    const char body[] = "@echo opened>\"%~dp0opened.txt\"\r\n";
    DWORD written = 0;
    WriteFile(file, body, sizeof(body) - 1, &written, nullptr);
    // The file was opened without sharing, so it has to be closed before the shell can read it.
    CloseHandle(file);

    Attach((L"{&#a=" + script + L"}打开").c_str());
    Do({Mouse::Move, 0});
    Do({Mouse::Down, 0});
    Do({Mouse::Up, 0});
    EXPECT_TRUE(Commands().empty());

    bool opened = false;
    // The batch file runs in a process of its own, so the mark is waited for: up to 100 looks, 100
    // ms apart, about ten seconds.
    for (int i = 0; i < 100 && !opened; ++i) {
        opened = GetFileAttributesW(mark.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (!opened)
            Sleep(100);
    }
    EXPECT_TRUE(opened) << "the batch file did not run";
}

}  // namespace
