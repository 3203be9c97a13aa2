#pragma once
// The PNG reading that needs no platform: the header reader, which says from the chunks alone
// what a PNG decodes to, and libpng's decoding of the rows into a target its caller provides.
// SomDecodePng (som/bitmap.h) hands it a DIB section; a fuzz target hands it plain memory.
#include <cstddef>

// What a PNG decodes to, read from its chunks without decoding it: its size, and whether the
// decoder makes a 32-bit image with alpha of it (an alpha channel or a transparency chunk
// that the decoder keeps).
struct SomPngMetrics {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
};
// False for anything that is not a whole PNG: no signature, no header first, a chunk that
// runs past `size`, no image data, or no end chunk. Never reads past `size` bytes.
bool SomReadPngMetrics(const unsigned char *data, size_t size, SomPngMetrics *metrics);

// Where the decoded rows go: `rows` of `stride` bytes each, top-down, `channels` bytes a
// pixel in B, G, R (, A) order, the alpha already multiplied in.
struct SomPngTarget {
    unsigned char *rows;
    size_t stride;
};
// Asked once, with the decoded size, for the target; false fails the decoding. What it made
// is its caller's to keep or to free, whether the decoding then succeeds or not.
using SomPngTargetMaker = bool (*)(void *context, unsigned width, unsigned height, int channels,
                                   SomPngTarget *target);

// Decodes the PNG into the target that `make` gives; false on any failure. Only what
// SomReadPngMetrics accepts is handed to libpng, so every chunk is bounded by the bytes
// present before libpng allocates for it. Never reads past `size` bytes.
bool SomDecodePngRows(const unsigned char *data, size_t size, SomPngTargetMaker make,
                      void *context);
