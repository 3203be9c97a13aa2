#pragma once
// CCompanionFile: the check a file beside the program must pass before the program launches
// it (the daemon) or loads it (the suite's libraries). The file passes when it is a regular,
// readable file of sane size, a well-formed 32-bit x86 PE image, its Authenticode signature
// is valid (a signature is required unless the rule waives it; one that is there must be
// valid whatever the rule), by a trusted signer when the rule names any, and its SHA-256 is
// the expected one when the rule names one. A file that passed stays open, with writing,
// renaming and deleting by others refused, until Release: it cannot be swapped between the
// check and the launch or load. Starting the held program (CreateProcessW, ShellExecuteW)
// and loading the held library (LoadLibraryExW) still work, since the loader only reads.
// Every step is decided from the bytes read through that one handle. Nothing is shown.
#include <windows.h>

#include <string>

struct CompanionFileRule {
    // The SHA-256 the file must have (32 bytes), or null for any content.
    const BYTE *pSha256 = nullptr;
    // False only where something else pins the file (a digest): it may then be unsigned.
    bool signatureRequired = true;
    // SHA-256 fingerprints of the DER encoding of the trusted signer certificates, 64
    // hexadecimal digits each, separated by semicolons, commas or blanks. Empty: any valid
    // signature passes. Naming any signer also requires a signature.
    std::wstring trustedSigners;
};

class CCompanionFile {
public:
    CCompanionFile() = default;
    ~CCompanionFile();  // lets go of a held file
    CCompanionFile(const CCompanionFile &) = delete;
    CCompanionFile &operator=(const CCompanionFile &) = delete;

    // True when the file at `path` passes; it is then held until Release or destruction.
    // False: nothing is held. A held file is let go first.
    bool Check(const wchar_t *path, const CompanionFileRule &rule);
    void Release();
    bool IsHeld() const { return m_hFile != INVALID_HANDLE_VALUE; }

private:
    // The held file, opened for reading with read sharing only; not inheritable.
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
};
