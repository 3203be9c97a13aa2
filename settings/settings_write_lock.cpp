#include "settings/settings_write_lock.h"

#include <sddl.h>

#include <cstdint>
#include <cwchar>
#include <vector>

namespace {

const wchar_t kNamePrefix[] = L"Local\\OrvaneViridelSettingsWrite-";
// Enough to take the lock and release it; the descriptor below grants no more.
const DWORD kMutexAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// The text of a call that fills a buffer and reports the length it needs: asked once with
// room for MAX_PATH, then again with what it asked for. Empty when the call failed.
template <typename Call> std::wstring AskForText(Call call)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    }
    if (length == 0 || length >= buffer.size())
        return std::wstring();
    return std::wstring(buffer.data(), length);
}

// The folder as the file system resolves it (short names and links followed), without the
// "\\?\" prefix; empty when it cannot be opened.
std::wstring ResolvedFolder(const std::wstring &folder)
{
    HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::wstring();
    std::wstring resolved = AskForText([handle](wchar_t *buffer, DWORD size) {
        return GetFinalPathNameByHandleW(handle, buffer, size,
                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
    CloseHandle(handle);
    if (resolved.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        resolved.replace(0, 8, L"\\\\");
    else if (resolved.compare(0, 4, L"\\\\?\\") == 0)
        resolved.erase(0, 4);
    return resolved;
}

// The path every spelling of the file comes to: the full path, its folder resolved where it
// exists (a missing folder makes the write fail in any case), in capitals.
std::wstring CanonicalPath(const std::wstring &filePath)
{
    std::wstring full = AskForText([&filePath](wchar_t *buffer, DWORD size) {
        return GetFullPathNameW(filePath.c_str(), size, buffer, nullptr);
    });
    if (full.empty())
        full = filePath;
    const size_t slash = full.find_last_of(L'\\');
    if (slash != std::wstring::npos) {
        const std::wstring folder = ResolvedFolder(full.substr(0, slash));
        if (!folder.empty())
            full = folder + full.substr(slash);
    }
    if (full.empty())
        return full;
    std::wstring capitals(full.size(), L'\0');
    if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, full.c_str(), static_cast<int>(full.size()),
                     &capitals[0], static_cast<int>(capitals.size())) == 0)
        return full;
    return capitals;
}

// 64-bit FNV-1a over the path's UTF-16 units.
uint64_t HashOf(const std::wstring &text)
{
    uint64_t hash = 14695981039346656037ULL;
    for (const wchar_t unit : text) {
        hash ^= static_cast<uint16_t>(unit);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// The descriptor of the mutex, whichever program makes it: the signed-in user may wait on it
// and release it (the elevated eye-care program and the daemon run as the same user), and
// nothing below medium integrity may touch it. Freed with LocalFree; null when it could not
// be made, and the mutex then gets the creator's default.
PSECURITY_DESCRIPTOR MakeDescriptor()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return nullptr;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size ? size : 1);
    wchar_t *sid = nullptr;
    const bool found =
        size && GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(user.data())->User.Sid, &sid);
    CloseHandle(token);
    if (!found)
        return nullptr;
    wchar_t sddl[256];
    const int written = std::swprintf(sddl, 256, L"D:P(A;;0x%08lX;;;%ls)S:(ML;;NWNRNX;;;ME)",
                                      static_cast<unsigned long>(kMutexAccess), sid);
    LocalFree(sid);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (written <= 0 || !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1,
                                                                              &descriptor, nullptr))
        return nullptr;
    return descriptor;
}

}  // namespace

std::wstring CSettingsWriteLock::NameFor(const std::wstring &filePath)
{
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring name = kNamePrefix;
    const uint64_t hash = HashOf(CanonicalPath(filePath));
    for (int shift = 60; shift >= 0; shift -= 4)
        name += kHex[(hash >> shift) & 0xF];
    return name;
}

CSettingsWriteLock::CSettingsWriteLock(const std::wstring &filePath)
{
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), MakeDescriptor(), FALSE};
    m_hMutex = CreateMutexExW(attributes.lpSecurityDescriptor ? &attributes : nullptr,
                              NameFor(filePath).c_str(), 0, kMutexAccess);
    if (attributes.lpSecurityDescriptor)
        LocalFree(attributes.lpSecurityDescriptor);
    if (!m_hMutex)
        return;
    const DWORD waited = WaitForSingleObject(m_hMutex, SETTINGS_WRITE_LOCK_WAIT_MS);
    // An abandoned mutex is ours now: its writer ended in the middle of a write, and the
    // file is as the platform left it.
    m_bHeld = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

CSettingsWriteLock::~CSettingsWriteLock()
{
    if (m_bHeld)
        ReleaseMutex(m_hMutex);
    if (m_hMutex)
        CloseHandle(m_hMutex);
}
