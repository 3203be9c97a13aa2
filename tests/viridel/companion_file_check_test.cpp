// The companion-file check against real files under Wine: the fixture program and library
// built beside the tests, a copy of the program signed at build time with a throw-away
// certificate, and damaged or synthesised images written into a scratch folder here.
#include "viridel/companion_file_check.h"
#include "viridel/companion_rules.h"

#include "companion_fixture.h"
#include "tests/fixtures/sha256.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <wintrust.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

namespace {

// Gives the folder with a closing backslash, ready for a file name to be appended. When the
// variable is unset the result is empty, and the fixture names are then looked up in the current
// directory.
std::wstring TestBinDir()
{
    wchar_t buffer[1024] = {};
    const DWORD n = GetEnvironmentVariableW(L"ORVANE_TEST_BIN_DIR", buffer, 1024);
    // For a value that does not fit, GetEnvironmentVariableW returns the size it needs, which is
    // 1024 or more here; the buffer's contents can't be used then, so the length is taken as 0.
    std::wstring folder(buffer, n < 1024 ? n : 0);
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    return folder;
}

// An empty result stands for a missing file, a failed or short read and a file of no bytes alike.
// FixturesWereBuilt is the test that turns an empty fixture into a clear failure.
std::string ReadBytes(const std::wstring &path)
{
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD got = 0;
    if (!bytes.empty() &&
        (!ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) ||
         got != bytes.size()))
        bytes.clear();
    CloseHandle(file);
    return bytes;
}

bool WriteBytes(const std::wstring &path, const std::string &bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // CREATE_ALWAYS has already left an empty file, so nothing needs writing for empty bytes.
    // Otherwise a short write counts as a failure, since a truncated image would change what a row
    // tests.
    const bool ok =
        bytes.empty() ||
        (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size());
    CloseHandle(file);
    return ok;
}

