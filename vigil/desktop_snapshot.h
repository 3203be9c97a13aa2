#pragma once
// The grey copy of the desktop that the rest window shows on every monitor: the capture, and
// the grey conversion it makes on the way.
#include <windows.h>

#include <cstddef>

class CGreySnapshot;

// Copies every monitor, each on its own, into a new grey snapshot (one byte a pixel): 0 with
// it in `snapshot`, -1 with `snapshot` null. Each monitor's grey bitmap waits in `slot` (the
// worker's) until the snapshot owns it; when there is no memory for that, it stays there
// until the next capture, which first releases what the slot holds, or until the slot's owner
// releases it. All or nothing: when any monitor cannot be copied, the capture fails and what
// it made of the others is released.
int CaptureGreyDesktop(HBITMAP &slot, CGreySnapshot **snapshot);

// The most monitors a capture copies; any further monitor is left black.
const int MAX_CAPTURED_MONITORS = 16;

// A new 8-bit bottom-up DIB section of `area`'s size with a grey palette (entry i is grey i)
// holding the grey of each pixel of `area` of `source` (a screen or memory DC): BT.601
// weights, each product truncated on its own. Null when it cannot be made or the area
// cannot be copied. Besides the new bitmap it needs only a strip of a few rows in 32 bits.
HBITMAP MakeGreyBitmap(HDC source, const RECT &area);

// The per-pixel work of MakeGreyBitmap: for `count` 32-bit pixels (blue, green, red, fourth
// byte) at `bgra`, grey = trunc(0.299 R) + trunc(0.587 G) + trunc(0.114 B), each product in
// double precision, one byte each at `grey`. It takes the widest way the processor offers
// (WidestGreyPath).
void MakeGreyPixels(const BYTE *bgra, BYTE *grey, size_t count);

// The ways of doing it: one pixel at a time with tables (any processor), sixteen at a time
// with SSE2 (every processor that runs the daemon today), thirty-two at a time with AVX2.
// Each gives exactly the same bytes.
enum class GreyPath { Tables, Sse2, Avx2 };
// Whether this processor (and system) can run the way.
bool GreyPathAvailable(GreyPath path);
const char *GreyPathName(GreyPath path);
GreyPath WidestGreyPath();
// MakeGreyPixels by the given way, which must be available; what is left over after the
// last full group of pixels goes the narrower ways.
void MakeGreyPixelsWith(GreyPath path, const BYTE *bgra, BYTE *grey, size_t count);
