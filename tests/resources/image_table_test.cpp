// Every picture of both image tables, read from the built modules and decoded with libpng:
// present, of the listed pixel size and frame count, 8-bit RGBA and not interlaced, with
// button states that can be told apart.
#include "tests/resources/png_facts.h"
#include "tests/resources/resource_module.h"

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the pictures in the built modules against two hand-kept tables, so a picture that is
// added, dropped, resized or redrawn must be matched by its row here. Programs() pairs each table
// with the module that stores its pictures, and nearly all the tests walk that list, picking rows
// by frame count or flag. Picture bytes come from CResourceModule and go through ReadPngFacts,
// whose result the tests read as header fields and single pixels. The tests share no state: each
// opens the modules again and can run alone or in any order.
enum : unsigned { ANY_ALPHA = 0, COVERS_ALL = 1 };

struct ImageRow {
    WORD id;
    int frames;
    // Width of the whole strip, not of one frame: image 131 of OrvaneVigil is 162 wide with 3
    // frames, so each button state is 54 pixels wide.
    uint32_t width;
    uint32_t height;
    // COVERS_ALL: a window background whose window cuts its own shape; every pixel must cover.
    unsigned flags;
};

// Ids are unique only within one table: 130 is 322 by 202 here and 582 by 382 in the other
// program. Row order carries no meaning.
const ImageRow kVigilImages[] = {
    {130, 1, 322, 202, ANY_ALPHA},  {131, 3, 162, 20, ANY_ALPHA},  {132, 3, 144, 48, ANY_ALPHA},
    {133, 3, 138, 19, ANY_ALPHA},   {135, 3, 240, 29, ANY_ALPHA},  {136, 3, 138, 19, ANY_ALPHA},
    {134, 1, 322, 202, COVERS_ALL}, {138, 1, 12, 12, ANY_ALPHA},   {139, 1, 12, 12, ANY_ALPHA},
    {137, 1, 140, 70, COVERS_ALL},  {140, 1, 220, 220, ANY_ALPHA}, {141, 1, 220, 220, ANY_ALPHA},
    {142, 1, 220, 220, ANY_ALPHA},  {143, 1, 220, 220, ANY_ALPHA}, {145, 1, 150, 15, ANY_ALPHA},
    {147, 1, 150, 15, ANY_ALPHA},   {148, 1, 101, 19, ANY_ALPHA},  {146, 3, 162, 20, ANY_ALPHA},
    {149, 1, 188, 19, ANY_ALPHA},
};

const ImageRow kViridelImages[] = {
    {130, 1, 582, 382, COVERS_ALL}, {133, 3, 114, 19, ANY_ALPHA},  {132, 3, 111, 19, ANY_ALPHA},
    {146, 1, 12, 12, ANY_ALPHA},    {147, 1, 12, 12, ANY_ALPHA},   {142, 1, 101, 19, ANY_ALPHA},
    {143, 1, 16, 16, ANY_ALPHA},    {138, 1, 75, 18, ANY_ALPHA},   {139, 1, 75, 18, ANY_ALPHA},
    {140, 1, 94, 18, ANY_ALPHA},    {141, 1, 94, 18, ANY_ALPHA},   {136, 1, 129, 144, ANY_ALPHA},
    {137, 1, 129, 144, ANY_ALPHA},  {134, 1, 237, 205, ANY_ALPHA}, {135, 1, 237, 205, ANY_ALPHA},
    {131, 1, 140, 70, COVERS_ALL},  {144, 3, 237, 23, ANY_ALPHA},  {145, 3, 237, 23, ANY_ALPHA},
    {148, 1, 55, 47, ANY_ALPHA},    {149, 3, 327, 62, ANY_ALPHA},
};

struct ProgramImages {
    const char *name;
    const wchar_t *folderVariable;
    const wchar_t *module;
    // Copied into a vector because the two tables differ in length and still have to fit one type.
    std::vector<ImageRow> rows;
};

std::vector<ProgramImages> Programs()
{
    return {
        {"OrvaneVigil",
         L"ORVANE_BIN_DIR",
         L"OrvaneVigil.exe",
         {std::begin(kVigilImages), std::end(kVigilImages)}},
        {"OrvaneViridel",
         L"ORVANE_TEST_BIN_DIR",
         L"OrvaneViridelResources.dll",
         {std::begin(kViridelImages), std::end(kViridelImages)}},
    };
}

// The program's name is part of the text because both modules use many of the same ids; a failure
// then reads like "OrvaneVigil image 130".
std::string Context(const ProgramImages &program, WORD id)
{
    return std::string(program.name) + " image " + std::to_string(id);
}

// For tests that need pixels only. Callers assert that rgba is not empty before they call Pixel or
// divide by the frame size.
PngFacts Decode(const CResourceModule &module, WORD id)
{
    std::vector<BYTE> bytes = module.Bytes(L"PNG", id);
    return ReadPngFacts(bytes.data(), bytes.size());
}

// Share of the pixels of frame a that differ from the same pixel of frame b.
double FrameDifference(const PngFacts &png, uint32_t frameWidth, int a, int b)
{
    size_t differing = 0;
    for (uint32_t y = 0; y < png.height; ++y) {
        for (uint32_t x = 0; x < frameWidth; ++x) {
            if (png.Pixel(a * frameWidth + x, y) != png.Pixel(b * frameWidth + x, y))
                ++differing;
        }
    }
    // The conversion to double keeps this from being an integer division, which would give 0 for
    // anything short of a complete difference. For 54 by 20 frames, 108 differing pixels of 1080
    // give 0.10.
    return double(differing) / (double(frameWidth) * png.height);
}