// Folders and paths that do not exist both give false.
bool IsFile(const std::wstring &path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Opens the file for writing the way another program would, sharing everything. Returns
// the error code, 0 when the open succeeded.
DWORD OpenForWritingError(const std::wstring &path)
{
    // Because this open shares everything, a sharing violation can only come from a handle that
    // someone else holds. OPEN_EXISTING reports a missing file as an error instead of creating it.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return 0;
}

// Turns each pair of hex digits into one byte, so "1fc3" gives 0x1f, 0xc3. The loop tests both
// characters of a pair, first one first, so a last odd digit is dropped and nothing beyond the
// null is read.
std::vector<BYTE> DigestFromHex(const wchar_t *hex)
{
    std::vector<BYTE> digest;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        digest.push_back(
            static_cast<BYTE>(std::wcstoul(std::wstring(hex + i, 2).c_str(), nullptr, 16)));
    return digest;
}

std::wstring Uppercase(std::wstring text)
{
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(towupper(c));
    return text;
}

// A fresh folder under the temporary folder; it and the files written into it are removed
// at the end.
class CScratchFolder {
public:
    CScratchFolder()
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // GetTempPathW ends its result with a backslash, so the name can follow directly. The
        // process id keeps test programs running at the same time in separate folders.
        m_path = std::wstring(temp) + L"companion_" + std::to_wstring(GetCurrentProcessId()) +
                 L"_" + std::to_wstring(GetTickCount());
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~CScratchFolder()
    {
        // The files go first because RemoveDirectoryW removes only an empty folder. A held file
        // can't be deleted either, so a test must declare its CCompanionFile after the scratch
        // folder: it is then destroyed earlier and lets go in time.
        for (const std::wstring &file : m_files)
            DeleteFileW(file.c_str());
        RemoveDirectoryW(m_path.c_str());
    }
    // A copy would delete the same files and folder when the first of the two is destroyed.
    CScratchFolder(const CScratchFolder &) = delete;
    CScratchFolder &operator=(const CScratchFolder &) = delete;

    const std::wstring &Path() const { return m_path; }
    std::wstring Write(const std::wstring &name, const std::string &bytes)
    {
        const std::wstring path = m_path + L"\\" + name;
        // The path is recorded before the write, so a file that was created but only partly
        // written is still removed at the end.
        m_files.push_back(path);
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }

private:
    std::wstring m_path;
    std::vector<std::wstring> m_files;
};

// Reads and writes the header fields of a PE image held as bytes. The offsets come from
// the image's own headers, as the loader finds them.
class CImageBytes {
public:
    explicit CImageBytes(std::string bytes) : m_bytes(std::move(bytes)) {}

    // Copies the value out because a field in the byte string need not be aligned for T. The
    // offset is not checked: the caller must keep offset plus the size of T within the bytes.
    template <typename T> T Get(size_t offset) const
    {
        T value{};
        std::memcpy(&value, m_bytes.data() + offset, sizeof value);
        return value;
    }
    // The type of the value decides how many bytes are overwritten: 'X' changes one, a WORD two, a
    // whole header all of its size. That is why callers cast their numbers. Returning the object
    // lets edits be chained.
    template <typename T> CImageBytes &Set(size_t offset, T value)
    {
        std::memcpy(&m_bytes[offset], &value, sizeof value);
        return *this;
    }
    size_t NtHeaders() const { return Get<LONG>(offsetof(IMAGE_DOS_HEADER, e_lfanew)); }
    // The PE signature takes the four bytes before the file header.
    size_t FileHeader() const { return NtHeaders() + 4; }
    size_t OptionalHeader() const { return FileHeader() + sizeof(IMAGE_FILE_HEADER); }
    size_t Section(size_t i) const
    {
        // The section table follows the optional header, whose size is read from the file header
        // because it differs between 32-bit and 64-bit images. The file header must therefore be
        // in place before a section is located.
        const WORD optionalSize =
            Get<WORD>(FileHeader() + offsetof(IMAGE_FILE_HEADER, SizeOfOptionalHeader));
        return OptionalHeader() + optionalSize + i * sizeof(IMAGE_SECTION_HEADER);
    }
    size_t DataDirectory(size_t entry) const
    {
        // The directories are found by the 32-bit layout, so this offset is right only for a PE32
        // image; in PE32+ they start further on.
        return OptionalHeader() + offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory) +
               entry * sizeof(IMAGE_DATA_DIRECTORY);
    }
    // The file offset of an address of the loaded image, through the section holding it.
    size_t OffsetOfAddress(DWORD rva) const
    {
        const WORD count = Get<WORD>(FileHeader() + offsetof(IMAGE_FILE_HEADER, NumberOfSections));
        for (WORD i = 0; i < count; ++i) {
            const IMAGE_SECTION_HEADER section = Get<IMAGE_SECTION_HEADER>(Section(i));
            // With a section at address 0x1000 whose raw data starts at 0x200, address 0x1010
            // gives 0x200 + 0x10 = 0x210. The first comparison also keeps the unsigned subtraction
            // from wrapping round.
            if (rva >= section.VirtualAddress &&
                rva - section.VirtualAddress < section.SizeOfRawData)
                return section.PointerToRawData + (rva - section.VirtualAddress);
        }
        // An address in no section's raw data gives 0, which is the offset of the DOS header and
        // so can't be a real answer.
        return 0;
    }
    // Where the name of the first library of the import table is.
    size_t FirstImportName() const
    {
        const IMAGE_DATA_DIRECTORY imports =
            Get<IMAGE_DATA_DIRECTORY>(DataDirectory(IMAGE_DIRECTORY_ENTRY_IMPORT));
        // Two translations are needed: the directory gives the address of the first descriptor,
        // and that descriptor's Name is again an address of the loaded image.
        return OffsetOfAddress(
            Get<IMAGE_IMPORT_DESCRIPTOR>(OffsetOfAddress(imports.VirtualAddress)).Name);
    }
    // Flips one byte in the middle of the first section's raw data.
    CImageBytes &AlterFirstSection()
    {
        const size_t section = Section(0);
        const DWORD start = Get<DWORD>(section + offsetof(IMAGE_SECTION_HEADER, PointerToRawData));
        const DWORD size = Get<DWORD>(section + offsetof(IMAGE_SECTION_HEADER, SizeOfRawData));
        // An exclusive or with a value other than zero changes the byte whatever it was, and the
        // headers stay as they were, so the image is still well formed.
        m_bytes[start + size / 2] ^= 0x5a;
        return *this;
    }
    // Flips one byte of the RSA signature value in the certificate data, leaving the
    // file's digest alone: a forged signature, not an altered file. The signing tool puts
    // no unsigned attributes after the value, so it ends where the PKCS#7 message ends.
    CImageBytes &CorruptSignatureValue()
    {
        // Unlike the other directories, the security entry holds a file offset rather than an
        // address, so it is used as it stands and does not go through OffsetOfAddress.
        const IMAGE_DATA_DIRECTORY certificates = Get<IMAGE_DATA_DIRECTORY>(
            OptionalHeader() + offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory) +
            IMAGE_DIRECTORY_ENTRY_SECURITY * sizeof(IMAGE_DATA_DIRECTORY));
        const size_t message =
            certificates.VirtualAddress + offsetof(WIN_CERTIFICATE, bCertificate);
        // The message is a DER sequence with a two-byte length: 30 82 hi lo.
        const size_t length = (static_cast<BYTE>(m_bytes[message + 2]) << 8) |
                              static_cast<BYTE>(m_bytes[message + 3]);
        // The four header bytes and the length lead to the end of the message; sixteen bytes back
        // from there is well inside an RSA signature value.
        m_bytes[message + 4 + length - 16] ^= 0x5a;
        return *this;
    }
    const std::string &Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// A minimal image built from nothing: one section holding a single "ret", in the 32-bit
// x86 form or the 64-bit (PE32+, AMD64) one, with everything else alike. The 32-bit one
// passes, which shows that the 64-bit one fails for being 64-bit alone.
template <typename OptionalHeader> std::string SynthesisedImage(WORD machine, WORD magic)
{
    // The file is 0x400 bytes: 0x200 of headers, then 0x200 of section data. Both sizes are
    // multiples of the file alignment set below.
    const DWORD headersSize = 0x200, sectionOffset = 0x200, sectionSize = 0x200;
    std::string bytes(headersSize + sectionSize, '\0');
    IMAGE_DOS_HEADER dos = {};
    dos.e_magic = IMAGE_DOS_SIGNATURE;
    // The NT headers follow the DOS header directly, with no stub program between them.
    dos.e_lfanew = sizeof dos;
    const DWORD signature = IMAGE_NT_SIGNATURE;
    IMAGE_FILE_HEADER header = {};
    header.Machine = machine;
    header.NumberOfSections = 1;
    header.SizeOfOptionalHeader = sizeof(OptionalHeader);
    header.Characteristics = IMAGE_FILE_EXECUTABLE_IMAGE;
    OptionalHeader optional = {};
    optional.Magic = magic;
    optional.AddressOfEntryPoint = 0x1000;
    optional.ImageBase = 0x400000;
    optional.SectionAlignment = 0x1000;
    optional.FileAlignment = 0x200;
    optional.MajorOperatingSystemVersion = 6;
    optional.MajorSubsystemVersion = 6;
    // One alignment step of 0x1000 for the headers and one for the section, which is loaded at
    // 0x1000.
    optional.SizeOfImage = 0x2000;
    optional.SizeOfHeaders = headersSize;
    optional.Subsystem = IMAGE_SUBSYSTEM_WINDOWS_CUI;
    optional.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
    IMAGE_SECTION_HEADER section = {};
    std::memcpy(section.Name, ".text", 5);
    section.Misc.VirtualSize = 1;
    section.VirtualAddress = 0x1000;
    section.SizeOfRawData = sectionSize;
    section.PointerToRawData = sectionOffset;
    section.Characteristics = IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_MEM_READ;

    CImageBytes image(bytes);
    // The order matters: NtHeaders reads the e_lfanew stored by the first Set, and Section on the
    // next line reads the optional header's size from the file header stored here.
    image.Set(0, dos).Set(image.NtHeaders(), signature).Set(image.FileHeader(), header);
    image.Set(image.OptionalHeader(), optional).Set(image.Section(0), section);
    // The cast keeps this to one byte; as an int the value would overwrite four.
    image.Set(sectionOffset, static_cast<BYTE>(0xc3));
    return image.Bytes();
}

