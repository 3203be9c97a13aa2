#include "viridel/suite_library.h"

#include "viridel/administrators_only.h"
#include "viridel/companion_file_check.h"
#include "viridel/companion_rules.h"

#include <aclapi.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

// A suite library with more libraries of its own than this, or imports nested deeper, is
// refused: the bounds keep a crafted chain of imports from costing time or handles.
const size_t kMaxLibraries = 16;
const size_t kMaxDepth = 4;

std::wstring Lower(std::wstring text)
{
    if (!text.empty())
        CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// Import names are printable ASCII (viridel/pe_image.h).
std::wstring Widen(const std::string &name)
{
    return std::wstring(name.begin(), name.end());
}

// API sets ("api-ms-win-...", "ext-ms-...") are names the loader maps to system libraries
// itself; no file of theirs is ever looked for.
bool IsApiSet(const std::wstring &lowerName)
{
    return lowerName.compare(0, 4, L"api-") == 0 || lowerName.compare(0, 4, L"ext-") == 0;
}

bool InSystemFolder(const std::wstring &name)
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const DWORD attributes = GetFileAttributesW((std::wstring(folder) + L"\\" + name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring ModulePath(HMODULE module)
{
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
    path.resize(length < path.size() ? length : 0);
    return path;
}

// The length of the volume's root at the start of `path`: a drive's "C:\" or a share's
// "\\server\share\", either also after "\\?\"; 0 when it starts with neither.
size_t RootLength(const std::wstring &path)
{
    size_t start = 0;
    bool share = false;
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
        start = 8;
        share = true;
    } else if (path.compare(0, 4, L"\\\\?\\") == 0) {
        start = 4;
    } else if (path.compare(0, 2, L"\\\\") == 0) {
        start = 2;
        share = true;
    }
    if (!share)
        return path.size() >= start + 3 && path[start + 1] == L':' && path[start + 2] == L'\\'
                   ? start + 3
                   : 0;
    const size_t server = path.find(L'\\', start);
    const size_t shareEnd = server == std::wstring::npos || server == start
                                ? std::wstring::npos
                                : path.find(L'\\', server + 1);
    return shareEnd == std::wstring::npos || shareEnd == server + 1 ? 0 : shareEnd + 1;
}

// True when only administrators can change the object behind `object`, in that role.
bool IsAdministratorsOnly(HANDLE object, AdministratorsOnlyRole role)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!g_suiteLibraryLoadCalls.readSecurity(object, &descriptor))
        return false;
    const bool only = IsChangedByAdministratorsOnly(descriptor, role);
    LocalFree(descriptor);
    return only;
}

// The library and the libraries beside it that it brings in, each held from its check on.
// The files are listed so that each comes after every library of the folder it imports,
// which is the order they are loaded in; the suite library itself is last.
class CSuiteLibraryFiles {
public:
    explicit CSuiteLibraryFiles(const std::wstring &path)
        : m_path(path), m_folder(path.substr(0, path.find_last_of(L'\\') + 1))
    {
        m_chain.push_back(Lower(path.substr(m_folder.size())));
    }

    ~CSuiteLibraryFiles()
    {
        for (HANDLE folder : m_folders)
            CloseHandle(folder);
    }
    CSuiteLibraryFiles(const CSuiteLibraryFiles &) = delete;
    CSuiteLibraryFiles &operator=(const CSuiteLibraryFiles &) = delete;

    bool Check() { return CheckWithImports(m_path, 0); }
    HMODULE Load() const;

private:
    bool CheckWithImports(const std::wstring &path, size_t depth);
    bool HoldFoldersOf(const std::wstring &filePath);

    // The folders read, held open without delete sharing until the loads are done, and the
    // lower-case paths of those that passed in either role.
    std::vector<HANDLE> m_folders;
    std::vector<std::wstring> m_libraryFolders, m_foldersAbove;

    std::wstring m_path, m_folder;
    std::vector<std::unique_ptr<CCompanionFile>> m_files;
    std::vector<std::wstring> m_checked;  // lower-case names of the imports in m_files
    std::vector<std::wstring> m_chain;    // the names on the way to the one being checked
};

