// Opening web pages, with the test prefix's recording browser. Under Wine every process is
// elevated and Wine's desktop process offers the shell's window list, so the real calls take
// the desktop's way; the seam over the three calls takes the others: a program that is not
// elevated, and a desktop process that cannot be reached, where an elevated program shows
// the address instead of opening anything.
#include "tests/fixtures/browser_recorder.h"
#include "tests/fixtures/wait_until.h"
#include "viridel/web_address_dlg.h"
#include "viridel/web_page.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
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

std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *chars = static_cast<const wchar_t *>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM found)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"#32770") == 0 && IsWindowVisible(window))
        *reinterpret_cast<HWND *>(found) = window;
    return TRUE;
}

// While it lives, looks from a thread of its own for the box that shows an address, opened
// by the thread that made the reader. It reads the box as a user meets it (the address, in
// a box that cannot be typed in, selected and focused so that Ctrl+C copies it), presses
// the copy button, and closes the box.
class CAddressBoxReader {
public:
    CAddressBoxReader() : m_owner(GetCurrentThreadId()), m_thread([this] { Read(); }) {}
    ~CAddressBoxReader() { Finish(); }
    // After the call that may show the box has returned.
    bool Shown()
    {
        Finish();
        return m_shown;
    }

    std::wstring address, copied;
    bool readOnly = false, selectedAndFocused = false;

private:
    void Finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    void Read()
    {
        HWND box = nullptr;
        WaitUntil(
            [&] {
                EnumThreadWindows(m_owner, FindVisibleDialog, reinterpret_cast<LPARAM>(&box));
                return box != nullptr || m_stop;
            },
            10000);
        if (!box)
            return;
        m_shown = true;
        HWND edit = GetDlgItem(box, CWebAddressDlg::ID_ADDRESS);
        wchar_t text[512] = {};
        GetWindowTextW(edit, text, 512);
        address = text;
        readOnly = (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0;
        DWORD start = 1, end = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        GUITHREADINFO gui = {sizeof gui};
        GetGUIThreadInfo(m_owner, &gui);
        selectedAndFocused = gui.hwndFocus == edit && start == 0 && end == address.size();
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        SendDlgItemMessageW(box, CWebAddressDlg::ID_COPY, BM_CLICK, 0, 0);
        copied = ClipboardText();
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }

    DWORD m_owner;
    std::atomic<bool> m_stop{false};
    bool m_shown = false;
    std::thread m_thread;
};

TEST(WebPage, ElevatedTakesTheDesktopProcessOrShowsTheAddressAndUnelevatedTakesShellExecute)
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
        // The shell would start the user's handler with administrator rights.
        {"elevated, no desktop process", true, UNREACHABLE, RecordShellExecute,
         WebPageRoute::ADDRESS_SHOWN, 1, 0},
        {"not elevated, the shell refuses", false, UNREACHABLE, RefusingShellExecute,
         WebPageRoute::NONE, 0, 1},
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
        CAddressBoxReader box;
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
        const bool opens =
            c.route == WebPageRoute::DESKTOP_SHELL || c.route == WebPageRoute::SHELL_EXECUTE;
        if (opens) {
            EXPECT_TRUE(WaitUntil([&] { return !browser.Pages().empty(); }, 10000));
        }
        EXPECT_EQ(browser.Pages(),
                  opens ? std::vector<std::wstring>{kPage} : std::vector<std::wstring>{});
        const bool shown = c.route == WebPageRoute::ADDRESS_SHOWN;
        EXPECT_EQ(box.Shown(), shown);
        if (shown) {
            EXPECT_EQ(box.address, kPage);
            EXPECT_TRUE(box.readOnly);
            EXPECT_TRUE(box.selectedAndFocused) << "Ctrl+C would not copy the whole address";
            EXPECT_EQ(box.copied, kPage) << "the copy button";
        }
    }
}

TEST(WebPage, NoAddressOpensNothing)
{
    EXPECT_EQ(OpenWebPage(nullptr), WebPageRoute::NONE);
    EXPECT_EQ(OpenWebPage(L""), WebPageRoute::NONE);
}

}  // namespace