// The fixture files the build made beside the test program.
struct Fixtures {
    // Every Fixtures object reads all three files again, and a file that can't be read leaves its
    // string empty.
    std::string program = ReadBytes(TestBinDir() + L"companion_sample.exe");
    std::string library = ReadBytes(TestBinDir() + L"companion_sample_lib.dll");
    std::string signedProgram = ReadBytes(TestBinDir() + L"companion_sample_signed.exe");
};

// An image built from nothing, laid out for the reader's own rows: its sections one after the
// other in the file, each exactly as long as its data and at an address of its own (0x1000
// for the first, a further 0x1000 for each next one), and the data directories it is given.
struct BuiltDirectory {
    DWORD index, rva, size;
};

std::string BuiltImage(const std::vector<std::string> &sections,
                       const std::vector<BuiltDirectory> &directories = {})
{
    const size_t optionalOffset = sizeof(IMAGE_DOS_HEADER) + 4 + sizeof(IMAGE_FILE_HEADER);
    const size_t tableOffset = optionalOffset + sizeof(IMAGE_OPTIONAL_HEADER32);
    const DWORD headersSize = static_cast<DWORD>(
        (tableOffset + sections.size() * sizeof(IMAGE_SECTION_HEADER) + 0x1ff) & ~0x1ffu);
    std::string bytes(headersSize, '\0');
    IMAGE_DOS_HEADER dos = {};
    dos.e_magic = IMAGE_DOS_SIGNATURE;
    dos.e_lfanew = sizeof dos;
    const DWORD signature = IMAGE_NT_SIGNATURE;
    IMAGE_FILE_HEADER header = {};
    header.Machine = IMAGE_FILE_MACHINE_I386;
    header.NumberOfSections = static_cast<WORD>(sections.size());
    header.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER32);
    header.Characteristics = IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_DLL;
    IMAGE_OPTIONAL_HEADER32 optional = {};
    optional.Magic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
    optional.ImageBase = 0x10000000;
    optional.SectionAlignment = 0x1000;
    optional.FileAlignment = 0x200;
    optional.SizeOfImage = static_cast<DWORD>(0x1000 * (sections.size() + 1));
    optional.SizeOfHeaders = headersSize;
    optional.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
    for (const BuiltDirectory &d : directories)
        optional.DataDirectory[d.index] = {d.rva, d.size};
    std::memcpy(&bytes[0], &dos, sizeof dos);
    std::memcpy(&bytes[dos.e_lfanew], &signature, 4);
    std::memcpy(&bytes[dos.e_lfanew + 4], &header, sizeof header);
    std::memcpy(&bytes[optionalOffset], &optional, sizeof optional);
    for (size_t i = 0; i < sections.size(); ++i) {
        IMAGE_SECTION_HEADER section = {};
        section.Misc.VirtualSize = static_cast<DWORD>(sections[i].size());
        section.VirtualAddress = static_cast<DWORD>(0x1000 * (i + 1));
        section.SizeOfRawData = static_cast<DWORD>(sections[i].size());
        section.PointerToRawData = static_cast<DWORD>(bytes.size());
        section.Characteristics = IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ;
        std::memcpy(&bytes[tableOffset + i * sizeof section], &section, sizeof section);
        bytes += sections[i];
    }
    return bytes;
}

template <typename T> std::string BytesOf(const T &value)
{
    return std::string(reinterpret_cast<const char *>(&value), sizeof value);
}

// Import descriptors (and the empty one that ends them) for a section at 0x1000, each naming
// the address given.
std::string ImportDescriptors(const std::vector<DWORD> &nameRvas)
{
    std::string table;
    for (DWORD rva : nameRvas) {
        IMAGE_IMPORT_DESCRIPTOR descriptor = {};
        descriptor.Name = rva;
        descriptor.FirstThunk = 0x1000;
        table += BytesOf(descriptor);
    }
    return table + std::string(sizeof(IMAGE_IMPORT_DESCRIPTOR), '\0');
}

// A library importing one whose name fills its section without the zero that would end it,
// right before a section that starts with a zero.
std::string ImportNameNotEndedInItsSection(const Fixtures &)
{
    return BuiltImage({ImportDescriptors({0x2000}), "abc.dll", std::string(16, '\0')},
                      {{IMAGE_DIRECTORY_ENTRY_IMPORT, 0x1000, 40}});
}

std::string ImportNameEndedInItsSection(const Fixtures &)
{
    return BuiltImage({ImportDescriptors({0x2000}), std::string("abc.dll", 8)},
                      {{IMAGE_DIRECTORY_ENTRY_IMPORT, 0x1000, 40}});
}

template <size_t Count> std::string ImageOfSections(const Fixtures &)
{
    return BuiltImage(std::vector<std::string>(Count, std::string(1, '\xc3')));
}

