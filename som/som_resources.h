#pragma once
// The process-wide drawing resources that every Som window shares: the memory DC, the paint
// buffer and the fonts (som/fonts.h). Each is made on its first use, on the thread that runs
// the program's windows, so that a program that only waits (the daemon, for hours before its
// first prompt) holds none of them; FreeSomResources releases whatever was made, at exit. The
// images are the program's own table, made by InitSomResources during static initialisation
// and released by FreeSomResources. Each program defines the two next to its image table.
#include <windows.h>

// Memory DC compatible with the screen: the source of every blit and the DC text is
// measured in. Each user selects its object in and the previous one back out, except the
// program's own pictures (som/bitmap.h), the last of which stays selected after it is drawn.
// It reads as an HDC; the first read makes it (null when it cannot be made).
class CSomMemDC {
public:
    operator HDC() const;
};
extern const CSomMemDC SomMemDC;
// Selects SomMemDC's first bitmap back in when `bitmap` is the one selected there, so that
// `bitmap` can be deleted or selected elsewhere. It makes nothing.
void SomReleaseFromMemDC(HGDIOBJ bitmap);

// The paint buffer: a screen-compatible off-screen surface in which a transparent element
// that fits is composed before one copy to the window. It reads as an HDC, made on the first
// read (null when it could not be made) with no surface of its own yet: Fit gives it one of
// at least cx x cy, grown to the largest element composed so far and never beyond
// SOM_PAINT_BUFFER_CX x SOM_PAINT_BUFFER_CY, so it holds what its windows' elements need (a
// few kilobytes for a line of text) rather than the half megabyte of the whole. Fit answers
// the same DC, or null when the size is beyond that or the surface cannot be made.
class CSomPaintBuffer {
public:
    operator HDC() const;
    HDC Fit(int cx, int cy) const;
};
extern const CSomPaintBuffer SomPaintBuffer;
const int SOM_PAINT_BUFFER_CX = 1024;
const int SOM_PAINT_BUFFER_CY = 128;

// The module whose "PNG" and bitmap resources the images are loaded from. Null (the start
// value) means the program's own executable, GetModuleHandleW(nullptr); a test may point it
// at another module loaded as a data file.
extern HINSTANCE SomResourceInstance;

// The parts every program shares: memory DC, paint buffer, fonts. Create makes them all at
// once (as a test's set-up does; the paint buffer's surface still comes with its first Fit);
// Free releases what was made, and a later use makes it again.
void CreateSomDrawingResources();
void FreeSomDrawingResources();
// Whether any of them has been made since the start or the last release.
bool SomDrawingResourcesMade();

// Each program's own: its image table, and at exit the drawing resources too.
void InitSomResources();
void FreeSomResources();
