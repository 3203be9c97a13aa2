#pragma once
// The walk over the settings file's text that tells a key really absent from a key hidden by a
// rewrite under way. Another program's write empties the file and writes it again piece by
// piece, so a reader can find it empty, without our section yet, or cut off inside a line. Only
// a text that ends with a complete line and holds our section can prove a key absent. Pure: no
// file system and no platform calls, so that a table and a fuzz target can drive it.
#include <cstddef>

enum class SettingsListingAnswer {
    KeyHasValue,  // the section holds the key with a value: a read that found none was torn
    KeyAbsent,    // a complete text whose section lacks the key, or holds it without a value
    Unsettled,    // empty, cut off inside a line, or without the section: maybe mid-rewrite
};

// `bytes` is the whole file as read: ANSI or UTF-8 (a UTF-8 byte-order mark is skipped), or
// UTF-16 little-endian after its byte-order mark. Section and key names compare without
// regard to ASCII case, with the blanks around them and around the value ignored, as the
// profile-file calls compare them. `section` and `key` end in a zero.
SettingsListingAnswer FindKeyInSettingsListing(const unsigned char *bytes, size_t size,
                                               const char16_t *section, const char16_t *key);
