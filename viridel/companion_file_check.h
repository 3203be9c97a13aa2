#pragma once
// CCompanionFile: the check a file beside the program must pass before the program launches
// it (the daemon) or loads it (the suite's libraries). The file passes when it is a regular,
// readable file of sane size, a well-formed 32-bit x86 PE image, and then, as its rule asks,
// its SHA-256 is the expected one and its Authenticode signature is valid, by a trusted
// signer when the rule names any. A file that passed stays open, with writing, renaming and
// deleting by others refused, until Release: it cannot be swapped between the check and the
// launch or load. Starting the held program (CreateProcessW, ShellExecuteW) and loading the
// held library (LoadLibraryExW) still work, since the loader only reads. Every step is
// decided from the bytes read through that one handle. Nothing is shown.
#include <windows.h>

#include <string>
#include <vector>

struct CompanionFileRule {
    // The SHA-256 the file must have (32 bytes), or null for any content.
    const BYTE *pSha256 = nullptr;
    // False only where something else pins the file (a digest): its signature is then not
    // looked at. The digest settles which file it is, signature and all, and a signature
    // would add nothing but a date that runs out.
    bool signatureChecked = true;
    // SHA-256 fingerprints of the DER encoding of the trusted signer certificates, 64
    // hexadecimal digits each, separated by semicolons, commas or blanks. Empty: any valid
    // signature passes, unless signerRequired. Naming any signer also requires a signature.
    std::wstring trustedSigners;
    // True: only a valid signature by one of trustedSigners passes, and a rule that names
    // none lets nothing pass. A signature by anyone proves only that someone bought a
    // certificate.
    bool signerRequired = false;
    // True: an embedded manifest that names a dependent assembly or a file fails the file.
    // The loader applies such a manifest before any folder it is told to search, and looks
    // for the assembly's manifest beside the library, where others may have planted one.
    bool redirectingManifestRefused = false;
};

// The one call that asks the platform's trust provider about a signature (verifying, then
// closing its state). Windows judges a signature without a timestamp by today's date and
// answers CERT_E_EXPIRED once the certificate has run out; Wine does not. Tests put a call
// here that answers as Windows does; the program never touches it.
using WinVerifyTrustCall = LONG(WINAPI *)(HWND, GUID *, LPVOID);
extern WinVerifyTrustCall g_pfnWinVerifyTrust;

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
    // The held file's handle (read access, which includes its owner and access list), or
    // INVALID_HANDLE_VALUE. It stays the object's own.
    HANDLE HeldHandle() const { return m_hFile; }

    // Of the held file: the libraries its import table names, as written there, and those
    // its delay-import table names.
    const std::vector<std::string> &Imports() const { return m_imports; }
    const std::vector<std::string> &DelayImports() const { return m_delayImports; }
    // The path that names the held file itself, with every link and junction on the way
    // resolved: a folder on the checked path that is retargeted later does not move it.
    // Empty when nothing is held or the system cannot tell.
    std::wstring FinalPath() const;
    // True when the file at `path` is the held file (the same volume and file index).
    bool IsHeldFile(const wchar_t *path) const;

private:
    // The held file, opened for reading with read sharing only; not inheritable.
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    std::vector<std::string> m_imports, m_delayImports;
};