// A delay-import table at 0x1000 naming "late.dll" at 0x2000, by address offset or, in the
// oldest form, by address; `nameField` overrides the name's field.
std::string DelayImportImage(bool rvaBased, DWORD nameField = 0)
{
    DWORD entry[8] = {};
    entry[0] = rvaBased ? 1 : 0;
    entry[1] = nameField ? nameField : rvaBased ? 0x2000 : 0x10002000;
    return BuiltImage({BytesOf(entry) + std::string(32, '\0'), std::string("late.dll", 9)},
                      {{IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT, 0x1000, 64}});
}

// An image whose resources at 0x1000 hold one manifest: type 24, name 2, language 0x409.
// `claimed` overrides the size its data entry states.
std::string ManifestImage(const std::string &text, DWORD claimed = 0)
{
    std::string tree(0x58, '\0');
    const auto put = [&tree](size_t at, DWORD value) { std::memcpy(&tree[at], &value, 4); };
    const auto directory = [&](size_t at, DWORD id, DWORD target) {
        tree[at + 14] = 1;  // one entry by number
        put(at + 16, id);
        put(at + 20, target);
    };
    directory(0x00, 24, 0x80000018);
    directory(0x18, 2, 0x80000030);
    directory(0x30, 0x409, 0x48);
    put(0x48, 0x1000 + 0x58);
    put(0x4c, claimed ? claimed : static_cast<DWORD>(text.size()));
    return BuiltImage({tree + text}, {{IMAGE_DIRECTORY_ENTRY_RESOURCE, 0x1000, 0x58}});
}

const char kDependentManifest[] =
    "<assembly xmlns='urn:schemas-microsoft-com:asm.v1' manifestVersion='1.0'><dependency>"
    "<dependentAssembly><assemblyIdentity name='Planted.Assembly' version='1.0.0.0'/>"
    "</dependentAssembly></dependency></assembly>";
// A comment that mentions files without opening an element of them.
const char kPlainManifest[] =
    "<assembly xmlns='urn:schemas-microsoft-com:asm.v1' manifestVersion='1.0'>"
    "<trustInfo xmlns='urn:schemas-microsoft-com:asm.v3'><security><requestedPrivileges>"
    "<requestedExecutionLevel level='asInvoker'/></requestedPrivileges></security></trustInfo>"
    "<!-- no file needed --></assembly>";

enum class Rule {
    MayBeUnsigned,  // the signature not looked at
    Any,            // the default rule: a valid signature by anyone
    OwnDigest,      // pinned by the digest of the very bytes checked, signature waived
    SignerA,
    SignerB,
    SignerAAmongOthers,
    ProgramDigest,
    NamedSignerNoneNamed,   // a named signer required, and the list empty
    NamedSignerRequiredA,   // a named signer required, SignerA named
    NoRedirectingManifest,  // the signature not looked at, a redirecting manifest refused
};

CompanionFileRule MayBeUnsigned()
{
    CompanionFileRule rule;
    rule.signatureChecked = false;
    return rule;
}

// `digest` keeps the digest that a rule of the kind OwnDigest points at.
CompanionFileRule MakeRule(Rule kind, const std::string &bytes, std::vector<BYTE> &digest)
{
    static const std::vector<BYTE> programDigest = DigestFromHex(COMPANION_UNSIGNED_SHA256);
    CompanionFileRule rule;
    switch (kind) {
    case Rule::MayBeUnsigned:
        rule = MayBeUnsigned();
        break;
    case Rule::Any:
        break;
    case Rule::OwnDigest:
        digest = Sha256Of(bytes);
        rule.pSha256 = digest.data();
        rule.signatureChecked = false;
        break;
    case Rule::SignerA:
        rule.trustedSigners = COMPANION_SIGNER_A;
        break;
    case Rule::SignerB:
        rule.trustedSigners = COMPANION_SIGNER_B;
        break;
    case Rule::SignerAAmongOthers:
        rule.trustedSigners = std::wstring(L"  not-a-fingerprint, ") + COMPANION_SIGNER_B + L";\t" +
                              Uppercase(COMPANION_SIGNER_A) + L" ;";
        break;
    case Rule::ProgramDigest:
        rule.pSha256 = programDigest.data();
        rule.signatureChecked = false;
        break;
    case Rule::NamedSignerNoneNamed:
        rule.signerRequired = true;
        rule.trustedSigners = L" ;, ";
        break;
    case Rule::NamedSignerRequiredA:
        rule.signerRequired = true;
        rule.trustedSigners = COMPANION_SIGNER_A;
        break;
    case Rule::NoRedirectingManifest:
        rule = MayBeUnsigned();
        rule.redirectingManifestRefused = true;
        break;
    }
    return rule;
}

// Each row names the file it checks: the bytes to write, or a path that is no file.
struct CheckCase {
    const char *name;
    std::string (*bytes)(const Fixtures &);  // null: `path` decides
    std::wstring (*path)(const CScratchFolder &);
    Rule rule;
    bool passes;
};

// The field's offset and new value are template arguments so that each instance is a plain
// function, which fits the table's function pointer. T must have the field's exact width, or its
// neighbours would be overwritten too.
template <size_t Field, typename T, T Value>
std::string ProgramWithFileHeaderField(const Fixtures &f)
{
    CImageBytes image(f.program);
    return image.Set(image.FileHeader() + Field, Value).Bytes();
}

