#pragma once
// What a PNG says about itself, read with libpng directly rather than with the toolkit's
// decoder, so that a fault in the decoder cannot hide a fault in the pictures.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PngFacts {
    bool decoded = false;  // the whole image was read without a libpng error
    std::string error;     // libpng's message when it was not
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colorType = -1;         // PNG_COLOR_TYPE_*
    int interlace = -1;         // PNG_INTERLACE_*
    std::vector<uint8_t> rgba;  // rows top-down, 4 bytes a pixel, when the image is 8-bit RGBA

    // Pixel (x, y) as 0xAARRGGBB; only for a decoded RGBA image.
    uint32_t Pixel(uint32_t x, uint32_t y) const;
};

PngFacts ReadPngFacts(const void *data, size_t size);
