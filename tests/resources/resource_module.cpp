/*
 * Opens a module as data from a folder named by an environment variable and copies single
 * resources out of it; failure leaves the object closed.
 */
#include "tests/resources/resource_module.h"

CResourceModule::CResourceModule(const wchar_t *folderVariable, const wchar_t *fileName)
{
    wchar_t folder[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(folderVariable, folder, MAX_PATH);
    // Zero means unset or empty; a value too long for the buffer returns the size needed. Both
    // leave the path empty.
    if (n == 0 || n >= MAX_PATH)
        return;
    m_path = folder;
    if (m_path.back() != L'\\')
        m_path += L'\\';
    m_path += fileName;
    m_module = LoadLibraryExW(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

CResourceModule::~CResourceModule()
{
    if (m_module)
        FreeLibrary(m_module);
}

std::vector<BYTE> CResourceModule::Bytes(const wchar_t *type, WORD id) const
{
    if (!m_module)
        return {};
    HRSRC found = FindResourceW(m_module, MAKEINTRESOURCEW(id), type);
    HGLOBAL loaded = found ? LoadResource(m_module, found) : nullptr;
    const BYTE *data = loaded ? static_cast<const BYTE *>(LockResource(loaded)) : nullptr;
    if (!data)
        return {};
    return std::vector<BYTE>(data, data + SizeofResource(m_module, found));
}