const CheckCase kCheckCases[] = {
    // Well-formed 32-bit images, unsigned.
    {"unsigned program", [](const Fixtures &f) { return f.program; }, nullptr, Rule::MayBeUnsigned,
     true},
    {"unsigned library", [](const Fixtures &f) { return f.library; }, nullptr, Rule::MayBeUnsigned,
     true},
    {"synthesised 32-bit image",
     [](const Fixtures &) {
         return SynthesisedImage<IMAGE_OPTIONAL_HEADER32>(IMAGE_FILE_MACHINE_I386,
                                                          IMAGE_NT_OPTIONAL_HDR32_MAGIC);
     },
     nullptr, Rule::MayBeUnsigned, true},

    // The digest.
    {"unsigned program with its own digest", [](const Fixtures &f) { return f.program; }, nullptr,
     Rule::ProgramDigest, true},
    {"program with one byte altered, original digest",
     [](const Fixtures &f) { return CImageBytes(f.program).AlterFirstSection().Bytes(); }, nullptr,
     Rule::ProgramDigest, false},
    {"signed program, digest of the unsigned one",
     [](const Fixtures &f) { return f.signedProgram; }, nullptr, Rule::ProgramDigest, false},
    // A file pinned by its digest is decided by it alone: the digest covers the signature too,
    // and what the signature says is not asked.
    {"signed program with its own digest", [](const Fixtures &f) { return f.signedProgram; },
     nullptr, Rule::OwnDigest, true},
    {"signed program with a forged signature value, its own digest",
     [](const Fixtures &f) { return CImageBytes(f.signedProgram).CorruptSignatureValue().Bytes(); },
     nullptr, Rule::OwnDigest, true},
    {"signed program altered after signing, its own digest",
     [](const Fixtures &f) { return CImageBytes(f.signedProgram).AlterFirstSection().Bytes(); },
     nullptr, Rule::OwnDigest, true},

    // The signature: required unless the rule waives it, valid whenever it is there.
    {"unsigned program", [](const Fixtures &f) { return f.program; }, nullptr, Rule::Any, false},
    {"unsigned library", [](const Fixtures &f) { return f.library; }, nullptr, Rule::Any, false},
    {"unsigned program when signers are named", [](const Fixtures &f) { return f.program; },
     nullptr, Rule::SignerA, false},
    {"signed program, any signer", [](const Fixtures &f) { return f.signedProgram; }, nullptr,
     Rule::Any, true},
    {"signed program, its signer named", [](const Fixtures &f) { return f.signedProgram; }, nullptr,
     Rule::SignerA, true},
    {"signed program, its signer among others in capitals",
     [](const Fixtures &f) { return f.signedProgram; }, nullptr, Rule::SignerAAmongOthers, true},
    {"signed program, only another signer named", [](const Fixtures &f) { return f.signedProgram; },
     nullptr, Rule::SignerB, false},
    {"signed program, a named signer required and none named",
     [](const Fixtures &f) { return f.signedProgram; }, nullptr, Rule::NamedSignerNoneNamed, false},
    {"signed program, a named signer required and its signer named",
     [](const Fixtures &f) { return f.signedProgram; }, nullptr, Rule::NamedSignerRequiredA, true},
    {"signed program, a section byte altered after signing",
     [](const Fixtures &f) { return CImageBytes(f.signedProgram).AlterFirstSection().Bytes(); },
     nullptr, Rule::Any, false},
    {"signed program, a section byte altered, its signer named",
     [](const Fixtures &f) { return CImageBytes(f.signedProgram).AlterFirstSection().Bytes(); },
     nullptr, Rule::SignerA, false},
    {"signed program with a forged signature value",
     [](const Fixtures &f) { return CImageBytes(f.signedProgram).CorruptSignatureValue().Bytes(); },
     nullptr, Rule::SignerA, false},
    {"signed program missing the last byte of its certificate data",
     [](const Fixtures &f) { return f.signedProgram.substr(0, f.signedProgram.size() - 1); },
     nullptr, Rule::Any, false},

    // Damaged or foreign images.
    {"program cut in half",
     [](const Fixtures &f) { return f.program.substr(0, f.program.size() / 2); }, nullptr,
     Rule::MayBeUnsigned, false},
    {"program cut inside its optional header",
     [](const Fixtures &f) {
         // The 32-bit optional header has 224 bytes, so the cut leaves its first 64 and takes away
         // the data directories and the section table.
         return f.program.substr(0, CImageBytes(f.program).OptionalHeader() + 64);
     },
     nullptr, Rule::MayBeUnsigned, false},
    {"first section reaching past the end",
     [](const Fixtures &f) {
         CImageBytes image(f.program);
         const size_t field = image.Section(0) + offsetof(IMAGE_SECTION_HEADER, SizeOfRawData);
         const DWORD start =
             image.Get<DWORD>(image.Section(0) + offsetof(IMAGE_SECTION_HEADER, PointerToRawData));
         // Start plus this size comes to the file's size plus 0x200, so the section claims 0x200
         // bytes more than the file has.
         return image.Set(field, static_cast<DWORD>(f.program.size() - start + 0x200)).Bytes();
     },
     nullptr, Rule::MayBeUnsigned, false},
    {"section table reaching past the end",
     ProgramWithFileHeaderField<offsetof(IMAGE_FILE_HEADER, NumberOfSections), WORD, 0xffff>,
     nullptr, Rule::MayBeUnsigned, false},
    {"more data directories than the optional header holds",
     [](const Fixtures &f) {
         // The header has room for 16 directories and this count says 17, the smallest number that
         // is too large.
         CImageBytes image(f.program);
         return image
             .Set(image.OptionalHeader() + offsetof(IMAGE_OPTIONAL_HEADER32, NumberOfRvaAndSizes),
                  static_cast<DWORD>(IMAGE_NUMBEROF_DIRECTORY_ENTRIES + 1))
             .Bytes();
     },
     nullptr, Rule::MayBeUnsigned, false},
    {"no MZ", [](const Fixtures &f) { return CImageBytes(f.program).Set(0, 'X').Bytes(); }, nullptr,
     Rule::MayBeUnsigned, false},
    {"new-header offset past the end",
     [](const Fixtures &f) {
         return CImageBytes(f.program)
             .Set(offsetof(IMAGE_DOS_HEADER, e_lfanew), static_cast<LONG>(f.program.size()))
             .Bytes();
     },
     nullptr, Rule::MayBeUnsigned, false},
    {"no PE signature",
     [](const Fixtures &f) {
         CImageBytes image(f.program);
         return image.Set(image.NtHeaders(), 'X').Bytes();
     },
     nullptr, Rule::MayBeUnsigned, false},
    {"AMD64 machine over a 32-bit optional header",
     ProgramWithFileHeaderField<offsetof(IMAGE_FILE_HEADER, Machine), WORD,
                                IMAGE_FILE_MACHINE_AMD64>,
     nullptr, Rule::MayBeUnsigned, false},
    {"x86 machine over a PE32+ optional header",
     [](const Fixtures &f) {
         CImageBytes image(f.program);
         return image.Set(image.OptionalHeader(), static_cast<WORD>(IMAGE_NT_OPTIONAL_HDR64_MAGIC))
             .Bytes();
     },
     nullptr, Rule::MayBeUnsigned, false},
    {"an imported library named with a folder",
     [](const Fixtures &f) {
         CImageBytes image(f.library);
         return image.Set(image.FirstImportName(), '\\').Bytes();
     },
     nullptr, Rule::MayBeUnsigned, false},
    {"import table outside every section",
     [](const Fixtures &f) {
         CImageBytes image(f.library);
         return image
             .Set(image.DataDirectory(IMAGE_DIRECTORY_ENTRY_IMPORT), static_cast<DWORD>(0x7fff0000))
             .Bytes();
     },
     nullptr, Rule::MayBeUnsigned, false},
    {"synthesised 64-bit image",
     [](const Fixtures &) {
         return SynthesisedImage<IMAGE_OPTIONAL_HEADER64>(IMAGE_FILE_MACHINE_AMD64,
                                                          IMAGE_NT_OPTIONAL_HDR64_MAGIC);
     },
     nullptr, Rule::MayBeUnsigned, false},
    {"an imported library's name not ended inside its section", ImportNameNotEndedInItsSection,
     nullptr, Rule::MayBeUnsigned, false},
    {"an imported library's name ended inside its section", ImportNameEndedInItsSection, nullptr,
     Rule::MayBeUnsigned, true},
    // Its import table at 0xFFFFFFEC: in 32-bit arithmetic the second descriptor would be read
    // from offset 0, the DOS header.
    {"an import table at the top of the address space",
     [](const Fixtures &) { return ReadBytes(TestBinDir() + L"pe_import_rva_wrap.dll"); }, nullptr,
     Rule::MayBeUnsigned, false},
    // The loader takes at most 96 sections.
    {"96 sections", ImageOfSections<96>, nullptr, Rule::MayBeUnsigned, true},
    {"97 sections", ImageOfSections<97>, nullptr, Rule::MayBeUnsigned, false},
    {"65535 sections", ImageOfSections<65535>, nullptr, Rule::MayBeUnsigned, false},

    // The delay-import table, read like the import table.
    {"a delay-import by address offset", [](const Fixtures &) { return DelayImportImage(true); },
     nullptr, Rule::MayBeUnsigned, true},
    {"a delay-import by address", [](const Fixtures &) { return DelayImportImage(false); }, nullptr,
     Rule::MayBeUnsigned, true},
    {"a delay-import by an address below the image",
     [](const Fixtures &) { return DelayImportImage(false, 0x2000); }, nullptr, Rule::MayBeUnsigned,
     false},
    {"a delay-import named outside every section",
     [](const Fixtures &) { return DelayImportImage(true, 0x7fff0000); }, nullptr,
     Rule::MayBeUnsigned, false},

    // The embedded manifest, where the rule refuses one that redirects.
    {"a manifest naming a dependent assembly",
     [](const Fixtures &) { return ManifestImage(kDependentManifest); }, nullptr,
     Rule::NoRedirectingManifest, false},
    {"a manifest naming a dependent assembly, not refused by the rule",
     [](const Fixtures &) { return ManifestImage(kDependentManifest); }, nullptr,
     Rule::MayBeUnsigned, true},
    {"a manifest naming a file with a prefix",
     [](const Fixtures &) {
         return ManifestImage("<asmv1:assembly><asmv1:FILE name='version.dll'/></asmv1:assembly>");
     },
     nullptr, Rule::NoRedirectingManifest, false},
    {"a manifest stating its privileges alone",
     [](const Fixtures &) { return ManifestImage(kPlainManifest); }, nullptr,
     Rule::NoRedirectingManifest, true},
    {"a manifest in UTF-16",
     [](const Fixtures &) { return ManifestImage(std::string("<\0a\0/\0>\0", 8)); }, nullptr,
     Rule::NoRedirectingManifest, false},
    {"a manifest reaching past its section",
     [](const Fixtures &) { return ManifestImage(kPlainManifest, sizeof kPlainManifest + 1); },
     nullptr, Rule::MayBeUnsigned, false},

    {"text file", [](const Fixtures &) { return std::string("MZ is not enough\r\n"); }, nullptr,
     Rule::MayBeUnsigned, false},
    {"empty file", [](const Fixtures &) { return std::string(); }, nullptr, Rule::MayBeUnsigned,
     false},

    // Paths that name no file.
    {"folder", nullptr, [](const CScratchFolder &s) { return s.Path(); }, Rule::MayBeUnsigned,
     false},
    {"missing file", nullptr, [](const CScratchFolder &s) { return s.Path() + L"\\missing.exe"; },
     Rule::MayBeUnsigned, false},
    {"empty path", nullptr, [](const CScratchFolder &) { return std::wstring(); },
     Rule::MayBeUnsigned, false},
};

