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
    if (msg >= WM_APP)
        snprintf(text, sizeof(text), "WM_APP+%u", msg - WM_APP);
    else if (msg >= WM_USER + 0x1c00)
        snprintf(text, sizeof(text), "OCM__BASE+0x%04x", msg - (WM_USER + 0x1c00));
    else
        snprintf(text, sizeof(text), "0x%04x", msg);
    return text;
}

LRESULT CALLBACK LoggingBaseProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_log.Add("default", msg, wParam);
    return ::DefWindowProcW(hWnd, msg, wParam, lParam);
}

std::string Name(const std::string &who, UINT msg)
{
    return who + "." + MessageName(msg);
}

std::string WParamText(WPARAM wParam)
{
    char text[24];
    snprintf(text, sizeof(text), "(%#lx)", static_cast<unsigned long>(wParam));
    return text;
}

}  // namespace

void CMessageLog::Add(const std::string &who, UINT msg, WPARAM wParam)
{
    m_calls.push_back({who, msg, wParam});
    CCallLog::Add(Name(who, msg) + WParamText(wParam));
}

void CMessageLog::Clear()
{
    m_calls.clear();
    CCallLog::Clear();
}

ExpectedCall Msg(const std::string &who, UINT msg)
{
    return {Name(who, msg)};
}

ExpectedCall Msg(const std::string &who, UINT msg, WPARAM wParam)
{
    return {Name(who, msg) + WParamText(wParam)};
}

void RegisterLoggingBaseClass()
{
    WNDCLASSEXW wc = {};
    if (::GetClassInfoExW(::GetModuleHandleW(nullptr), kLoggingBaseClass, &wc))
        return;
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = LoggingBaseProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kLoggingBaseClass;
    ::RegisterClassExW(&wc);
}
