// The companion-file check: one handle, opened with read sharing only, and every step
// (form, signature, digest) decided from what that handle yields. The form is read by
// viridel/pe_image.cpp; each other step is a small function below. Check only strings them
// together and keeps the handle of a file that passed.
#include "viridel/companion_file_check.h"

#include "viridel/pe_image.h"

#include <bcrypt.h>
#include <softpub.h>
#include <wintrust.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Companion files are programs and libraries of a few megabytes. A larger file is none of
// them, and reading it whole would only cost memory.
const ULONGLONG kMaxFileSize = 64ULL * 1024 * 1024;
const size_t kSha256Size = 32;
typedef BYTE Sha256Digest[kSha256Size];

// What separates the fingerprints of a trusted-signer list.
const wchar_t kSignerSeparators[] = L";, \t\r\n";

// The whole file, as read through the held handle.
struct FileBytes {
    std::unique_ptr<BYTE[]> data;
    size_t size = 0;
};

// A folder, a device or a pipe can be opened like a file, but none of them is a program.
bool IsRegularDiskFile(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Reads the file whole through the held handle, so that every later step sees the bytes
// that will be launched or loaded. Nobody can write to the file while the handle is open,
// so the size read first is the size to the end.
bool ReadWholeFile(HANDLE file, FileBytes &bytes)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0 ||
        static_cast<ULONGLONG>(size.QuadPart) > kMaxFileSize)
        return false;
    bytes.size = static_cast<size_t>(size.QuadPart);
    bytes.data.reset(new (std::nothrow) BYTE[bytes.size]);
    LARGE_INTEGER start = {};
    if (!bytes.data || !SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        return false;
    for (size_t done = 0; done < bytes.size;) {
        DWORD got = 0;
        if (!ReadFile(file, bytes.data.get() + done, static_cast<DWORD>(bytes.size - done), &got,
                      nullptr) ||
            got == 0)
            return false;
        done += got;
    }
    return true;
}

// SHA-256 by the platform's CNG provider. The memory of the hash object is the caller's to
// supply: Windows 7 does not allocate it by itself.
bool Sha256(const BYTE *data, size_t size, Sha256Digest &digest)
{
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return false;
    bool done = false;
    DWORD objectSize = 0;
    ULONG got = 0;
    if (BCRYPT_SUCCESS(BCryptGetProperty(algorithm, BCRYPT_OBJECT_LENGTH,
                                         reinterpret_cast<PUCHAR>(&objectSize), sizeof objectSize,
                                         &got, 0))) {
        std::unique_ptr<UCHAR[]> object(new (std::nothrow) UCHAR[objectSize]);
        BCRYPT_HASH_HANDLE hash = nullptr;
        if (object && BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, object.get(), objectSize,
                                                      nullptr, 0, 0))) {
            done = BCRYPT_SUCCESS(BCryptHashData(hash, const_cast<PUCHAR>(data),
                                                 static_cast<ULONG>(size), 0)) &&
                   BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, kSha256Size, 0));
            BCryptDestroyHash(hash);
        }
    }
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return done;
}

// The fingerprint of the certificate that made the signature the trust provider has just
// verified: the first certificate of the first signer's chain is the signer's own.
bool SignerCertificateSha256(HANDLE stateData, Sha256Digest &digest)
{
    CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(stateData);
    CRYPT_PROVIDER_SGNR *signer =
        provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    if (!signer || signer->csCertChain == 0 || !signer->pasCertChain ||
        !signer->pasCertChain[0].pCert)
        return false;
    const CERT_CONTEXT *certificate = signer->pasCertChain[0].pCert;
    return Sha256(certificate->pbCertEncoded, certificate->cbCertEncoded, digest);
}

// Runs the trust provider on the held file and, when it accepts the signature, gives the
// signer certificate's fingerprint. Nothing is shown, revocation is not checked and nothing
// is fetched from the network: the check must decide at once, offline too. The provider
// reads the file through the held handle, never by its path.
bool VerifySignature(HANDLE file, const wchar_t *path, Sha256Digest &signer)
{
    WINTRUST_FILE_INFO fileInfo = {};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = path;
    fileInfo.hFile = file;
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const HWND noUser = static_cast<HWND>(INVALID_HANDLE_VALUE);

    // Only a plain yes counts. A timestamped signature stays valid after its certificate has
    // expired, since the platform then judges it by the time of the stamp; an untimestamped
    // one is judged by today's date and comes back expired.
    const bool accepted = g_pfnWinVerifyTrust(noUser, &action, &data) == 0 &&
                          SignerCertificateSha256(data.hWVTStateData, signer);
    // The state data lives until it is closed, whatever the verification said.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    g_pfnWinVerifyTrust(noUser, &action, &data);
    return accepted;
}

int HexDigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// True when the `length` characters at `text` spell `digest` in hexadecimal, in either
// letter case. A fingerprint of the wrong length or with other characters spells nothing.
bool SpellsDigest(const wchar_t *text, size_t length, const Sha256Digest &digest)
{
    if (length != 2 * kSha256Size)
        return false;
    for (size_t i = 0; i < kSha256Size; ++i) {
        const int high = HexDigitValue(text[2 * i]);
        const int low = HexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0 || ((high << 4) | low) != digest[i])
            return false;
    }
    return true;
}

