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

SetAsideResult SetAsideFile(const std::wstring &folder, const std::wstring &name,
                            const CPutBackCalls &calls)
{
    std::wstring file = folder + L"\\" + name;
    if (!calls.exists(file))
        return SetAsideResult::NOTHING_THERE;
    // The rename does not replace: an old copy still there would make it fail.
    if (calls.exists(file + SET_ASIDE_SUFFIX) && !calls.remove(file + SET_ASIDE_SUFFIX))
        return SetAsideResult::OLD_COPY_KEPT;
    if (!calls.rename(file, file + SET_ASIDE_SUFFIX))
        return SetAsideResult::RENAME_FAILED;
    return SetAsideResult::SET_ASIDE;
}

RestoreResult RestoreSetAside(const std::wstring &folder, const std::wstring &name,
                              const CPutBackCalls &calls)
{
    std::wstring file = folder + L"\\" + name;
    if (!calls.exists(file + SET_ASIDE_SUFFIX))
        return RestoreResult::NOTHING_SET_ASIDE;
    // The installed file stays; the upgrade deletes the old copy once it has set this one
    // aside.
    if (calls.exists(file))
        return RestoreResult::BOTH_THERE;
    if (!calls.rename(file + SET_ASIDE_SUFFIX, file))
        return RestoreResult::RENAME_FAILED;
    return RestoreResult::RESTORED;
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
