// The PE reader of the companion-file check: a walk over bytes nobody vetted. Offsets are
// 64-bit, every length is tested against the bytes before it is read, and every loop is
// bounded by a count the reader sets, not by the file.
#include "viridel/pe_image.h"

#include <cctype>
#include <cstring>

namespace {

// An image importing more libraries than this, or with a longer library name, is no
// library of the suite: the bounds keep a crafted table from costing time or memory.
const size_t kMaxImports = 256;
const size_t kMaxImportNameLength = 255;
// The Windows loader refuses an image of more sections than this; every lookup of an address
// walks the section table, so a longer one would only cost time.
const WORD kMaxSections = 96;
// Bounds of the resource walk: entries in one directory, and manifests in all.
const size_t kMaxResourceEntries = 4096;
const size_t kMaxManifests = 16;
const WORD kManifestResourceType = 24;  // RT_MANIFEST
// The high bit of an entry's offset marks a directory below; a named entry's name has it too,
// so it never equals a type's number.
const DWORD kResourceSubdirectory = 0x80000000;

// An entry of the delay-import table as the image format lays it out (MinGW's headers name
// it differently across versions). Unless its first bit says so, its fields are addresses in
// the loaded image rather than offsets from its base (the oldest linkers wrote those).
struct DelayImportDescriptor {
    DWORD attributes;
    DWORD dllNameRva;
    DWORD moduleHandleRva;
    DWORD importAddressTableRva;
    DWORD importNameTableRva;
    DWORD boundImportAddressTableRva;
    DWORD unloadInformationTableRva;
    DWORD timeDateStamp;
};
static_assert(sizeof(DelayImportDescriptor) == 32, "the image format's delay-import entry");
const DWORD kDelayImportRvaBased = 1;

// The bytes and the section table, as the walk found them.
struct ImageBytes {
    const BYTE *data;
    size_t size;
    ULONGLONG sectionsOffset = 0;
    WORD sectionCount = 0;
    DWORD headersSize = 0;
    DWORD imageBase = 0;
};

// True when [offset, offset + length) lies inside `size` bytes. Both values come from the
// file itself, so the test is written to be safe from overflow.
bool Inside(size_t size, ULONGLONG offset, ULONGLONG length)
{
    return offset <= size && length <= size - offset;
}

// Copies a header out of the bytes: header fields sit at offsets the file chooses, which
// need not be aligned for the structure.
template <typename T> bool ReadAt(const ImageBytes &image, ULONGLONG offset, T &out)
{
    if (!Inside(image.size, offset, sizeof out))
        return false;
    std::memcpy(&out, image.data + offset, sizeof out);
    return true;
}

// The file offset of the address `rva` of the loaded image, inside the headers or inside the
// raw data of the section that holds it, and how many bytes of that region follow it in the
// file. False when the address lies in neither.
bool FileOffsetOf(const ImageBytes &image, ULONGLONG rva, ULONGLONG &offset, ULONGLONG &available)
{
    if (rva < image.headersSize) {
        offset = rva;
        available = image.headersSize - rva;
    } else {
        bool found = false;
        for (WORD i = 0; i < image.sectionCount && !found; ++i) {
            IMAGE_SECTION_HEADER section;
            ReadAt(image, image.sectionsOffset + i * sizeof section, section);
            if (rva >= section.VirtualAddress &&
                rva - section.VirtualAddress < section.SizeOfRawData) {
                offset = section.PointerToRawData + (rva - section.VirtualAddress);
                available = section.SizeOfRawData - (rva - section.VirtualAddress);
                found = true;
            }
        }
        if (!found)
            return false;
    }
    // The walk has bounded every section's raw data by the file, not the headers' size.
    if (offset >= image.size)
        return false;
    if (available > image.size - offset)
        available = image.size - offset;
    return true;
}

// Copies `out` from the address `rva`; false unless all of it is in the file there.
template <typename T> bool ReadAtAddress(const ImageBytes &image, ULONGLONG rva, T &out)
{
    ULONGLONG offset = 0, available = 0;
    return FileOffsetOf(image, rva, offset, available) && available >= sizeof out &&
           ReadAt(image, offset, out);
}

// A library name as the import table spells it: a terminated text of a plain file name in
// printable ASCII. A name with a folder or a drive in it would make the loader look somewhere
// of the image's choosing; other characters would depend on the system's code page.
bool ReadImportName(const ImageBytes &image, DWORD rva, std::string &name)
{
    name.clear();
    ULONGLONG offset = 0, available = 0;
    if (!FileOffsetOf(image, rva, offset, available))
        return false;
    for (ULONGLONG i = 0; i < available && i <= kMaxImportNameLength; ++i) {
        const unsigned char c = image.data[offset + i];
        if (c == '\0')
            return !name.empty();
        if (c == '\\' || c == '/' || c == ':' || c < 0x20 || c > 0x7e)
            return false;
        name += static_cast<char>(c);
    }
    return false;
}

// The import table: descriptors until the first without a name or without an address table,
// where the loader stops too.
bool ReadImports(const ImageBytes &image, const IMAGE_DATA_DIRECTORY &directory,
                 std::vector<std::string> &imports)
{
    imports.clear();
    if (directory.VirtualAddress == 0)
        return true;
    for (size_t i = 0;; ++i) {
        if (i == kMaxImports)
            return false;
        IMAGE_IMPORT_DESCRIPTOR descriptor;
        if (!ReadAtAddress(image,
                           static_cast<ULONGLONG>(directory.VirtualAddress) + i * sizeof descriptor,
                           descriptor))
            return false;
        if (descriptor.Name == 0 || descriptor.FirstThunk == 0)
            return true;
        std::string name;
        if (!ReadImportName(image, descriptor.Name, name))
            return false;
        imports.push_back(name);
    }
}

// The delay-import table: entries until the first without a name, as the format ends it, or
// until the directory's declared size ends (GNU ld's libraries have no last, empty entry).
bool ReadDelayImports(const ImageBytes &image, const IMAGE_DATA_DIRECTORY &directory,
                      std::vector<std::string> &imports)
{
    imports.clear();
    if (directory.VirtualAddress == 0)
        return true;
    for (size_t i = 0;; ++i) {
        if (directory.Size != 0 && (i + 1) * sizeof(DelayImportDescriptor) > directory.Size)
            return true;
        if (i == kMaxImports)
            return false;
        DelayImportDescriptor descriptor;
        if (!ReadAtAddress(image,
                           static_cast<ULONGLONG>(directory.VirtualAddress) + i * sizeof descriptor,
                           descriptor))
            return false;
        if (descriptor.dllNameRva == 0)
            return true;
        DWORD nameRva = descriptor.dllNameRva;
        if (!(descriptor.attributes & kDelayImportRvaBased)) {
            if (nameRva < image.imageBase)
                return false;
            nameRva -= image.imageBase;
        }
        std::string name;
        if (!ReadImportName(image, nameRva, name))
            return false;
        imports.push_back(name);
    }
}

// The entries of the resource directory at `rva`, bounded.
bool ReadResourceEntries(const ImageBytes &image, ULONGLONG rva,
                         std::vector<IMAGE_RESOURCE_DIRECTORY_ENTRY> &entries)
{
    entries.clear();
    IMAGE_RESOURCE_DIRECTORY directory;
    if (!ReadAtAddress(image, rva, directory))
        return false;
    const size_t count =
        static_cast<size_t>(directory.NumberOfNamedEntries) + directory.NumberOfIdEntries;
    if (count > kMaxResourceEntries)
        return false;
    for (size_t i = 0; i < count; ++i) {
        IMAGE_RESOURCE_DIRECTORY_ENTRY entry;
        if (!ReadAtAddress(image, rva + sizeof directory + i * sizeof entry, entry))
            return false;
        entries.push_back(entry);
    }
    return true;
}

bool IsNameCharacter(BYTE c)
{
    return std::isalnum(c) || c == '_' || c == '-' || c == '.';
}

// True when the manifest's text has an element that makes the loader look for files by it: a
// dependency, a dependent assembly or a file, with or without a namespace prefix. A comment
// that spells one counts too; text with a zero byte in it (UTF-16) is not looked through and
// counts as well.
bool ManifestRedirects(const BYTE *text, size_t size)
{
    static const char *const kElements[] = {"dependency", "dependentassembly", "file"};
    if (std::memchr(text, 0, size))
        return true;
    for (size_t i = 0; i < size; ++i) {
        if (text[i] != '<')
            continue;
        size_t start = i + 1, end = start;
        while (end < size && IsNameCharacter(text[end]))
            ++end;
        // A prefix: the name goes on after its colon.
        if (end < size && text[end] == ':') {
            start = end + 1;
            for (end = start; end < size && IsNameCharacter(text[end]);)
                ++end;
        }
        for (const char *element : kElements) {
            const size_t length = std::strlen(element);
            if (end - start != length)
                continue;
            bool same = true;
            for (size_t k = 0; k < length && same; ++k)
                same = std::tolower(text[start + k]) == element[k];
            if (same)
                return true;
        }
    }
    return false;
}

// The manifests of the resource tree: type RT_MANIFEST, then one directory of names and one of
// languages below it, whose entries are the data. Offsets in the tree count from its start.
bool ReadManifests(const ImageBytes &image, const IMAGE_DATA_DIRECTORY &directory, bool &redirects)
{
    redirects = false;
    if (directory.VirtualAddress == 0)
        return true;
    const ULONGLONG root = directory.VirtualAddress;
    std::vector<IMAGE_RESOURCE_DIRECTORY_ENTRY> types, names, languages;
    if (!ReadResourceEntries(image, root, types))
        return false;
    size_t manifests = 0;
    for (const IMAGE_RESOURCE_DIRECTORY_ENTRY &type : types) {
        if (type.Name != kManifestResourceType)
            continue;
        if (!(type.OffsetToData & kResourceSubdirectory) ||
            !ReadResourceEntries(image, root + (type.OffsetToData & ~kResourceSubdirectory), names))
            return false;
        for (const IMAGE_RESOURCE_DIRECTORY_ENTRY &name : names) {
            if (!(name.OffsetToData & kResourceSubdirectory) ||
                !ReadResourceEntries(image, root + (name.OffsetToData & ~kResourceSubdirectory),
                                     languages))
                return false;
            for (const IMAGE_RESOURCE_DIRECTORY_ENTRY &language : languages) {
                IMAGE_RESOURCE_DATA_ENTRY data;
                ULONGLONG offset = 0, available = 0;
                if (++manifests > kMaxManifests ||
                    (language.OffsetToData & kResourceSubdirectory) ||
                    !ReadAtAddress(image, root + language.OffsetToData, data) ||
                    !FileOffsetOf(image, data.OffsetToData, offset, available) ||
                    available < data.Size)
                    return false;
                if (ManifestRedirects(image.data + offset, data.Size))
                    redirects = true;
            }
        }
    }
    return true;
}

// The directory `index` of the optional header, or an empty one where it counts fewer.
IMAGE_DATA_DIRECTORY Directory(const IMAGE_OPTIONAL_HEADER32 &optional, DWORD index)
{
    IMAGE_DATA_DIRECTORY none = {};
    return optional.NumberOfRvaAndSizes > index ? optional.DataDirectory[index] : none;
}

}  // namespace

