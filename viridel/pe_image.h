#pragma once
// The parts of a 32-bit x86 PE image that the companion-file check decides by, read from the
// image's bytes as the file holds them. Every offset and count in the bytes is the file's own
// choice, so each is bounded before it is used: an image that points outside itself is not
// well-formed, whatever the loader would make of it.
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

struct PeImageFacts {
    // The image carries certificate data (an Authenticode signature, valid or not).
    bool isSigned = false;
    // The libraries its import table names, as written there, in order. The loader resolves
    // each before any code of the image runs.
    std::vector<std::string> imports;
    // The libraries its delay-import table names, as written there, in order: they are loaded
    // later, by name, on the first call into each, through the program's search order.
    std::vector<std::string> delayImports;
    // An embedded manifest (RT_MANIFEST) names a dependent assembly or a file, or is not text
    // the reader can look through: the loader would then look for libraries by the
    // manifest's rules before any other, in the image's own folder among others.
    bool manifestRedirects = false;
};

// True when `data` is a well-formed 32-bit x86 PE image: headers, a section table of at most
// 96 sections (the loader's limit), every section's data, the certificate data, the import
// and delay-import tables and the manifest resources all inside the `size` bytes, and each
// imported library named by a plain file name in printable ASCII.
bool ReadPe32Image(const BYTE *data, size_t size, PeImageFacts &facts);
