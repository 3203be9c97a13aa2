// Robustness of SomDecodePng: the programs' own artwork, damaged in a few thousand seeded
// ways, decodes to null or to a sound bitmap, never reads past the data and leaves no GDI
// object or memory behind.
#include "som/bitmap.h"
#include "tests/fixtures/png_fixture.h"

#include <gtest/gtest.h>

#include <psapi.h>
#include <zlib.h>

#include <cstdio>
#include <iostream>
#include <random>
#include <string>

namespace {

// The name appears in the messages of failed checks; `bytes` stays undamaged, since each round
// damages a copy of it.
struct Sample {
    std::string name;
    std::vector<BYTE> bytes;
};

// A file that cannot be opened yields an empty vector, the same as an empty file, and
// ArtworkSamples skips both.
std::vector<BYTE> ReadWholeFile(const std::wstring &path)
{
    std::vector<BYTE> bytes;
    if (FILE *file = _wfopen(path.c_str(), L"rb")) {
        BYTE buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(file);
    }
    return bytes;
}

std::wstring ArtworkFolder(const wchar_t *program)
{
    // The empty wide literal joins with the macro's string at compile time and makes the whole
    // path wide. The result ends in a backslash, so a caller appends a file name or a pattern
    // directly.
    return std::wstring(L"" ORVANE_RESOURCES_DIR) + L"\\" + program + L"\\images\\";
}

// Every PNG file of one program's image folder.
std::vector<Sample> ArtworkSamples(const wchar_t *program)
{
    std::vector<Sample> samples;
    const std::wstring folder = ArtworkFolder(program);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*.png").c_str(), &found);
    // A folder that is missing or holds no PNG file gives an empty list, which the test treats as
    // a failure. There is no search handle to close on this path.
    if (search == INVALID_HANDLE_VALUE)
        return samples;
    // FindFirstFileW has already filled `found`, so the first entry is read before the next one is
    // asked for.
    do {
        std::vector<BYTE> bytes = ReadWholeFile(folder + found.cFileName);
        std::wstring wide = std::wstring(program) + L"/" + found.cFileName;
        if (!bytes.empty())
            samples.push_back({std::string(wide.begin(), wide.end()), bytes});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return samples;
}

std::vector<Sample> GeneratedSamples()
{
    PngFixture palette;
    palette.width = 17;
    palette.height = 9;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.bitDepth = 4;
    palette.interlaced = true;
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    palette.paletteAlpha = {0, 128};
    // A row of 17 pixels at 4 bits is 68 bits, rounded up to 9 bytes, so nine rows take 81 bytes.
    // Each byte holds two palette indexes, and both stay below 4, the number of palette entries: i
    // = 6 gives 0x23.
    for (int i = 0; i < 9 * 9; ++i)
        palette.pixels.push_back(static_cast<BYTE>((i % 4) << 4 | (i + 1) % 4));
    return {
        {"three-part strip", WritePng(ThreePartStrip())},
        {"gradient", WritePng(RgbaImage(64, 48,
                                        [](int x, int y) {
                                            return Bgra{static_cast<BYTE>(x * 4),
                                                        static_cast<BYTE>(y * 5), 90,
                                                        static_cast<BYTE>(x + y)};
                                        }))},
        {"interlaced palette", WritePng(palette)},
    };
}

// Chunk positions: offset of each chunk's length field.
std::vector<size_t> ChunkOffsets(const std::vector<BYTE> &png)
{
    std::vector<size_t> offsets;
    size_t at = 8;
    // Twelve bytes are the least a chunk takes: length, type and CRC, four each. The condition
    // also keeps the subtraction below from wrapping under zero.
    while (at + 12 <= png.size()) {
        offsets.push_back(at);
        const uint32_t length = png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        // Comparing with what is left, instead of adding the length to `at`, avoids overflow on a
        // huge length. An IHDR at 8 with 13 data bytes leads to the next chunk at 8 + 12 + 13 =
        // 33.
        if (length > png.size() - at - 12)
            break;
        at += 12 + length;
    }
    return offsets;
}

// PNG stores its integers with the high byte first. The caller must make sure that four bytes
// exist at `at`.
uint32_t Get32(const std::vector<BYTE> &b, size_t at)
{
    return uint32_t(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

void Put32(std::vector<BYTE> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<BYTE>(v >> (24 - 8 * i));
}

// Recomputes the CRC of the chunk at `at`, so that damage inside it reaches the decoder's
// deeper paths instead of stopping at the checksum.
void FixCrc(std::vector<BYTE> &png, size_t at)
{
    const uint32_t length = Get32(png, at);
    // A PNG checksum covers the type and the data but not the length field. For the IHDR at 8 that
    // is 17 bytes from offset 12, with the result stored at 29. The length field must be intact,
    // because it decides where the CRC goes.
    const uint32_t crc = crc32(0, png.data() + at + 4, 4 + length);
    Put32(png, at + 8 + length, crc);
}

enum Mutation {
    BIT_FLIPS,
    TRUNCATION,
    CHUNK_LENGTH,
    CHUNK_CRC,
    DATA_WITH_CRC,
    HEADER_WITH_CRC,
    // Stays last, as it counts the kinds: it sizes MutationNames and is the divisor that cycles
    // through them in the test. A new kind needs a name at the same position there.
    MUTATIONS
};
const char *const MutationNames[MUTATIONS] = {"bit flips",
                                              "truncation",
                                              "chunk length",
                                              "chunk CRC",
                                              "chunk data, CRC fixed",
                                              "header fields, CRC fixed"};

// Returns a damaged copy. The choices come from the caller's generator, whose state moves on with
// each call, so a given round is reproduced by running the rounds before it too.
std::vector<BYTE> Mutate(const std::vector<BYTE> &original, Mutation kind, std::mt19937 &random)
{
    std::vector<BYTE> png = original;
    const std::vector<size_t> chunks = ChunkOffsets(png);
    // `n` must not be zero, as it is a divisor.
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    const size_t chunk = chunks.empty() ? 8 : chunks[pick(chunks.size())];
    switch (kind) {
    case BIT_FLIPS:
        for (int flips = 1 + pick(8); flips > 0; --flips) {
            // The 8-byte signature is spared, so the damage falls on the chunks instead of being
            // refused at the first bytes.
            const size_t at = 8 + pick(png.size() - 8);
            png[at] ^= static_cast<BYTE>(1u << pick(8));
        }
        break;
    case TRUNCATION:
        // The new size lies between 0 and one less than the old, so the cut may leave nothing at
        // all or end inside the signature.
        png.resize(pick(png.size()));
        break;
    case CHUNK_LENGTH: {
        const uint32_t length = Get32(png, chunk);
        // The CRC is left as it was. For a chunk without data, such as IEND, length - 1 wraps
        // round to 0xFFFFFFFF.
        const uint32_t values[] = {0,          length + 1, length - 1,
                                   0x7FFFFFFF, 0xFFFFFFFF, static_cast<uint32_t>(random())};
        Put32(png, chunk, values[pick(6)]);
        break;
    }
    case CHUNK_CRC:
        // The XOR value is between 1 and 255, never 0, so the chosen CRC byte is certain to
        // change.
        png[chunk + 8 + Get32(png, chunk) + pick(4)] ^= static_cast<BYTE>(1 + pick(255));
        break;
    case DATA_WITH_CRC: {
        const uint32_t length = Get32(png, chunk);
        for (int flips = 1 + pick(4); flips > 0; --flips)
            png[chunk + 4 + pick(4 + length)] ^= static_cast<BYTE>(1u << pick(8));
        FixCrc(png, chunk);
        break;
    }
    case HEADER_WITH_CRC: {
        // IHDR: width, height, bit depth, colour type, compression, filter, interlace.
        const size_t ihdr = 8;
        const uint32_t sizes[] = {
            0, 1, 3, 65536, 1000000, 1000001, 0x7FFFFFFF, static_cast<uint32_t>(random() % 4096)};
        // The last entry of each list, depth 3 and colour type 5, is not defined by PNG. The
        // others are legal alone, but can clash with the rest of the header or with the amount of
        // image data.
        const BYTE depths[] = {1, 2, 4, 8, 16, 3};
        const BYTE types[] = {0, 2, 3, 4, 6, 5};
        switch (pick(4)) {
        case 0:
            Put32(png, ihdr + 8, sizes[pick(8)]);
            break;
        case 1:
            Put32(png, ihdr + 12, sizes[pick(8)]);
            break;
        case 2:
            png[ihdr + 16] = depths[pick(6)];
            break;
        default:
            png[ihdr + 17] = types[pick(6)];
            break;
        }
        FixCrc(png, ihdr);
        break;
    }
    default:
        break;
    }
    return png;
}

SIZE_T PagefileUsage()
{
    // PagefileUsage is the memory committed to this process, so heap blocks and bitmap memory that
    // are not given back show up in it.
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PagefileUsage;
}

TEST(SomDecodePngRobustness, DamagedArtworkDecodesToNullOrASoundBitmapAndLeaksNothing)
{
    // The programs' own artwork is what the decoder meets; a run that finds none of it
    // proves nothing about it. The generated images add the interlaced palette case.
    std::vector<Sample> samples;
    for (const wchar_t *program : {L"vigil", L"viridel"}) {
        std::vector<Sample> artwork = ArtworkSamples(program);
        ASSERT_FALSE(artwork.empty()) << "no artwork found in " << ArtworkFolder(program)
                                      << " (ORVANE_RESOURCES_DIR is wrong)";
        samples.insert(samples.end(), artwork.begin(), artwork.end());
    }
    const size_t artworkCount = samples.size();
    for (Sample &generated : GeneratedSamples())
        samples.push_back(generated);
    std::cout << "[   NOTE   ] mutating " << artworkCount << " artwork images and "
              << samples.size() - artworkCount << " generated ones\n";
    const int total = 3000;
    // Few samples share about 3000 rounds: 20 samples get 150 each. With many samples the floor of
    // 60 holds, which is ten rounds of each of the six kinds.
    const int perSample = std::max(60, total / static_cast<int>(samples.size()));
    // A fixed seed makes the same samples suffer the same damage on each run, so a reported round
    // can be repeated.
    std::mt19937 random(20240611);
    int decoded = 0, refused = 0;
    SIZE_T usageAfterWarmUp = 0;
    {
        CQuietStderr quiet;
        for (size_t s = 0; s < samples.size(); ++s) {
            for (int i = 0; i < perSample; ++i) {
                const Mutation kind = static_cast<Mutation>(i % MUTATIONS);
                const std::vector<BYTE> damaged = Mutate(samples[s].bytes, kind, random);
                CGuardedBytes data(damaged.data(), damaged.size());
                HBITMAP bitmap = SomDecodePng(data.Data(), data.Size());
                if (!bitmap) {
                    ++refused;
                } else {
                    ++decoded;
                    DIBSECTION dib = {};
                    // GetObjectW fills a whole DIBSECTION just for a DIB section; for a
                    // device-dependent bitmap it returns the smaller size of a BITMAP, and the
                    // check fails.
                    const bool described = GetObjectW(bitmap, sizeof(dib), &dib) == sizeof(dib);
                    const bool sane = described && dib.dsBm.bmBits && dib.dsBm.bmWidth > 0 &&
                                      dib.dsBm.bmHeight > 0 &&
                                      (dib.dsBm.bmBitsPixel == 24 || dib.dsBm.bmBitsPixel == 32);
                    EXPECT_TRUE(sane)
                        << samples[s].name << ", " << MutationNames[kind] << ", round " << i;
                    DeleteObject(bitmap);
                    // A bitmap still selected into a DC could not be deleted and would keep its
                    // type here.
                    EXPECT_EQ(GetObjectType(bitmap), 0u) << samples[s].name;
                }
                // Taken after 13 decodes of the first sample, so that one-time allocations are not
                // counted as growth. The floor of 60 rounds guarantees that this round is reached.
                if (s == 0 && i == 2 * MUTATIONS)
                    usageAfterWarmUp = PagefileUsage();
            }
        }
    }
    const SIZE_T usageAtEnd = PagefileUsage();
    std::cout << "[   NOTE   ] " << decoded << " damaged files decoded, " << refused
              << " refused\n";
    EXPECT_GT(refused, 0);
    // The 16 MB leave room for ordinary heap variation. Over 3000 rounds, a steady loss of 6 KB
    // each would come to about 18 MB and fail.
    EXPECT_LT(usageAtEnd, usageAfterWarmUp + 16 * 1024 * 1024)
        << "memory grew from " << usageAfterWarmUp << " to " << usageAtEnd << " bytes";
}

}  // namespace