// Callback for EnumResourceNamesW; param carries the address of the caller's set.
BOOL CALLBACK CollectId(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param)
{
    // A resource name is either a pointer to text or a number packed into the pointer's low word.
    // Only the second kind is an id, and it must not be dereferenced.
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::set<WORD> *>(param)->insert(
            LOWORD(reinterpret_cast<ULONG_PTR>(name)));
    // FALSE would end the enumeration after the first picture.
    return TRUE;
}

}  // namespace

TEST(ImageTables, EveryImageIsAnRgbaStripOfItsListedSize)
{
    for (const ProgramImages &program : Programs()) {
        CResourceModule module(program.folderVariable, program.module);
        ASSERT_TRUE(module.IsOpen()) << program.name;
        for (const ImageRow &row : program.rows) {
            SCOPED_TRACE(Context(program, row.id));
            // Fetched here instead of through Decode so that a missing resource and one that does
            // not decode fail with different messages.
            std::vector<BYTE> bytes = module.Bytes(L"PNG", row.id);
            ASSERT_FALSE(bytes.empty()) << "missing";
            PngFacts png = ReadPngFacts(bytes.data(), bytes.size());
            // Has to stop the test: the header fields compared below mean something only after a
            // successful decode.
            ASSERT_TRUE(png.decoded) << png.error;
            EXPECT_EQ(png.width, row.width);
            EXPECT_EQ(png.height, row.height);
            EXPECT_EQ(png.width % row.frames, 0u) << "frames of unequal width";
            EXPECT_EQ(png.bitDepth, 8);
            EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB_ALPHA);
            EXPECT_EQ(png.interlace, PNG_INTERLACE_NONE);
        }
    }
}

TEST(ImageTables, ModulesHoldNoPictureOutsideTheirTable)
{
    for (const ProgramImages &program : Programs()) {
        CResourceModule module(program.folderVariable, program.module);
        ASSERT_TRUE(module.IsOpen()) << program.name;
        std::set<WORD> stored;
        // Opened as data, so the module's resources can be listed without running any of its code.
        HMODULE handle = LoadLibraryExW(module.Path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(handle, nullptr);
        // The set receives plain numbers, not pointers into the module, so it stays valid after
        // FreeLibrary.
        EnumResourceNamesW(handle, L"PNG", CollectId, reinterpret_cast<LONG_PTR>(&stored));
        FreeLibrary(handle);
        std::set<WORD> listed;
        for (const ImageRow &row : program.rows)
            listed.insert(row.id);
        // Equality works both ways: a stored picture without a row fails, and so does a row
        // without a picture.
        EXPECT_EQ(stored, listed) << program.name;
    }
}

TEST(ImageTables, ButtonStatesAreClearlyDifferent)
{
    for (const ProgramImages &program : Programs()) {
        CResourceModule module(program.folderVariable, program.module);
        for (const ImageRow &row : program.rows) {
            // A single frame has no other state to be compared with.
            if (row.frames < 2)
                continue;
            SCOPED_TRACE(Context(program, row.id));
            PngFacts png = Decode(module, row.id);
            ASSERT_FALSE(png.rgba.empty());
            uint32_t frameWidth = png.width / row.frames;
            for (int a = 0; a < row.frames; ++a) {
                // Starting at a + 1 takes each pair once: 0-1, 0-2 and 1-2 for three frames. A
                // pair passes only above a tenth, so 54 by 20 frames need at least 109 differing
                // pixels.
                for (int b = a + 1; b < row.frames; ++b)
                    EXPECT_GT(FrameDifference(png, frameWidth, a, b), 0.10)
                        << "states " << a << " and " << b << " look alike";
            }
        }
    }
}

TEST(ImageTables, WindowBackgroundsCoverEveryPixel)
{
    for (const ProgramImages &program : Programs()) {
        CResourceModule module(program.folderVariable, program.module);
        for (const ImageRow &row : program.rows) {
            if (!(row.flags & COVERS_ALL))
                continue;
            SCOPED_TRACE(Context(program, row.id));
            PngFacts png = Decode(module, row.id);
            ASSERT_FALSE(png.rgba.empty());
            size_t seeThrough = 0;
            for (uint32_t y = 0; y < png.height; ++y) {
                // The top byte of a pixel is its alpha; each comparison adds 1 for a pixel that is
                // not fully opaque, so even one faint edge pixel fails the image.
                for (uint32_t x = 0; x < png.width; ++x)
                    seeThrough += (png.Pixel(x, y) >> 24) != 0xFF;
            }
            EXPECT_EQ(seeThrough, 0u);
        }
    }
}

// The rest-now strip is widened by stretching columns 30 to 59 of each frame; any detail
// there would smear, so each row must hold one colour across them.
TEST(ImageTables, StretchedMiddleOfRestNowStripIsUniform)
{
    CResourceModule module(L"ORVANE_BIN_DIR", L"OrvaneVigil.exe");
    PngFacts png = Decode(module, 135);
    ASSERT_FALSE(png.rgba.empty());
    // The strip is 240 wide, so a frame is 80 and the stretched part of frame 1 is columns 110 to
    // 139. rightStart is the first column after that part.
    const uint32_t frameWidth = png.width / 3, left = 30, rightStart = 60;
    for (uint32_t frame = 0; frame < 3; ++frame) {
        for (uint32_t y = 0; y < png.height; ++y) {
            // The reference colour is taken anew for each row and frame, so colours may change
            // from top to bottom but not from left to right.
            uint32_t first = png.Pixel(frame * frameWidth + left, y);
            for (uint32_t x = left + 1; x < rightStart; ++x)
                ASSERT_EQ(png.Pixel(frame * frameWidth + x, y), first)
                    << "frame " << frame << " row " << y << " column " << x;
        }
    }
}
