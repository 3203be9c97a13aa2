#pragma once
// The daemon's images: one CSomBitmap per "PNG" resource of OrvaneVigil, reached by resource
// id (VigilImage(135) is the three-part button strip). The table and the shared drawing
// resources are made before wWinMain runs and released at exit.
class CSomBitmap;
class CSomImageTable;

CSomBitmap &VigilImage(unsigned id);
// The whole table, for code that walks every image.
CSomImageTable &VigilImageTable();