bool CSuiteLibraryFiles::CheckWithImports(const std::wstring &path, size_t depth)
{
    std::unique_ptr<CCompanionFile> file(new (std::nothrow) CCompanionFile);
    if (!file || !file->Check(path.c_str(), SuiteLibraryRule()) ||
        !IsAdministratorsOnly(file->HeldHandle(), AdministratorsOnlyRole::LIBRARY_FILE) ||
        !HoldFoldersOf(file->FinalPath()))
        return false;
    // A library delay-loaded by a name that only a file beside it answers would be looked for
    // in the system folder alone, and the first call into it would fail. Refused: nothing
    // of the suite then loads, and no call of it can fail so.
    for (const std::string &import : file->DelayImports()) {
        const std::wstring name = Widen(import), lower = Lower(name);
        if (!IsApiSet(lower) && !InSystemFolder(name) &&
            GetFileAttributesW((m_folder + name).c_str()) != INVALID_FILE_ATTRIBUTES)
            return false;
    }
    for (const std::string &import : file->Imports()) {
        const std::wstring name = Widen(import), lower = Lower(name);
        // Imports of the system folder stay as they are: the loader takes them from there.
        if (IsApiSet(lower) || InSystemFolder(name))
            continue;
        if (std::find(m_checked.begin(), m_checked.end(), lower) != m_checked.end())
            continue;
        // An import that leads back to a library on the way to it leaves no order to load
        // them in; that, and a chain past the bounds, is refused.
        if (std::find(m_chain.begin(), m_chain.end(), lower) != m_chain.end() ||
            depth + 1 > kMaxDepth || m_files.size() + m_chain.size() >= kMaxLibraries)
            return false;
        m_chain.push_back(lower);
        const bool passed = CheckWithImports(m_folder + name, depth + 1);
        m_chain.pop_back();
        if (!passed)
            return false;
        m_checked.push_back(lower);
    }
    m_files.push_back(std::move(file));
    return true;
}

// The folder that holds the file at `filePath` (a final path, links resolved) and every
// folder above it up to the volume's root: the first must be a library folder only
// administrators can change, the others folders above that they alone can rename or empty.
// Each is read through a handle that is then held, so that it cannot be renamed meanwhile.
bool CSuiteLibraryFiles::HoldFoldersOf(const std::wstring &filePath)
{
    const size_t root = RootLength(filePath);
    size_t end = filePath.find_last_of(L'\\');
    if (root == 0 || end == std::wstring::npos || end + 1 < root)
        return false;
    AdministratorsOnlyRole role = AdministratorsOnlyRole::LIBRARY_FOLDER;
    for (;;) {
        const std::wstring folder = filePath.substr(0, end + 1), lower = Lower(folder);
        // The library folder's rule holds all of the rule for folders above; a folder that
        // passed only the latter is read again when it is a library folder.
        const bool done = std::find(m_libraryFolders.begin(), m_libraryFolders.end(), lower) !=
                              m_libraryFolders.end() ||
                          (role == AdministratorsOnlyRole::FOLDER_ABOVE &&
                           std::find(m_foldersAbove.begin(), m_foldersAbove.end(), lower) !=
                               m_foldersAbove.end());
        if (!done) {
            HANDLE handle =
                CreateFileW(folder.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            if (handle == INVALID_HANDLE_VALUE)
                return false;
            m_folders.push_back(handle);
            if (!IsAdministratorsOnly(handle, role))
                return false;
            (role == AdministratorsOnlyRole::LIBRARY_FOLDER ? m_libraryFolders : m_foldersAbove)
                .push_back(lower);
        }
        if (end + 1 == root)
            return true;
        end = filePath.find_last_of(L'\\', end - 1);
        if (end == std::wstring::npos || end + 1 < root)
            return false;
        role = AdministratorsOnlyRole::FOLDER_ABOVE;
    }
}

HMODULE CSuiteLibraryFiles::Load() const
{
    std::vector<HMODULE> loaded;
    bool failed = false;
    for (const std::unique_ptr<CCompanionFile> &file : m_files) {
        const std::wstring path = file->FinalPath();
        // Names are looked up in the system folder alone. The libraries of the folder that
        // this one imports are loaded already, and their names lead to them.
        HMODULE module = path.empty() ? nullptr
                                      : g_suiteLibraryLoadCalls.loadLibraryEx(
                                            path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module && !file->IsHeldFile(ModulePath(module).c_str())) {
            FreeLibrary(module);
            module = nullptr;
        }
        if (!module) {
            failed = true;
            break;
        }
        loaded.push_back(module);
    }
    // The suite library holds what it imports; the references taken here go. On a failure
    // everything goes, latest first.
    HMODULE library = failed ? nullptr : loaded.back();
    if (!failed)
        loaded.pop_back();
    for (auto module = loaded.rbegin(); module != loaded.rend(); ++module)
        FreeLibrary(*module);
    return library;
}

}  // namespace

bool ReadSecurityThroughHandle(HANDLE object, PSECURITY_DESCRIPTOR *descriptor)
{
    *descriptor = nullptr;
    return GetSecurityInfo(object, SE_FILE_OBJECT,
                           OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                           nullptr, nullptr, descriptor) == ERROR_SUCCESS &&
           *descriptor;
}

SuiteLibraryLoadCalls g_suiteLibraryLoadCalls = {nullptr, LoadLibraryExW,
                                                 ReadSecurityThroughHandle};

HMODULE LoadSuiteLibrary(const std::wstring &path)
{
    CSuiteLibraryFiles files(path);
    if (!files.Check())
        return nullptr;
    if (g_suiteLibraryLoadCalls.afterCheck)
        g_suiteLibraryLoadCalls.afterCheck(path);
    return files.Load();
}