// The other tests compute offsets from the fixtures' own headers, so missing files would show up
// there in confusing ways. Signing appends certificate data, hence the signed copy must be larger.
TEST(CompanionFileCheck, FixturesWereBuilt)
{
    const Fixtures fixtures;
    ASSERT_FALSE(fixtures.program.empty());
    ASSERT_FALSE(fixtures.library.empty());
    ASSERT_GT(fixtures.signedProgram.size(), fixtures.program.size());
}

TEST(CompanionFileCheck, PassesOnlyWellFormedUnalteredFilesByTrustedSigners)
{
    const Fixtures fixtures;
    CScratchFolder scratch;
    int index = 0;
    for (const CheckCase &row : kCheckCases) {
        SCOPED_TRACE(row.name);
        // The bytes are kept because MakeRule hashes them for OwnDigest. Rows that give a path
        // leave them empty.
        const std::string bytes = row.bytes ? row.bytes(fixtures) : std::string();
        // The index gives each row a file of its own, so no row depends on what an earlier one
        // left behind.
        const std::wstring path =
            row.bytes ? scratch.Write(L"case" + std::to_wstring(index) + L".exe", bytes)
                      : row.path(scratch);
        ++index;
        // This must outlive the call to Check, as the rule may point into it.
        std::vector<BYTE> digest;
        CCompanionFile file;
        EXPECT_EQ(file.Check(path.c_str(), MakeRule(row.rule, bytes, digest)), row.passes);
        EXPECT_EQ(file.IsHeld(), row.passes);
        // A file that failed is not held: others may write to it at once.
        if (!row.passes && IsFile(path)) {
            // The open is tried while `file` still exists, so it shows that the failed check
            // itself closed the file, not the destructor. IsFile leaves out the folder, the
            // missing file and the empty path, which could not be opened anyway.
            EXPECT_EQ(OpenForWritingError(path), 0u);
        }
    }
}

