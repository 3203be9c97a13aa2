// A second process for the settings contention test: rewrites "interval", "resttime" and
// "orirgb" the given number of times each, as the eye-care program does when the user keeps
// switching, through the settings store both programs use.
//   settings_writer ROUNDS
#include "settings/settings_store.h"

#include <cstdio>
#include <cwchar>
#include <cstdlib>

int wmain(int argc, wchar_t **argv)
{
    const int rounds = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 1000;
    int failed = 0;
    for (int i = 0; i < rounds; ++i) {
        wchar_t text[16];
        std::swprintf(text, 16, L"%d", 1 + i % 23);
        failed += WriteSetting(L"interval", text) != 0;
        std::swprintf(text, 16, L"%d", 1 + i % 99);
        failed += WriteSetting(L"resttime", text) != 0;
        std::swprintf(text, 16, L"%d", i * 7919 % 0x01000000);
        failed += WriteSetting(L"orirgb", text) != 0;
    }
    return failed;
}
