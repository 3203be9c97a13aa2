#pragma once
// The paint cache's self-check. With a cache in front of the screen a forgotten repaint stays
// on the screen for good, so, with the check on, every paint the host serves from its cache
// is also composed afresh (every element in its order over the background, as a full paint
// without the cache draws it) into a scratch surface and compared with what the cache holds:
// the part repainted for an element's repaint, the whole client area for a window's paint
// (WM_PAINT, WM_PRINTCLIENT), so that pixels a change forgot to mark are found at the next
// paint of the window, not only when their own part is painted again. A difference is
// reported with the window, the rectangle served, the rectangle that differs and the first
// pixel that differs.
//
// The check also runs where a window's handlers are done with their changes: after each
// message of the host's window that an element took part in (a setter said its pixels
// changed, took a new size or place, was shown or hidden, or changed its name or state), the
// whole cache is compared with a fresh composition, leaving out only what is marked to be
// composed again. A change that never said so is found there, although no paint would ever
// serve it. Messages that no element took part in cost nothing.
//
// Off unless turned on: by the environment variable ORVANE_PAINT_CHECK (any value but "" and
// "0"; read once, when the process starts) in any build, or by SomSetPaintCheck. The test
// sandbox turns it on for every program it runs. Off, it costs one flag test a paint.
// Reports go to the report function when one is set (a test program fails the test that
// caused them), else to the debugger's output and standard error, and are appended to the
// file that ORVANE_PAINT_CHECK_LOG names, when it is set (the test sandbox fails the test
// whose program wrote one).
#include <windows.h>

bool SomPaintCheckOn();
void SomSetPaintCheck(bool on);

// True while the check composes its paint afresh, so that a test element that logs its
// paints can leave the check's own out of its log.
bool SomPaintCheckComposing();

// The painter's: the check's fresh paint begins (true) or ends.
void SomMarkPaintCheckComposing(bool composing);

using SomPaintCheckReport = void (*)(const char *report);
// Null puts back the default (the debugger's output, standard error and the log file named
// by ORVANE_PAINT_CHECK_LOG). Gives back the function set before.
SomPaintCheckReport SomSetPaintCheckReport(SomPaintCheckReport report);

// Tells of a cache that differs from the paint made afresh when `served` was painted from it:
// the box of the pixels that differ and how many do (client coordinates), and the first of
// them with both values (0x00RRGGBB).
void SomReportStalePaint(HWND window, const RECT &served, const RECT &differing, POINT first,
                         DWORD cached, DWORD fresh, int count);

// Tells of a cache that differs from a fresh composition after the window handled `msg`, where
// nothing marked the pixels stale: a change that no paint will ever show.
void SomReportUnmarkedChange(HWND window, UINT msg, const RECT &differing, POINT first,
                             DWORD cached, DWORD fresh, int count);
