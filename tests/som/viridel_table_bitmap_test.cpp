// The eye-care program's image table, loaded from a resource module built from the
// program's own resources.
#include "tests/som/table_bitmap_check.h"
#include "viridel/image_table.h"

namespace {

const TableImageSize ViridelSizes[] = {
    {130, 582, 382}, {133, 114, 19},  {132, 111, 19},  {146, 12, 12},   {147, 12, 12},
    {142, 101, 19},  {143, 16, 16},   {138, 75, 18},   {139, 75, 18},   {140, 94, 18},
    {141, 94, 18},   {136, 129, 144}, {137, 129, 144}, {134, 237, 205}, {135, 237, 205},
    {131, 140, 70},  {144, 237, 23},  {145, 237, 23},  {148, 55, 47},   {149, 327, 62},
};

TEST(ViridelImageTable, DrawingResourcesAreMadeOnFirstUseAndFreed)
{
    ExpectDrawingResourcesMadeOnFirstUse();
}

TEST(ViridelImageTable, EveryImageLoadsFromTheProgramWithItsSize)
{
    HMODULE resources = LoadResourceModule(L"ORVANE_TEST_BIN_DIR", L"OrvaneViridelResources.dll");
    ASSERT_NE(resources, nullptr);
    SomResourceInstance = resources;
    ExpectEveryTableImageLoads(ViridelImageTable(), ViridelSizes);
}

}  // namespace
