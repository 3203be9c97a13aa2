#pragma once
// The eye-care program's images: one CSomBitmap per "PNG" resource of OrvaneViridel,
// reached by resource id (ViridelImage(130) is the main window's background). The table and
// the shared drawing resources are made before wWinMain runs and released at exit.
class CSomBitmap;
class CSomImageTable;

CSomBitmap &ViridelImage(unsigned id);
// The whole table, for code that walks every image.
CSomImageTable &ViridelImageTable();
