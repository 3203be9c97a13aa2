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
    // each before any code of the image runs. Delay-loaded libraries are not among them: they
    // are loaded later, by name, through the program's own search order.
    std::vector<std::string> imports;
};

// True when `data` is a well-formed 32-bit x86 PE image: headers, section table, every
// section's data, the certificate data and the import table all inside the `size` bytes, and
// each imported library named by a plain file name in printable ASCII.
bool ReadPe32Image(const BYTE *data, size_t size, PeImageFacts &facts);
