// The markup parser over any UTF-16 text (the input's bytes taken two at a time): the runs
// it makes hold exactly the text outside complete tags, none of them empty.
#include "som/markup.h"
#include "tests/fixtures/markup_shown_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::wstring markup;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const wchar_t unit = static_cast<wchar_t>(data[i] | data[i + 1] << 8);
        // A zero ends the text, as it ends a string handed to the element.
        if (unit == 0)
            break;
        markup += unit;
    }
    std::wstring shown;
    for (const SomMarkupRun &run : ParseMarkup(markup.c_str())) {
        if (run.text.empty())
            std::abort();
        shown += run.text;
        int command = 0;
        ParseButtonLink(run.link, &command);
    }
    if (shown != RemoveCompleteTags(markup))
        std::abort();
    return 0;
}
