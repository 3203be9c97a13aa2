#pragma once
// The daemon's images: one CSomBitmap per "PNG" resource of OrvaneVigil, reached by resource
// id (VigilImage(135) is the three-part button strip). The table and the shared drawing
// resources are made before wWinMain runs and released at exit.
#include <initializer_list>

class CSomBitmap;
class CSomImageTable;

CSomBitmap &VigilImage(unsigned id);
// Gives back the decoded pictures of a window that has closed, every scale of them; they are
// decoded again when next drawn. Between two prompts the daemon holds none of them.
void UnloadVigilImages(std::initializer_list<unsigned> ids);
// The whole table, for code that walks every image.
CSomImageTable &VigilImageTable();
