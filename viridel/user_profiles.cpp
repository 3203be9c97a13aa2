#include "viridel/user_profiles.h"

#include <sddl.h>

#include <string>

namespace {

const wchar_t kProfileList[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

// The caller's own user as text ("S-1-5-21-..."), empty when it cannot be told.
std::wstring OwnUser()
{
    std::wstring sid;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return sid;
    BYTE buffer[256];
    DWORD size = 0;
    LPWSTR text = nullptr;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid, &text)) {
        sid = text;
        LocalFree(text);
    }
    CloseHandle(token);
    return sid;
}

}  // namespace

int ForEachOtherUser(OtherUserCall call, void *context)
{
    HKEY profiles = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProfileList, 0, KEY_READ | KEY_WOW64_64KEY, &profiles) !=
        ERROR_SUCCESS)
        return 0;
    const std::wstring own = OwnUser();
    int edited = 0;
    wchar_t sid[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        const LONG found =
            RegEnumKeyExW(profiles, i, sid, &length, nullptr, nullptr, nullptr, nullptr);
        if (found == ERROR_NO_MORE_ITEMS)
            break;
        if (found == ERROR_SUCCESS && lstrcmpiW(sid, own.c_str()) != 0 &&
            call(profiles, sid, context))
            ++edited;
    }
    RegCloseKey(profiles);
    return edited;
}
