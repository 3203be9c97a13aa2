// The walk that decides whether the settings file's text proves a key absent, over the texts
// a reader can meet while another process rewrites the file, and the complete files it must
// answer at once.
#include "settings/settings_listing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the little-endian form: the mark FF FE, then each character as its own byte and a zero,
// so "[e" becomes FF FE 5B 00 65 00. This holds for ASCII input alone; a multi-byte UTF-8
// character would be split into several.
std::string Utf16(const std::string &ascii)
{
    std::string bytes = "\xff\xfe";
    for (char c : ascii) {
        bytes += c;
        // Appended as a char: a "\0" literal would count as an empty string and add nothing.
        bytes += '\0';
    }
    return bytes;
}

SettingsListingAnswer Walk(const std::string &text, const char16_t *key = u"run")
{
    // The length goes along because the UTF-16 texts hold a zero in every second byte, so a search
    // for a terminator would stop after the first character.
    return FindKeyInSettingsListing(reinterpret_cast<const unsigned char *>(text.data()),
                                    text.size(), u"eye", key);
}

TEST(SettingsListing, ProvesAKeyAbsentOnlyInACompleteTextWithTheSection)
{
    using A = SettingsListingAnswer;
    const struct {
        const char *what;
        // A std::string rather than a char pointer, which would lose the length of the UTF-16
        // texts. The one cut inside a character has 2 + 19 * 2 + 1 = 41 bytes, the odd one being
        // half a character.
        std::string text;
        // KeyAbsent also stands for a key listed with a blank value or no equals sign, provided
        // its line is complete; the same "run=" without a line end is Unsettled.
        A expected;
    } cases[] = {
        {"a complete listing with the key", "[eye]\r\nrun=true\r\ninterval=2\r\n", A::KeyHasValue},
        {"a complete listing without it", "[eye]\r\ninterval=2\r\nresttime=5\r\n", A::KeyAbsent},
        {"the key with blanks and other case", "[ EYE ]\r\n  Run = true \r\n", A::KeyHasValue},
        {"the key without a value", "[eye]\r\nrun=  \r\ninterval=2\r\n", A::KeyAbsent},
        {"the key without an equals sign", "[eye]\r\nrun\r\n", A::KeyAbsent},
        {"the key present only as a prefix", "[eye]\r\nrunning=true\r\n", A::KeyAbsent},
        {"a key that is a prefix of ours", "[eye]\r\nru=true\r\n", A::KeyAbsent},
        {"the key in another section only", "[other]\r\nrun=true\r\n[eye]\r\nx=1\r\n",
         A::KeyAbsent},
        {"a comment that names the key", "[eye]\r\n;run=true\r\n", A::KeyAbsent},
        {"line ends without a carriage return", "[eye]\nrun=true\n", A::KeyHasValue},
        {"a UTF-8 byte-order mark", "\xef\xbb\xbf[eye]\r\nrun=1\r\n", A::KeyHasValue},
        {"a UTF-16 listing with the key", Utf16("[eye]\r\nrun=true\r\n"), A::KeyHasValue},
        {"a UTF-16 listing without it", Utf16("[eye]\r\ninterval=2\r\n"), A::KeyAbsent},
        // What a rewrite under way leaves for a moment.
        {"an empty file", "", A::Unsettled},
        {"its byte-order mark alone", "\xff\xfe", A::Unsettled},
        {"only the section before ours", "[other]\r\nx=1\r\n", A::Unsettled},
        {"a cut-off last line", "[eye]\r\ninterval=2\r\nru", A::Unsettled},
        {"cut off between the return and the line feed", "[eye]\r\ninterval=2\r", A::Unsettled},
        {"the key's own line cut off", "[eye]\r\nrun=tr", A::Unsettled},
        {"the key cut off before its value", "[eye]\r\nrun=", A::Unsettled},
        {"a UTF-16 text cut inside a character", Utf16("[eye]\r\ninterval=2\r\n") + "[",
         A::Unsettled},
        {"a UTF-16 text cut off inside a line", Utf16("[eye]\r\nint"), A::Unsettled},
    };
    for (const auto &c : cases) {
        // Names the failing row, since the loop carries on after a mismatch.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Walk(c.text), c.expected);
    }
}

}  // namespace
