#include "setup/put_back.h"

#include <windows.h>

namespace {

const wchar_t SET_ASIDE_SUFFIX[] = L".previous";

}  // namespace

const CPutBackCalls &SystemPutBackCalls()
{
    static const CPutBackCalls calls = {
        [](const std::wstring &path) {
            return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        },
        [](const std::wstring &path) { return DeleteFileW(path.c_str()) != FALSE; },
        [](const std::wstring &from, const std::wstring &to) {
            return MoveFileExW(from.c_str(), to.c_str(), 0) != FALSE;
        },
        [](const std::wstring &from, const std::wstring &to) {
            return MoveFileExW(from.c_str(), to.empty() ? nullptr : to.c_str(),
                               MOVEFILE_DELAY_UNTIL_REBOOT |
                                   (to.empty() ? 0 : MOVEFILE_REPLACE_EXISTING)) != FALSE;
        },
    };
    return calls;
}

bool PutBackFile(const std::wstring &folder, const std::wstring &name, bool set_aside,
                 const CPutBackCalls &calls)
{
    std::wstring file = folder + L"\\" + name;
    // With nothing set aside to take its place, the file stays: a folder without it is
    // worse than one of two versions.
    if (set_aside && !calls.exists(file + SET_ASIDE_SUFFIX))
        return false;
    // The new file goes first: a rename that replaced it could not be undone if the old
    // file's rename then failed half way. After a failed rename the retry finds it gone.
    if (calls.exists(file) && !calls.remove(file))
        return false;
    if (!set_aside)
        return true;
    return calls.rename(file + SET_ASIDE_SUFFIX, file);
}

bool SchedulePutBack(const std::wstring &folder, const std::wstring &name, bool set_aside,
                     const CPutBackCalls &calls)
{
    std::wstring file = folder + L"\\" + name;
    if (!set_aside)
        return !calls.exists(file) || calls.schedule(file, L"");
    return calls.exists(file + SET_ASIDE_SUFFIX) && calls.schedule(file + SET_ASIDE_SUFFIX, file);
}
