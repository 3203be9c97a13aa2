#pragma once
// Writes one string value under a per-user registry key, creating the key when needed.
//   0: stored; -1: the key could be neither opened nor created; -2: setting the value
//   failed; -3: an argument was missing (nothing touched).
int WriteUserRegString(const wchar_t *subKey, const wchar_t *valueName, const wchar_t *text);
