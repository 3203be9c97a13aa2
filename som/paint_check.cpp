/*
 * Holds the paint check's switches and turns a detected difference into one line of text. The
 * comparing is done by the callers: they pass in the rectangles, the pixel count and the first
 * differing pixel. Both report functions describe the window, format the line into a stack buffer
 * and pass it to one delivery routine, which chooses where it goes. Neither tests the on/off flag,
 * so that is left to the caller.
 */
#include "som/paint_check.h"

#include <cstdio>

namespace {

bool EnvironmentSaysOn()
{
    wchar_t value[8] = {};
    const DWORD length = GetEnvironmentVariableW(L"ORVANE_PAINT_CHECK", value, 8);
    // Unset and empty both give length 0. A value too long for the buffer gives the size it needs,
    // which is not 0, so it counts as on; so does "00", as only a lone "0" is off.
    return length > 0 && !(length == 1 && value[0] == L'0');
}

bool PaintCheckOn = EnvironmentSaysOn();
bool Composing = false;
SomPaintCheckReport Report = nullptr;

void AppendToLog(const char *text)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"ORVANE_PAINT_CHECK_LOG", path, MAX_PATH);
    // At MAX_PATH or more the path did not fit, and the buffer can't be used.
    if (!length || length >= MAX_PATH)
        return;
    if (FILE *log = _wfopen(path, L"ab")) {
        std::fprintf(log, "%s\n", text);
        std::fclose(log);
    }
}

}  // namespace

bool SomPaintCheckOn()
{
    return PaintCheckOn;
}

void SomSetPaintCheck(bool on)
{
    PaintCheckOn = on;
}

bool SomPaintCheckComposing()
{
    return Composing;
}

void SomMarkPaintCheckComposing(bool composing)
{
    Composing = composing;
}

SomPaintCheckReport SomSetPaintCheckReport(SomPaintCheckReport report)
{
    const SomPaintCheckReport previous = Report;
    Report = report;
    return previous;
}

namespace {

// "window %p (class "...", title "...")", in UTF-8: titles may be Chinese.
void DescribeWindow(HWND window, char *text, size_t size)
{
    // At most 63 UTF-16 units are kept. Each takes up to 3 bytes in UTF-8, so 189 and the
    // terminator fit in 192.
    wchar_t wide[64] = {};
    char title[192] = {}, className[192] = {};
    GetWindowTextW(window, wide, 64);
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, title, sizeof title, nullptr, nullptr);
    // If the class name can't be read, this leaves it empty instead of repeating the title.
    wide[0] = 0;
    GetClassNameW(window, wide, 64);
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, className, sizeof className, nullptr, nullptr);
    std::snprintf(text, size, "window %p (class \"%s\", title \"%s\")", static_cast<void *>(window),
                  className, title);
}

void Deliver(const char *text)
{
    // The text is in the reporting function's stack buffer, so a report function that keeps it
    // must copy it.
    if (Report) {
        Report(text);
        return;
    }
    AppendToLog(text);
    OutputDebugStringA(text);
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}

}  // namespace

void SomReportStalePaint(HWND window, const RECT &served, const RECT &differing, POINT first,
                         DWORD cached, DWORD fresh, int count)
{
    char who[480];
    DescribeWindow(window, who, sizeof who);
    char text[768];
    std::snprintf(
        text, sizeof text,
        "paint check: %s served (%ld,%ld)-(%ld,%ld) "
        "from its paint cache, which differs from a paint made afresh in "
        "(%ld,%ld)-(%ld,%ld), %d pixels; the first at (%ld,%ld): cached %06lx, afresh %06lx",
        who, served.left, served.top, served.right, served.bottom, differing.left, differing.top,
        differing.right, differing.bottom, count, first.x, first.y,
        static_cast<unsigned long>(cached), static_cast<unsigned long>(fresh));
    Deliver(text);
}

void SomReportUnmarkedChange(HWND window, UINT msg, const RECT &differing, POINT first,
                             DWORD cached, DWORD fresh, int count)
{
    char who[480];
    DescribeWindow(window, who, sizeof who);
    char text[768];
    std::snprintf(
        text, sizeof text,
        "paint check: %s after message 0x%04x: its paint cache differs from a paint made "
        "afresh in (%ld,%ld)-(%ld,%ld), %d pixels, where nothing was marked to be painted "
        "again (a change that never invalidated); the first at (%ld,%ld): cached %06lx, "
        "afresh %06lx",
        who, msg, differing.left, differing.top, differing.right, differing.bottom, count, first.x,
        first.y, static_cast<unsigned long>(cached), static_cast<unsigned long>(fresh));
    Deliver(text);
}
