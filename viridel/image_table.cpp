#include "viridel/image_table.h"

#include "som/som_image_table.h"
#include "som/som_resources.h"

namespace {

// id, frames, shape, leftWidth, rightStart
const SomImageRow ViridelImageRows[] = {
    {130, 1, SOMIMG_STRIP, 0, 0},  // 582 x 382
    {133, 3, SOMIMG_STRIP, 0, 0},  // 114 x 19
    {132, 3, SOMIMG_STRIP, 0, 0},  // 111 x 19
    {146, 1, SOMIMG_STRIP, 0, 0},  // 12 x 12, green tick
    {147, 1, SOMIMG_STRIP, 0, 0},  // 12 x 12, red cross
    {142, 1, SOMIMG_STRIP, 0, 0},  // 101 x 19
    {143, 1, SOMIMG_STRIP, 0, 0},  // 16 x 16
    {138, 1, SOMIMG_STRIP, 0, 0},  // 75 x 18
    {139, 1, SOMIMG_STRIP, 0, 0},  // 75 x 18
    {140, 1, SOMIMG_STRIP, 0, 0},  // 94 x 18
    {141, 1, SOMIMG_STRIP, 0, 0},  // 94 x 18
    {136, 1, SOMIMG_STRIP, 0, 0},  // 129 x 144
    {137, 1, SOMIMG_STRIP, 0, 0},  // 129 x 144
    {134, 1, SOMIMG_STRIP, 0, 0},  // 237 x 205
    {135, 1, SOMIMG_STRIP, 0, 0},  // 237 x 205
    {131, 1, SOMIMG_STRIP, 0, 0},  // 140 x 70, settings window background
    {144, 3, SOMIMG_STRIP, 0, 0},  // 237 x 23
    {145, 3, SOMIMG_STRIP, 0, 0},  // 237 x 23
    {148, 1, SOMIMG_STRIP, 0, 0},  // 55 x 47
    {149, 3, SOMIMG_STRIP, 0, 0},  // 327 x 62
};

CSomImageTable ViridelImages(ViridelImageRows);

// Runs the start-up routine during static initialisation and the release at exit. Defined
// after the table, so it is constructed after it and destroyed before it.
struct SomResourcesLifetime {
    SomResourcesLifetime() { InitSomResources(); }
    ~SomResourcesLifetime() { FreeSomResources(); }
} Lifetime;

}  // namespace

void InitSomResources()
{
    // The drawing resources are made on their first use.
    ViridelImages.Create();
}

void FreeSomResources()
{
    ViridelImages.Free();
    FreeSomDrawingResources();
}

CSomBitmap &ViridelImage(unsigned id)
{
    return ViridelImages.Get(id);
}

CSomImageTable &ViridelImageTable()
{
    return ViridelImages;
}
