#include "viridel/suite_library.h"

#include "viridel/companion_file_check.h"
#include "viridel/companion_rules.h"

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

    bool Check() { return CheckWithImports(m_path, 0); }
    HMODULE Load() const;

private:
    bool CheckWithImports(const std::wstring &path, size_t depth);

    std::wstring m_path, m_folder;
    std::vector<std::unique_ptr<CCompanionFile>> m_files;
    std::vector<std::wstring> m_checked;  // lower-case names of the imports in m_files
    std::vector<std::wstring> m_chain;    // the names on the way to the one being checked
};

bool CSuiteLibraryFiles::CheckWithImports(const std::wstring &path, size_t depth)
{
    std::unique_ptr<CCompanionFile> file(new (std::nothrow) CCompanionFile);
    if (!file || !file->Check(path.c_str(), SuiteLibraryRule()))
        return false;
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

SuiteLibraryLoadCalls g_suiteLibraryLoadCalls = {nullptr, LoadLibraryExW};

HMODULE LoadSuiteLibrary(const std::wstring &path)
{
    CSuiteLibraryFiles files(path);
    if (!files.Check())
        return nullptr;
    if (g_suiteLibraryLoadCalls.afterCheck)
        g_suiteLibraryLoadCalls.afterCheck(path);
    return files.Load();
}
