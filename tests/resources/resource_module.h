#pragma once
// A built program or library opened as a data file, to read its resources without running
// it. The modules are found through the folders the test runner gives in ORVANE_BIN_DIR and
// ORVANE_TEST_BIN_DIR.
#include <windows.h>

#include <string>
#include <vector>

class CResourceModule {
public:
    // folderVariable: the environment variable naming the module's folder.
    CResourceModule(const wchar_t *folderVariable, const wchar_t *fileName);
    ~CResourceModule();
    CResourceModule(const CResourceModule &) = delete;
    CResourceModule &operator=(const CResourceModule &) = delete;

    bool IsOpen() const { return m_module != nullptr; }
    const std::wstring &Path() const { return m_path; }
    // The bytes of one resource; empty when it is missing.
    std::vector<BYTE> Bytes(const wchar_t *type, WORD id) const;

private:
    std::wstring m_path;
    HMODULE m_module = nullptr;
};
