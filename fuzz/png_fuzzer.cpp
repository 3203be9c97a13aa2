// The PNG header reader with the decoder behind it, over any bytes. Beside reading nothing
// outside them (and allocating nothing for what a chunk only claims), they must agree: a
// picture the decoder makes is one the header reader accepted, of the size it read, with an
// alpha channel exactly when it said so.
#include "som/png_reader.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct DecodedPicture {
    unsigned width = 0, height = 0;
    int channels = 0;
    std::vector<unsigned char> rows;
};

// The decoder's target in plain memory, as a DIB section would hold it. Pictures of more than
// 16 million pixels are refused, as creating a DIB section of them would fail.
bool MakeMemoryTarget(void *context, unsigned width, unsigned height, int channels,
                      SomPngTarget *target)
{
    auto *picture = static_cast<DecodedPicture *>(context);
    if (static_cast<unsigned long long>(width) * height > 16u * 1024 * 1024)
        return false;
    picture->width = width;
    picture->height = height;
    picture->channels = channels;
    const size_t stride = (static_cast<size_t>(channels) * width + 3) & ~size_t(3);
    picture->rows.assign(stride * height, 0);
    target->rows = picture->rows.data();
    target->stride = stride;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SomPngMetrics metrics;
    const bool read = SomReadPngMetrics(data, size, &metrics);
    DecodedPicture picture;
    if (!SomDecodePngRows(data, size, MakeMemoryTarget, &picture))
        return 0;
    if (!read || metrics.width != static_cast<int>(picture.width) ||
        metrics.height != static_cast<int>(picture.height) ||
        metrics.hasAlpha != (picture.channels == 4) ||
        (picture.channels != 3 && picture.channels != 4))
        std::abort();
    return 0;
}