bool ReadPe32Image(const BYTE *data, size_t size, PeImageFacts &facts)
{
    facts = PeImageFacts();
    ImageBytes image = {data, size};
    IMAGE_DOS_HEADER dos;
    if (!ReadAt(image, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0)
        return false;
    const ULONGLONG signatureOffset = static_cast<ULONGLONG>(dos.e_lfanew);
    DWORD signature;
    if (!ReadAt(image, signatureOffset, signature) || signature != IMAGE_NT_SIGNATURE)
        return false;
    const ULONGLONG headerOffset = signatureOffset + sizeof signature;
    IMAGE_FILE_HEADER header;
    if (!ReadAt(image, headerOffset, header) || header.Machine != IMAGE_FILE_MACHINE_I386)
        return false;

    // The optional header's declared size must hold its fixed part and every data directory
    // it counts. The 32-bit kind is told apart from PE32+ by its magic alone.
    const ULONGLONG optionalOffset = headerOffset + sizeof header;
    const size_t fixedPart = offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory);
    if (header.SizeOfOptionalHeader < fixedPart ||
        !Inside(size, optionalOffset, header.SizeOfOptionalHeader))
        return false;
    IMAGE_OPTIONAL_HEADER32 optional = {};
    std::memcpy(&optional, data + optionalOffset,
                header.SizeOfOptionalHeader < sizeof optional ? header.SizeOfOptionalHeader
                                                              : sizeof optional);
    if (optional.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC ||
        static_cast<ULONGLONG>(optional.NumberOfRvaAndSizes) * sizeof(IMAGE_DATA_DIRECTORY) >
            header.SizeOfOptionalHeader - fixedPart)
        return false;

    image.sectionsOffset = optionalOffset + header.SizeOfOptionalHeader;
    image.sectionCount = header.NumberOfSections;
    image.headersSize = optional.SizeOfHeaders;
    image.imageBase = optional.ImageBase;
    if (header.NumberOfSections > kMaxSections ||
        !Inside(size, image.sectionsOffset,
                static_cast<ULONGLONG>(header.NumberOfSections) * sizeof(IMAGE_SECTION_HEADER)))
        return false;
    for (WORD i = 0; i < header.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER section;
        ReadAt(image, image.sectionsOffset + i * sizeof section, section);
        if (!Inside(size, section.PointerToRawData, section.SizeOfRawData))
            return false;
    }

    // Unlike every other directory, the certificate directory holds a file offset, not an
    // address in the loaded image.
    if (optional.NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_SECURITY) {
        const IMAGE_DATA_DIRECTORY &certificates =
            optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY];
        if (certificates.Size != 0) {
            if (!Inside(size, certificates.VirtualAddress, certificates.Size))
                return false;
            facts.isSigned = true;
        }
    }
    return ReadImports(image, Directory(optional, IMAGE_DIRECTORY_ENTRY_IMPORT), facts.imports) &&
           ReadDelayImports(image, Directory(optional, IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT),
                            facts.delayImports) &&
           ReadManifests(image, Directory(optional, IMAGE_DIRECTORY_ENTRY_RESOURCE),
                         facts.manifestRedirects);
}