// The two rules the program uses, as this build makes them (it names no trusted signer).
TEST(CompanionRules, SuiteLibrariesNeedANamedSignerAndTheDaemonItsDigestAlone)
{
    const Fixtures f;
    const std::string forged = CImageBytes(f.signedProgram).CorruptSignatureValue().Bytes();
    const std::vector<BYTE> unsignedDigest = Sha256Of(f.program);
    // An altered file's digest differs in every byte, so only a digest altered on purpose
    // shows a comparison that stops short of either end.
    std::vector<BYTE> lastByteOff = unsignedDigest, firstByteOff = unsignedDigest;
    lastByteOff.back() ^= 0x01;
    firstByteOff.front() ^= 0x80;
    const std::vector<BYTE> signedDigest = Sha256Of(f.signedProgram);
    const std::vector<BYTE> forgedDigest = Sha256Of(forged);
    const struct {
        const char *name;
        const std::string &bytes;
        CompanionFileRule rule;
        bool passes;
    } cases[] = {
        {"unsigned library", f.library, SuiteLibraryRule(), false},
        // A signature by anyone proves nothing: a build that names no signer loads nothing.
        {"signed file as a library", f.signedProgram, SuiteLibraryRule(), false},
        {"forged signature as a library", forged, SuiteLibraryRule(), false},
        {"unsigned daemon with its digest", f.program, DaemonFileRule(unsignedDigest.data()), true},
        {"signed daemon with its digest", f.signedProgram, DaemonFileRule(signedDigest.data()),
         true},
        {"signed daemon, digest of the unsigned one", f.signedProgram,
         DaemonFileRule(unsignedDigest.data()), false},
        {"daemon, its digest changed in the last byte", f.program,
         DaemonFileRule(lastByteOff.data()), false},
        {"daemon, its digest changed in the first byte", f.program,
         DaemonFileRule(firstByteOff.data()), false},
        {"daemon with a forged signature and its digest", forged,
         DaemonFileRule(forgedDigest.data()), true},
    };
    CScratchFolder scratch;
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path =
            scratch.Write(L"rule" + std::to_wstring(index++) + L".exe", c.bytes);
        CCompanionFile file;
        EXPECT_EQ(file.Check(path.c_str(), c.rule), c.passes);
    }
}

