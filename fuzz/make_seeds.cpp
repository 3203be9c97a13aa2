// Writes the fuzz targets' seeds: small well-formed inputs of each kind, from which the fuzzer
// mutates its way into the parsers' corners.
//   make_seeds FOLDER   writes FOLDER/pe_image, FOLDER/png, FOLDER/markup, FOLDER/settings_listing
#include "fuzz/win32/windows.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

bool WriteSeed(const std::string &folder, const std::string &name, const Bytes &bytes)
{
    if (bytes.empty()) {
        std::fprintf(stderr, "make_seeds: %s/%s could not be made\n", folder.c_str(), name.c_str());
        return false;
    }
    mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/" + name;
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

template <class T> void Put(Bytes &image, size_t at, const T &value)
{
    if (image.size() < at + sizeof value)
        image.resize(at + sizeof value);
    std::memcpy(image.data() + at, &value, sizeof value);
}

// A 32-bit PE image of one section that holds its import table and the imported libraries'
// names, optionally with certificate data after the section.
Bytes PeImage(const std::vector<std::string> &imports, bool withCertificate)
{
    const DWORD headerOffset = 0x80, sectionOffset = 0x200, sectionRva = 0x1000;
    Bytes image(sectionOffset + 0x200, 0);
    IMAGE_DOS_HEADER dos = {};
    dos.e_magic = IMAGE_DOS_SIGNATURE;
    dos.e_lfanew = headerOffset;
    Put(image, 0, dos);
    Put(image, headerOffset, IMAGE_NT_SIGNATURE);
    IMAGE_FILE_HEADER file = {};
    file.Machine = IMAGE_FILE_MACHINE_I386;
    file.NumberOfSections = 1;
    file.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER32);
    file.Characteristics = 0x2102;  // executable, 32-bit, a library
    Put(image, headerOffset + 4, file);
    IMAGE_OPTIONAL_HEADER32 optional = {};
    optional.Magic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
    optional.ImageBase = 0x10000000;
    optional.SectionAlignment = 0x1000;
    optional.FileAlignment = 0x200;
    optional.SizeOfImage = 0x2000;
    optional.SizeOfHeaders = sectionOffset;
    optional.Subsystem = 2;
    optional.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
    // The descriptors first, one for each library and the empty one that ends them, then the
    // names.
    const DWORD descriptors =
        static_cast<DWORD>((imports.size() + 1) * sizeof(IMAGE_IMPORT_DESCRIPTOR));
    optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT] = {sectionRva, descriptors};
    DWORD nameAt = descriptors;
    for (size_t i = 0; i < imports.size(); ++i) {
        IMAGE_IMPORT_DESCRIPTOR descriptor = {};
        descriptor.Name = sectionRva + nameAt;
        descriptor.FirstThunk = sectionRva + 0x1F0;
        Put(image, sectionOffset + i * sizeof descriptor, descriptor);
        std::memcpy(image.data() + sectionOffset + nameAt, imports[i].c_str(),
                    imports[i].size() + 1);
        nameAt += static_cast<DWORD>(imports[i].size() + 1);
    }
    if (withCertificate) {
        optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY] = {static_cast<DWORD>(image.size()),
                                                                  16};
        image.resize(image.size() + 16, 0);
        Put(image, image.size() - 16, DWORD{16});
    }
    Put(image, headerOffset + 4 + sizeof file, optional);
    IMAGE_SECTION_HEADER section = {};
    std::memcpy(section.Name, ".idata", 6);
    section.Misc.VirtualSize = 0x200;
    section.VirtualAddress = sectionRva;
    section.SizeOfRawData = 0x200;
    section.PointerToRawData = sectionOffset;
    section.Characteristics = 0xC0000040;
    Put(image, headerOffset + 4 + sizeof file + sizeof optional, section);
    return image;
}

void AppendToBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<Bytes *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// A small picture of the given kind; `transparency` adds a tRNS chunk (a grey level, a colour,
// or alphas for the palette's entries), `text` a text chunk.
Bytes Png(int colourType, int bitDepth, bool interlaced, bool transparency, bool text)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    const int width = 5, height = 3;
    png_set_write_fn(png, &out, AppendToBytes, FlushNothing);
    png_set_IHDR(png, info, width, height, bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        png_set_PLTE(png, info, palette, 4);
    }
    if (transparency) {
        png_byte alphas[2] = {0, 128};
        png_color_16 colour = {};
        colour.gray = 1;
        colour.red = colour.green = colour.blue = 1;
        png_set_tRNS(png, info, alphas, colourType == PNG_COLOR_TYPE_PALETTE ? 2 : 1, &colour);
    }
    if (text) {
        png_text comment = {};
        comment.compression = PNG_TEXT_COMPRESSION_NONE;
        comment.key = const_cast<char *>("Comment");
        comment.text = const_cast<char *>("seed");
        png_set_text(png, info, &comment, 1);
    }
    png_write_info(png, info);
    int channels = 1;
    if (colourType == PNG_COLOR_TYPE_RGB)
        channels = 3;
    else if (colourType == PNG_COLOR_TYPE_RGB_ALPHA)
        channels = 4;
    else if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        channels = 2;
    const size_t rowBytes = (static_cast<size_t>(width) * channels * bitDepth + 7) / 8;
    std::vector<png_byte> row(rowBytes);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            // Palette indexes stay within the four entries.
            const int mask = colourType != PNG_COLOR_TYPE_PALETTE ? 0xFF
                             : bitDepth == 8                      ? 0x03
                             : bitDepth == 4                      ? 0x33
                                                                  : 0xFF;
            for (size_t i = 0; i < rowBytes; ++i)
                row[i] = static_cast<png_byte>((i * 37 + y * 11) & mask);
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes Utf16(const std::u16string &text)
{
    Bytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

Bytes Ascii(const std::string &text)
{
    return Bytes(text.begin(), text.end());
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    const std::string root = argv[1];
    mkdir(root.c_str(), 0755);
    bool ok = true;

    const std::string pe = root + "/pe_image";
    ok &= WriteSeed(pe, "one_import.dll", PeImage({"KERNEL32.dll"}, false));
    ok &= WriteSeed(pe, "three_imports_signed.dll",
                    PeImage({"KERNEL32.dll", "USER32.dll", "msvcrt.dll"}, true));
    ok &= WriteSeed(pe, "no_imports.dll", PeImage({}, false));

    const std::string png = root + "/png";
    const struct {
        const char *name;
        int colourType, bitDepth;
        bool interlaced, transparency, text;
    } pictures[] = {
        {"grey1.png", PNG_COLOR_TYPE_GRAY, 1, false, false, false},
        {"grey8_trns.png", PNG_COLOR_TYPE_GRAY, 8, false, true, false},
        {"grey16_text.png", PNG_COLOR_TYPE_GRAY, 16, false, false, true},
        {"grey_alpha8.png", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, false},
        {"palette4_trns.png", PNG_COLOR_TYPE_PALETTE, 4, false, true, false},
        {"palette8_interlaced.png", PNG_COLOR_TYPE_PALETTE, 8, true, false, false},
        {"rgb8_trns_text.png", PNG_COLOR_TYPE_RGB, 8, false, true, true},
        {"rgb16.png", PNG_COLOR_TYPE_RGB, 16, false, false, false},
        {"rgba8_interlaced.png", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, false},
    };
    for (const auto &p : pictures)
        ok &= WriteSeed(png, p.name,
                        Png(p.colourType, p.bitDepth, p.interlaced, p.transparency, p.text));

    const std::string markup = root + "/markup";
    ok &= WriteSeed(markup, "plain.txt", Utf16(u"您已经连续使用电脑"));
    ok &= WriteSeed(markup, "styled.txt",
                    Utf16(u"{&#color=0x60606a}您已经{&#font=6}{&#color=#246ce3} 2 "
                          u"{&#/color}{&#/font}小时{&#/color}"));
    ok &= WriteSeed(
        markup, "links.txt",
        Utf16(u"{&#a=button:10025}暂不休息{&#/a} {&#acolor=255}{&#a=https://example.org/}x{&#/a}"));
    ok &= WriteSeed(markup, "unbalanced.txt",
                    Utf16(u"{&#/a}{&#/color}{&#font=99}{&#a=button:0x10}{&#"));

    const std::string listing = root + "/settings_listing";
    ok &= WriteSeed(listing, "complete.ini",
                    Ascii("[eye]\r\nrun=true\r\nviridelmode=true\r\ninterval=2\r\n"));
    ok &= WriteSeed(listing, "other_section_first.ini",
                    Ascii("[other]\r\nrun=1\r\n[eye]\r\ninterval=2\r\n"));
    ok &= WriteSeed(listing, "cut_off.ini", Ascii("[eye]\r\ninterval=2\r\nru"));
    Bytes wide = {0xFF, 0xFE};
    const Bytes text = Utf16(u"[eye]\r\nrun = true\r\n");
    wide.insert(wide.end(), text.begin(), text.end());
    ok &= WriteSeed(listing, "utf16.ini", wide);
    return ok ? 0 : 1;
}
