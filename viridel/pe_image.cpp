// The PE reader of the companion-file check: a walk over bytes nobody vetted. Offsets are
// 64-bit, every length is tested against the bytes before it is read, and every loop is
// bounded by a count the reader sets, not by the file.
#include "viridel/pe_image.h"

#include <cstring>

namespace {

// An image importing more libraries than this, or with a longer library name, is no
// library of the suite: the bounds keep a crafted table from costing time or memory.
const size_t kMaxImports = 256;
const size_t kMaxImportNameLength = 255;

// The bytes and the section table, as the walk found them.
struct ImageBytes {
    const BYTE *data;
    size_t size;
    ULONGLONG sectionsOffset = 0;
    WORD sectionCount = 0;
    DWORD headersSize = 0;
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
        if (!ReadAtAddress(image, directory.VirtualAddress + i * sizeof descriptor, descriptor))
            return false;
        if (descriptor.Name == 0 || descriptor.FirstThunk == 0)
            return true;
        std::string name;
        if (!ReadImportName(image, descriptor.Name, name))
            return false;
        imports.push_back(name);
    }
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
    if (!Inside(size, image.sectionsOffset,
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
    return optional.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT ||
           ReadImports(image, optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT], facts.imports);
}
