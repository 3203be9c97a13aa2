// Opening web pages, with the test prefix's recording browser. Under Wine every process is
// elevated and Wine's desktop process offers the shell's window list, so the real calls take
// the desktop's way; the seam over the three calls takes the others: a program that is not
// elevated, and a desktop process that cannot be reached.
#include "tests/fixtures/browser_recorder.h"
#include "tests/fixtures/wait_until.h"
#include "viridel/web_page.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

const wchar_t kPage[] = L"https://www.example.com/orvane/web-page-test?a=1&b=2";

// What the seam saw.
int g_desktopCalls, g_shellExecuteCalls;
SHELLEXECUTEINFOW g_asked;

HRESULT CountDesktopCall(const wchar_t *url)
{
    ++g_desktopCalls;
    return OpenThroughDesktopShell(url);
}
HRESULT UnreachableDesktop(const wchar_t *)
{
    ++g_desktopCalls;
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}
BOOL WINAPI RecordShellExecute(SHELLEXECUTEINFOW *info)
{
    ++g_shellExecuteCalls;
    g_asked = *info;
    return ShellExecuteExW(info);
}
BOOL WINAPI RefusingShellExecute(SHELLEXECUTEINFOW *info)
{
    ++g_shellExecuteCalls;
    g_asked = *info;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

TEST(WebPage, IsOpenedUnelevatedThroughTheDesktopProcessWhenElevatedOtherwiseByShellExecute)
{
    enum Desktop { REACHABLE, UNREACHABLE };
    const struct {
        const char *what;
        bool elevated;
        Desktop desktop;
        BOOL(WINAPI *shellExecute)(SHELLEXECUTEINFOW *);
        WebPageRoute route;
        int desktopCalls, shellExecuteCalls;
    } cases[] = {
        {"elevated", true, REACHABLE, RecordShellExecute, WebPageRoute::DESKTOP_SHELL, 1, 0},
        {"not elevated", false, REACHABLE, RecordShellExecute, WebPageRoute::SHELL_EXECUTE, 0, 1},
        {"elevated, no desktop process", true, UNREACHABLE, RecordShellExecute,
         WebPageRoute::SHELL_EXECUTE, 1, 1},
        {"neither way takes it", true, UNREACHABLE, RefusingShellExecute, WebPageRoute::NONE, 1, 1},
    };
    const WebPageCalls saved = g_webPageCalls;
    // The real answer, before the seam takes it over: Wine runs every program elevated.
    ASSERT_TRUE(IsProcessElevated());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CBrowserRecorder browser;
        g_desktopCalls = g_shellExecuteCalls = 0;
        g_asked = SHELLEXECUTEINFOW{};
        g_webPageCalls.isElevated = c.elevated ? +[] { return true; } : +[] { return false; };
        g_webPageCalls.openThroughDesktopShell =
            c.desktop == REACHABLE ? CountDesktopCall : UnreachableDesktop;
        g_webPageCalls.shellExecuteEx = c.shellExecute;
        EXPECT_EQ(OpenWebPage(kPage), c.route);
        g_webPageCalls = saved;
        EXPECT_EQ(g_desktopCalls, c.desktopCalls);
        EXPECT_EQ(g_shellExecuteCalls, c.shellExecuteCalls);
        if (c.shellExecuteCalls) {
            // The program may end right after: the shell must hand the page on first.
            EXPECT_TRUE(g_asked.fMask & SEE_MASK_NOASYNC);
            EXPECT_STREQ(g_asked.lpVerb, L"open");
            EXPECT_STREQ(g_asked.lpFile, kPage);
        }
        const std::vector<std::wstring> opened = c.route == WebPageRoute::NONE
                                                     ? std::vector<std::wstring>{}
                                                     : std::vector<std::wstring>{kPage};
        if (!opened.empty()) {
            EXPECT_TRUE(WaitUntil([&] { return !browser.Pages().empty(); }, 10000));
        }
        EXPECT_EQ(browser.Pages(), opened);
    }
}

TEST(WebPage, NoAddressOpensNothing)
{
    EXPECT_EQ(OpenWebPage(nullptr), WebPageRoute::NONE);
    EXPECT_EQ(OpenWebPage(L""), WebPageRoute::NONE);
}

}  // namespace