// A list of nothing but separators names no signer, like an empty one. A malformed entry
// does name one: it then matches no certificate, so a mistyped build setting refuses every
// file instead of accepting any.
bool NamesAnySigner(const std::wstring &trustedSigners)
{
    return trustedSigners.find_first_not_of(kSignerSeparators) != std::wstring::npos;
}

bool IsTrustedSigner(const std::wstring &trustedSigners, const Sha256Digest &signer)
{
    for (size_t start = 0; start < trustedSigners.size();) {
        size_t end = trustedSigners.find_first_of(kSignerSeparators, start);
        if (end == std::wstring::npos)
            end = trustedSigners.size();
        if (SpellsDigest(trustedSigners.c_str() + start, end - start, signer))
            return true;
        start = end + 1;
    }
    return false;
}

// The signature step. A rule that requires a named signer and names none lets nothing pass.
// Where the rule does not look at signatures, any file passes it. Else the file must carry a
// signature the trust provider accepts and, when signers are named, by one of them: the provider
// alone does not settle that, since under Wine it accepts a valid signature by any certificate.
bool SignatureAccepted(HANDLE file, const wchar_t *path, bool isSigned,
                       const CompanionFileRule &rule)
{
    // A required signer that the list does not name is one that no certificate matches.
    const bool signerRequired = rule.signerRequired || NamesAnySigner(rule.trustedSigners);
    if (!rule.signatureChecked && !signerRequired)
        return true;
    if (!isSigned)
        return false;
    Sha256Digest signer;
    if (!VerifySignature(file, path, signer))
        return false;
    return !signerRequired || IsTrustedSigner(rule.trustedSigners, signer);
}

// The digest step: the file is the very one the rule expects, byte for byte.
bool HasDigest(const FileBytes &bytes, const BYTE *expected)
{
    Sha256Digest digest;
    return Sha256(bytes.data.get(), bytes.size, digest) &&
           std::memcmp(digest, expected, kSha256Size) == 0;
}

bool PassesRule(HANDLE file, const wchar_t *path, const CompanionFileRule &rule,
                PeImageFacts &facts)
{
    FileBytes bytes;
    return IsRegularDiskFile(file) && ReadWholeFile(file, bytes) &&
           ReadPe32Image(bytes.data.get(), bytes.size, facts) &&
           !(rule.redirectingManifestRefused && facts.manifestRedirects) &&
           SignatureAccepted(file, path, facts.isSigned, rule) &&
           (!rule.pSha256 || HasDigest(bytes, rule.pSha256));
}

}  // namespace

WinVerifyTrustCall g_pfnWinVerifyTrust = WinVerifyTrust;

CCompanionFile::~CCompanionFile()
{
    Release();
}

bool CCompanionFile::Check(const wchar_t *path, const CompanionFileRule &rule)
{
    Release();
    if (!path || !*path)
        return false;
    // Read sharing only: while the handle is open nobody can write, rename or delete the
    // file, yet the loader, which only reads it and lets others read, can still map it to
    // start the program or load the library.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    PeImageFacts facts;
    if (!PassesRule(file, path, rule, facts)) {
        CloseHandle(file);
        return false;
    }
    m_hFile = file;
    m_imports = facts.imports;
    m_delayImports = facts.delayImports;
    return true;
}

void CCompanionFile::Release()
{
    if (IsHeld())
        CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    m_imports.clear();
    m_delayImports.clear();
}

std::wstring CCompanionFile::FinalPath() const
{
    if (!IsHeld())
        return std::wstring();
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(m_hFile, &path[0], static_cast<DWORD>(path.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= path.size()) {
        path.resize(length);
        length = GetFinalPathNameByHandleW(m_hFile, &path[0], static_cast<DWORD>(path.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (length == 0 || length >= path.size())
        return std::wstring();
    path.resize(length);
    // The answer starts with "\\?\" (or "\\?\UNC\" for a share). A path that fits the
    // usual limit goes without it, in the form every caller takes.
    const std::wstring share = L"\\\\?\\UNC\\", local = L"\\\\?\\";
    if (path.compare(0, share.size(), share) == 0 && path.size() - share.size() + 2 < MAX_PATH)
        return L"\\\\" + path.substr(share.size());
    if (path.compare(0, local.size(), local) == 0 && path.size() - local.size() < MAX_PATH)
        return path.substr(local.size());
    return path;
}

bool CCompanionFile::IsHeldFile(const wchar_t *path) const
{
    if (!IsHeld() || !path)
        return false;
    // No access asked for: the held file refuses writers, not those who only look.
    HANDLE other = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    if (other == INVALID_HANDLE_VALUE)
        return false;
    // Volume and file index name a file, whatever path reached it.
    BY_HANDLE_FILE_INFORMATION held, seen;
    const bool same =
        GetFileInformationByHandle(m_hFile, &held) && GetFileInformationByHandle(other, &seen) &&
        held.dwVolumeSerialNumber == seen.dwVolumeSerialNumber &&
        held.nFileIndexHigh == seen.nFileIndexHigh && held.nFileIndexLow == seen.nFileIndexLow;
    CloseHandle(other);
    return same;
}
