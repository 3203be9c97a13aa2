#pragma once
// The process-wide drawing resources that every Som window shares. They are made by
// InitSomResources during static initialisation, before the program's entry runs, and
// released by FreeSomResources at exit. Each program defines InitSomResources and
// FreeSomResources next to its image table; both call the common routines below.
#include <windows.h>

// Memory DC compatible with the screen: the source of every blit and the DC text is
// measured in. Each user selects its object in and the previous one back out, except the
// program's own pictures (som/bitmap.h), the last of which stays selected after it is drawn.
extern HDC SomMemDC;
// Selects SomMemDC's first bitmap back in when `bitmap` is the one selected there, so that
// `bitmap` can be deleted or selected elsewhere.
void SomReleaseFromMemDC(HGDIOBJ bitmap);

// The paint buffer: a 1024 x 128 screen-compatible off-screen surface in which transparent
// elements that fit are composed before one copy to the window. Null when it could not be made.
extern HDC SomPaintBuffer;
const int SOM_PAINT_BUFFER_CX = 1024;
const int SOM_PAINT_BUFFER_CY = 128;

// The module whose "PNG" and bitmap resources the images are loaded from. Null (the start
// value) means the program's own executable, GetModuleHandleW(nullptr); a test may point it
// at another module loaded as a data file.
extern HINSTANCE SomResourceInstance;

// The parts every program shares: memory DC, paint buffer, fonts.
void CreateSomDrawingResources();
void FreeSomDrawingResources();

// Each program's own (its image table, then CreateSomDrawingResources first of all).
void InitSomResources();
void FreeSomResources();
