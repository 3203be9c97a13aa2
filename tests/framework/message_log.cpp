/*
 * Compares what test windows received with the rows a test expects, and describes the first
 * difference together with the whole log. Windows append to one global log, so a test clears it
 * just before the step it observes. The logging window class adds a "default" row for each message
 * that reaches its procedure and then passes it to DefWindowProcW; it has to be registered before
 * a class built on it is created. Draining the message queue lets a test begin without leftovers
 * from window creation.
 */
#include "tests/framework/message_log.h"

#include <cstdio>

CMessageLog g_log;

const wchar_t kLoggingBaseClass[] = L"FwLoggingBase";

namespace {

std::string MessageName(UINT msg)
{
    static const struct {
        UINT msg;
        const char *name;
    } names[] = {
        {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_NOTIFY, "WM_NOTIFY"},
        {WM_PASTE, "WM_PASTE"},
        {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
        {WM_SETFONT, "WM_SETFONT"},
        {WM_INITDIALOG, "WM_INITDIALOG"},
        {WM_TIMER, "WM_TIMER"},
        {WM_CHAR, "WM_CHAR"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_CTLCOLOREDIT, "WM_CTLCOLOREDIT"},
    };
    for (const auto &n : names) {
        if (n.msg == msg)
            return n.name;
    }
    char text[32];
    // The higher base is tested first, because WM_APP (0x8000) also lies above WM_USER + 0x1c00
    // (0x2000). So 0x8002 prints as "WM_APP+2" and 0x2111 as "OCM__BASE+0x0111".
    if (msg >= WM_APP)
        snprintf(text, sizeof(text), "WM_APP+%u", msg - WM_APP);
    else if (msg >= WM_USER + 0x1c00)
        snprintf(text, sizeof(text), "OCM__BASE+0x%04x", msg - (WM_USER + 0x1c00));
    else
        snprintf(text, sizeof(text), "0x%04x", msg);
    return text;
}

bool Matches(const LoggedCall &call, const ExpectedCall &row)
{
    return call.who == row.who && call.msg == row.msg &&
           (!(row.flags & kWParam) || call.wParam == row.wParam);
}

LRESULT CALLBACK LoggingBaseProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Logged before the call, so messages that DefWindowProcW sends in turn come after this row.
    g_log.Add("default", msg, wParam);
    return ::DefWindowProcW(hWnd, msg, wParam, lParam);
}

}  // namespace

std::string CMessageLog::Dump() const
{
    std::string text;
    for (const LoggedCall &call : m_calls) {
        char wParam[24];
        snprintf(wParam, sizeof(wParam), "%#lx", static_cast<unsigned long>(call.wParam));
        text += "  " + call.who + " " + MessageName(call.msg) + " wParam " + wParam + "\n";
    }
    return text;
}

::testing::AssertionResult MatchesSequence(const CMessageLog &log,
                                           const std::vector<ExpectedCall> &expected,
                                           const std::string &context)
{
    const std::vector<LoggedCall> &calls = log.Calls();
    size_t c = 0, e = 0;
    std::string problem;
    // Call index c moves on a match, row index e on a match or a skipped optional row. With rows A
    // (optional), B and a log of just B, A is skipped at c = 0 and B then matches call 0. A
    // matching optional row is used up at once, with no going back.
    while (e < expected.size() && problem.empty()) {
        const ExpectedCall &row = expected[e];
        if (c < calls.size() && Matches(calls[c], row)) {
            ++c;
            ++e;
        } else if (row.flags & kOptional) {
            ++e;
        } else {
            problem = "expected " + std::string(row.who) + " " + MessageName(row.msg) +
                      (c < calls.size() ? " at call " + std::to_string(c) : " after the end");
        }
    }
    // Calls left over fail as well, so an empty expected list demands an empty log.
    if (problem.empty() && c < calls.size())
        problem = "unexpected call " + std::to_string(c);
    if (problem.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << context << ": " << problem << "; the log was:\n"
                                         << log.Dump();
}

void RegisterLoggingBaseClass()
{
    WNDCLASSEXW wc = {};
    // An earlier test in the process may have registered the class, so repeated calls return here.
    if (::GetClassInfoExW(::GetModuleHandleW(nullptr), kLoggingBaseClass, &wc))
        return;
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = LoggingBaseProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kLoggingBaseClass;
    ::RegisterClassExW(&wc);
}

void PumpMessages()
{
    MSG msg;
    // Returns as soon as the queue is empty, without waiting. It would also swallow a WM_QUIT, so
    // it belongs before PostQuitMessage.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}
