// The start-up list's mark of the reminder's log-on entry, as Task Manager and Settings leave
// it in the real registry: only a readable value with an odd first byte means "disabled".
#include "viridel/startup_list.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {

// Creates the key if it is missing and replaces an earlier mark of the same name. A failed
// ASSERT_EQ here leaves only this helper, so the calling test runs on.
void WriteMark(const std::vector<BYTE> &bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, STARTUP_APPROVED_RUN_KEY, 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // An empty vector gives a value of zero length, which exists in the registry and so differs
    // from no mark.
    RegSetValueExW(key, L"OrvaneVigil", 0, REG_BINARY, bytes.empty() ? nullptr : bytes.data(),
                   static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
}

// Passes no buffers, so it tells whether the value is there, whatever its type or size.
bool MarkExists()
{
    return RegGetValueW(HKEY_CURRENT_USER, STARTUP_APPROVED_RUN_KEY, L"OrvaneVigil", RRF_RT_ANY,
                        nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

TEST(StartupList, OnlyAReadableMarkWithAnOddFirstByteDisablesTheEntry)
{
    const struct {
        const char *name;
        // When false, the row's bytes are ignored and the key itself is missing.
        bool written;
        std::vector<BYTE> bytes;
        bool disabled;
    } cases[] = {
        {"no mark", false, {}, false},
        {"enabled as the system writes it", true, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"disabled as the system writes it",
         true,
         {3, 0, 0, 0, 0x41, 0x9c, 0x21, 0x6b, 0x1a, 0xd8, 0xda, 0x01},
         true},
        {"another odd first byte", true, {1}, true},
        {"another even first byte", true, {6, 1, 1}, false},
        {"an empty value", true, {}, false},
        {"too long to be the system's", true, std::vector<BYTE>(100, 3), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous row's mark, which the "no mark" row would otherwise read.
        RegDeleteTreeW(HKEY_CURRENT_USER, STARTUP_APPROVED_RUN_KEY);
        if (c.written)
            WriteMark(c.bytes);
        // The first byte alone does not decide: {3, ...} of 12 bytes is disabled, but 100 bytes of
        // 3 are expected to count as enabled.
        EXPECT_EQ(IsDaemonAutoRunDisabledInStartupList(HKEY_CURRENT_USER), c.disabled);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, STARTUP_APPROVED_RUN_KEY);
}

TEST(StartupList, TheUninstallRemovesOnlyTheReminderMark)
{
    // Also creates the key, which RegOpenKeyExW below opens but would not create.
    WriteMark({3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, STARTUP_APPROVED_RUN_KEY, 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    const BYTE other[12] = {3};
    RegSetValueExW(key, L"SomeoneElse", 0, REG_BINARY, other, sizeof other);
    RegCloseKey(key);

    // Must delete one value and not the key, or SomeoneElse would go too.
    RemoveDaemonStartupListMark(HKEY_CURRENT_USER);
    EXPECT_FALSE(MarkExists());
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, STARTUP_APPROVED_RUN_KEY, L"SomeoneElse", RRF_RT_ANY,
                           nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // The key still exists here, holding SomeoneElse, so this call meets a missing value, not a
    // missing key.
    RemoveDaemonStartupListMark(HKEY_CURRENT_USER);  // nothing left: nothing happens
    RegDeleteTreeW(HKEY_CURRENT_USER, STARTUP_APPROVED_RUN_KEY);
}

}  // namespace
