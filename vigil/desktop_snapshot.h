#pragma once
// The grey copy of the desktop that the rest window shows on every monitor.
#include <windows.h>

class CSomBitmap;
class CViridel;

// Copies every monitor (their bounding rectangle, in one piece) into the worker's snapshot
// slot and turns it grey. 0 with a new wrapper (owning the grey bitmap) in `snapshot`; -1
// with `snapshot` null. `origin`, when given, receives the screen position of the copy's
// top-left pixel: (0, 0) with one monitor. On failure the colour copy stays in the slot
// until the next capture or the end of the worker.
int CaptureGreyDesktop(CViridel &worker, CSomBitmap **snapshot, POINT *origin = nullptr);

// A new 32-bit bottom-up DIB section of the bitmap's size in which blue, green and red
// are each pixel's grey (BT.601 weights, each product truncated on its own) and the fourth
// byte is 255; null when it cannot be made. It needs no memory beyond the new bitmap.
HBITMAP MakeGreyBitmap(HBITMAP colour);

// The per-pixel work of MakeGreyBitmap, in place over `count` 32-bit pixels (blue, green,
// red, fourth byte): grey = trunc(0.299 R) + trunc(0.587 G) + trunc(0.114 B), each product
// in double precision, written to all three colour bytes, and 255 to the fourth.
// It takes the widest way the processor offers (WidestGreyPath).
void MakeGreyPixels(BYTE *pixels, size_t count);
// The same one pixel at a time with tables, on any processor.
void MakeGreyPixelsWithTables(BYTE *pixels, size_t count);

// The ways of doing it: one pixel at a time with tables (any processor), four at a time
// with SSE2 (every processor that runs the daemon today), eight at a time with AVX2. Each
// gives exactly the same pixels.
enum class GreyPath { Tables, Sse2, Avx2 };
// Whether this processor (and system) can run the way.
bool GreyPathAvailable(GreyPath path);
const char *GreyPathName(GreyPath path);
GreyPath WidestGreyPath();
// MakeGreyPixels by the given way, which must be available; what is left over after the
// last full group of pixels goes the narrower ways.
void MakeGreyPixelsWith(GreyPath path, BYTE *pixels, size_t count);
