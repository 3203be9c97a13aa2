// The main window in the test's own process, for what another process cannot see of it
// here: the messages it lets in from the daemon, which runs with lower rights than the
// elevated program. Wine has no integrity levels, so the system's filter call is watched.
#include "settings/settings_changed.h"
#include "settings/settings_store.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/settings_file.h"
#include "viridel/daemon_messages.h"
#include "viridel/main_wnd.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
    PumpMessages(200);
    EXPECT_EQ(window.Interval(), 7);
    EXPECT_EQ(window.RestTime(), 12);
    window.DestroyWindow();
}

}  // namespace
