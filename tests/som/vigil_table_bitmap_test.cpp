// The daemon's image table, loaded from the built OrvaneVigil.exe.
#include "tests/som/table_bitmap_check.h"
#include "vigil/image_table.h"

namespace {

// A row's first number is the image's id, as in VigilImage(135) below; the rows are not in order
// of id.
const TableImageSize VigilSizes[] = {
    {130, 322, 202}, {131, 162, 20},  {132, 144, 48},  {133, 138, 19},  {135, 240, 29},
    {136, 138, 19},  {134, 322, 202}, {138, 12, 12},   {139, 12, 12},   {137, 140, 70},
    {140, 220, 220}, {141, 220, 220}, {142, 220, 220}, {143, 220, 220}, {145, 150, 15},
    {147, 150, 15},  {148, 101, 19},  {146, 162, 20},  {149, 188, 19},
};

TEST(VigilImageTable, DrawingResourcesAreMadeOnFirstUseAndFreed)
{
    ExpectDrawingResourcesMadeOnFirstUse();
}

TEST(VigilImageTable, EveryImageLoadsFromTheProgramWithItsSize)
{
    HMODULE program = LoadResourceModule(L"ORVANE_BIN_DIR", L"OrvaneVigil.exe");
    ASSERT_NE(program, nullptr);
    // Set before the check, because the images are loaded from this module.
    SomResourceInstance = program;
    ExpectEveryTableImageLoads(VigilImageTable(), VigilSizes);
    // The cast gives null for an image of another class, so this pins image 135 to the three-part
    // kind, which its size alone would not show.
    EXPECT_NE(dynamic_cast<CSomBitmapHorizen3Part *>(&VigilImage(135)), nullptr);
}

}  // namespace
