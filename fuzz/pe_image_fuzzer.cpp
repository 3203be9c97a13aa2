// The PE reader over any bytes: it must answer without reading outside them, and whatever it
// accepts must hold what it promises (each imported library a plain printable file name).
#include "viridel/pe_image.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PeImageFacts facts;
    if (!ReadPe32Image(data, size, facts))
        return 0;
    for (const std::string &name : facts.imports) {
        if (name.empty())
            std::abort();
        for (char c : name) {
            if (c < 0x20 || c > 0x7E || c == '\\' || c == '/' || c == ':')
                std::abort();
        }
    }
    return 0;
}
