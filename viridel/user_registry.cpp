/*
 * Tries to open the key first and creates it only if that fails, then writes the text as REG_SZ,
 * replacing any earlier value.
 */
#include "viridel/user_registry.h"

#include <windows.h>

#include <cwchar>

int WriteUserRegString(const wchar_t *subKey, const wchar_t *valueName, const wchar_t *text)
{
    if (!subKey || !valueName || !text)
        return -3;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS &&
        RegCreateKeyExW(HKEY_CURRENT_USER, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return -1;
    // The size is in bytes and includes the terminating null: "on" gives (2 + 1) * 2 = 6.
    const DWORD bytes = static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t));
    LONG set =
        RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE *>(text), bytes);
    // Closed before the result is checked, so a failed write leaks no handle.
    RegCloseKey(key);
    return set == ERROR_SUCCESS ? 0 : -2;
}
