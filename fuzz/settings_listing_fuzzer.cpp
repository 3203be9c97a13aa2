// The settings file's walk over any text. Beside reading nothing outside it, it must never
// prove a key absent from a text that is not complete: cut the text anywhere inside its last
// line and the answer is that a rewrite may be under way.
#include "settings/settings_listing.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char16_t section[] = u"eye", key[] = u"run";
    FindKeyInSettingsListing(data, size, section, key);
    // The text with a cut-off line after it: the bytes as they are, then a line begun.
    std::vector<unsigned char> cut(data, data + size);
    const bool wide = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    cut.push_back('r');
    if (wide)
        cut.push_back(0);
    if (FindKeyInSettingsListing(cut.data(), cut.size(), section, key) !=
        SettingsListingAnswer::Unsettled)
        std::abort();
    return 0;
}