TEST(CompanionFileCheck, AHeldLibraryNamesTheLibrariesItImports)
{
    CScratchFolder scratch;
    const std::wstring path = scratch.Write(L"imports.dll", Fixtures().library);
    CCompanionFile file;
    ASSERT_TRUE(file.Check(path.c_str(), MayBeUnsigned()));
    std::vector<std::string> lower;
    // The name is taken as a copy and lowered because the case of an import name depends on how
    // the library was linked. The cast to unsigned char is needed since tolower is undefined for
    // negative values other than EOF.
    for (std::string name : file.Imports()) {
        for (char &c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        lower.push_back(name);
    }
    EXPECT_NE(std::find(lower.begin(), lower.end(), "kernel32.dll"), lower.end());
    // The list belongs to the held file: once that is released, the names are gone as well.
    file.Release();
    EXPECT_TRUE(file.Imports().empty());
}

// The delay-import table's names, in either form of its entries.
TEST(CompanionFileCheck, AHeldLibraryNamesTheLibrariesItDelayLoads)
{
    CScratchFolder scratch;
    for (bool rvaBased : {true, false}) {
        SCOPED_TRACE(rvaBased ? "by address offset" : "by address");
        const std::wstring path = scratch.Write(L"delayed.dll", DelayImportImage(rvaBased));
        CCompanionFile file;
        ASSERT_TRUE(file.Check(path.c_str(), MayBeUnsigned()));
        EXPECT_EQ(file.DelayImports(), std::vector<std::string>{"late.dll"});
        EXPECT_TRUE(file.Imports().empty());
    }
}

// A null path is a separate case from the empty string in the table, and must fail without leaving
// anything held.
TEST(CompanionFileCheck, NullPathFails)
{
    CCompanionFile file;
    EXPECT_FALSE(file.Check(nullptr, MayBeUnsigned()));
    EXPECT_FALSE(file.IsHeld());
}

TEST(CompanionFileCheck, HeldFileRefusesWritingRenamingAndDeletingUntilReleased)
{
    CScratchFolder scratch;
    const std::wstring path = scratch.Write(L"held.exe", Fixtures().program);
    const std::wstring moved = scratch.Path() + L"\\moved.exe";

    CCompanionFile file;
    ASSERT_TRUE(file.Check(path.c_str(), MayBeUnsigned()));
    // The three refusals are tried while the file is held, and the error code is compared each
    // time, so that a failure for some other reason, such as a wrong path, does not pass for a
    // refusal.
    EXPECT_EQ(OpenForWritingError(path), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFileW(path.c_str(), moved.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(IsFile(path));

    file.Release();
    EXPECT_FALSE(file.IsHeld());
    // The same file can now be opened for writing and deleted, which shows that the hold alone
    // caused the refusals above. The scratch folder's later attempt to delete it simply fails.
    EXPECT_EQ(OpenForWritingError(path), 0u);
    EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST(CompanionFileCheck, HeldFileIsLetGoByTheNextCheckAndByDestruction)
{
    CScratchFolder scratch;
    const std::wstring first = scratch.Write(L"first.exe", Fixtures().program);
    const std::wstring second = scratch.Write(L"second.exe", Fixtures().program);
    {
        // The inner block ends the object's life before the last expectation, which then tests the
        // destructor.
        CCompanionFile file;
        ASSERT_TRUE(file.Check(first.c_str(), MayBeUnsigned()));
        // A failing check still lets go of the file held before.
        EXPECT_FALSE(file.Check((scratch.Path() + L"\\missing.exe").c_str(), MayBeUnsigned()));
        EXPECT_EQ(OpenForWritingError(first), 0u);

        ASSERT_TRUE(file.Check(first.c_str(), MayBeUnsigned()));
        // A passing check moves the hold: the first file becomes writable while the second is
        // refused.
        ASSERT_TRUE(file.Check(second.c_str(), MayBeUnsigned()));
        EXPECT_EQ(OpenForWritingError(first), 0u);
        EXPECT_EQ(OpenForWritingError(second), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(OpenForWritingError(second), 0u);
}

// Starts the program and gives its process handle, or null.
using Launcher = HANDLE (*)(const std::wstring &exe);

HANDLE LaunchWithCreateProcess(const std::wstring &exe)
{
    // CreateProcessW may write into its command line, so it gets a modifiable string of its own.
    // The quotes keep a path with spaces together as one argument.
    std::wstring line = L"\"" + exe + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return nullptr;
    // Only the process handle is handed on, and the caller must close it.
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

HANDLE LaunchWithShellExecute(const std::wstring &exe)
{
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // Without SEE_MASK_NOCLOSEPROCESS no process handle would be returned. SEE_MASK_FLAG_NO_UI
    // keeps an error box from stalling the test, and SEE_MASK_NOASYNC makes the call finish its
    // work before returning, as this thread runs no message loop.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = exe.c_str();
    info.nShow = SW_HIDE;
    return ShellExecuteExW(&info) ? info.hProcess : nullptr;
}

// Both ways of starting a program must work while the check still holds the file, so a caller need
// not let go between checking and starting.
TEST(CompanionFileCheck, HeldProgramCanBeStarted)
{
    const struct {
        const char *name;
        Launcher launch;
    } launchers[] = {{"CreateProcessW", LaunchWithCreateProcess},
                     {"ShellExecuteExW", LaunchWithShellExecute}};
    CScratchFolder scratch;
    const std::wstring path = scratch.Write(L"started.exe", Fixtures().program);
    CCompanionFile file;
    ASSERT_TRUE(file.Check(path.c_str(), MayBeUnsigned()));
    for (const auto &launcher : launchers) {
        SCOPED_TRACE(launcher.name);
        HANDLE process = launcher.launch(path);
        ASSERT_NE(process, nullptr) << GetLastError();
        EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        // The exit code shows that the program really ran to its end; one still running after the
        // ten seconds would report STILL_ACTIVE, which is 259.
        EXPECT_EQ(code, 42u);
        CloseHandle(process);
        EXPECT_TRUE(file.IsHeld());
    }
    // Still held after the program has run.
    EXPECT_EQ(OpenForWritingError(path), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST(CompanionFileCheck, HeldLibraryCanBeLoaded)
{
    CScratchFolder scratch;
    const std::wstring path = scratch.Write(L"loaded.dll", Fixtures().library);
    CCompanionFile file;
    ASSERT_TRUE(file.Check(path.c_str(), MayBeUnsigned()));

    // With this flag the search for the library's own imports begins in its folder instead of the
    // test program's; it needs a full path, which the scratch folder gives.
    HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(library, nullptr) << GetLastError();
    using Answer = int(__cdecl *)();
    const Answer answer = reinterpret_cast<Answer>(
        reinterpret_cast<void *>(GetProcAddress(library, "CompanionSampleAnswer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    // The library is unloaded before the last expectation, so the refusal there comes from the
    // check's own hold and not from the loaded image.
    FreeLibrary(library);
    EXPECT_EQ(OpenForWritingError(path), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

}  // namespace
