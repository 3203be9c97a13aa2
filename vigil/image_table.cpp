#include "vigil/image_table.h"

#include "som/som_image_table.h"
#include "som/som_resources.h"

namespace {

// id, frames, shape, leftWidth, rightStart
const SomImageRow VigilImageRows[] = {
    {130, 1, SOMIMG_STRIP, 0, 0},       // 322 x 202
    {131, 3, SOMIMG_STRIP, 0, 0},       // 162 x 20
    {132, 3, SOMIMG_STRIP, 0, 0},       // 144 x 48
    {133, 3, SOMIMG_STRIP, 0, 0},       // 138 x 19
    {135, 3, SOMIMG_HORIZEN3, 30, 60},  // 240 x 29
    {136, 3, SOMIMG_STRIP, 0, 0},       // 138 x 19
    {134, 1, SOMIMG_STRIP, 0, 0},       // 322 x 202
    {138, 1, SOMIMG_STRIP, 0, 0},       // 12 x 12, green tick
    {139, 1, SOMIMG_STRIP, 0, 0},       // 12 x 12, red cross
    {137, 1, SOMIMG_STRIP, 0, 0},       // 140 x 70, settings window background
    {140, 1, SOMIMG_STRIP, 0, 0},       // 220 x 220
    {141, 1, SOMIMG_STRIP, 0, 0},       // 220 x 220
    {142, 1, SOMIMG_STRIP, 0, 0},       // 220 x 220
    {143, 1, SOMIMG_STRIP, 0, 0},       // 220 x 220
    {145, 1, SOMIMG_STRIP, 0, 0},       // 150 x 15
    {147, 1, SOMIMG_STRIP, 0, 0},       // 150 x 15
    {148, 1, SOMIMG_STRIP, 0, 0},       // 101 x 19
    {146, 3, SOMIMG_STRIP, 0, 0},       // 162 x 20
    {149, 1, SOMIMG_STRIP, 0, 0},       // 188 x 19
};

CSomImageTable VigilImages(VigilImageRows);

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
    VigilImages.Create();
}

void FreeSomResources()
{
    VigilImages.Free();
    FreeSomDrawingResources();
}

CSomBitmap &VigilImage(unsigned id)
{
    return VigilImages.Get(id);
}

void UnloadVigilImages(std::initializer_list<unsigned> ids)
{
    for (unsigned id : ids)
        VigilImages.Get(id).Unload();
}

CSomImageTable &VigilImageTable()
{
    return VigilImages;
}
