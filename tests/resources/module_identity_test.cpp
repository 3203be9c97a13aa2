// What each module says about itself: its manifest, its version and its icon.
#include "tests/resources/resource_module.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Reads the identity resources of both built modules and compares them with one row of
// expectations per module. The manifest, fixed id 1, and the icon group, id 129, are fetched as
// raw bytes through CResourceModule, while the version block is read from the module's path with
// the Windows version calls. The manifest is searched as plain text, and the icon group is
// unpacked by hand with a packed struct that mirrors its stored layout. A change to a product name
// or requested level has to be made in the row as well.
struct ModuleRow {
    const wchar_t *folderVariable;
    const wchar_t *module;
    const wchar_t *productName;
    const char *executionLevel;
    const char *otherLevel;
};

const ModuleRow kModules[] = {
    {L"ORVANE_BIN_DIR", L"OrvaneVigil.exe", L"OrvaneVigil", "asInvoker", "requireAdministrator"},
    {L"ORVANE_TEST_BIN_DIR", L"OrvaneViridelResources.dll", L"OrvaneViridel",
     "requireAdministrator", "asInvoker"},
};

// Keeps the low byte of each character, which is enough for the plain ASCII module names passed in
// here.
std::string Narrow(const wchar_t *text)
{
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// Looks up one text of the version block under the block's first language. Failures come back as
// bracketed texts, so the caller's comparison fails and prints the reason.
std::wstring QueryString(const std::vector<BYTE> &block, const wchar_t *name)
{
    struct Translation {
        WORD language, codePage;
    } *translations = nullptr;
    UINT length = 0;
    // The length is in bytes, and one language and code page pair takes 4. Checking it first keeps
    // translations[0] from being read when the list is empty.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void **>(&translations), &length) ||
        length < 4)
        return L"<no translation>";
    wchar_t path[128];
    // The strings sit under a key of eight hex digits, language then code page: 0x0409 and 0x04B0
    // would give 040904b0.
    swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language,
             translations[0].codePage, name);
    wchar_t *value = nullptr;
    if (!VerQueryValueW(block.data(), path, reinterpret_cast<void **>(&value), &length))
        return L"<missing>";
    // The value points into the block; returning it as a wstring makes a copy that no longer
    // depends on the block.
    return value;
}

#pragma pack(push, 2)
// One entry of the icon group as stored: 14 bytes. Without the 2-byte packing the compiler would
// pad it to 16, and every entry after the first would be read from the wrong place.
struct IconDirEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

}  // namespace

TEST(ModuleIdentity, ManifestRequestsItsLevelAndCommonControls6)
{
    for (const ModuleRow &row : kModules) {
        SCOPED_TRACE(Narrow(row.module));
        CResourceModule module(row.folderVariable, row.module);
        ASSERT_TRUE(module.IsOpen());
        std::vector<BYTE> bytes = module.Bytes(RT_MANIFEST, 1);
        ASSERT_FALSE(bytes.empty()) << "no manifest with id 1";
        std::string manifest(bytes.begin(), bytes.end());
        EXPECT_NE(manifest.find(std::string("level=\"") + row.executionLevel + "\""),
                  std::string::npos);
        // The other level must be absent too, so a manifest that names both does not pass.
        EXPECT_EQ(manifest.find(std::string("level=\"") + row.otherLevel + "\""),
                  std::string::npos);
        EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos);
        size_t controls = manifest.find("name=\"Microsoft.Windows.Common-Controls\"");
        ASSERT_NE(controls, std::string::npos);
        size_t identityEnd = manifest.find("/>", controls);
        // The version attribute may stand before or after the name, so the search starts at the
        // opening bracket of the same element. It must be found before the element ends; a version
        // that is not found gives npos, the largest value, and fails as well.
        size_t version = manifest.find("version=\"6.0.0.0\"", manifest.rfind('<', controls));
        EXPECT_LT(version, identityEnd) << "common controls bound to another version";
    }
}

TEST(ModuleIdentity, VersionResourceReads1_0_0_1002)
{
    for (const ModuleRow &row : kModules) {
        SCOPED_TRACE(Narrow(row.module));
        CResourceModule module(row.folderVariable, row.module);
        ASSERT_TRUE(module.IsOpen());
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeW(module.Path().c_str(), &handle);
        ASSERT_GT(size, 0u);
        std::vector<BYTE> block(size);
        ASSERT_TRUE(GetFileVersionInfoW(module.Path().c_str(), 0, size, block.data()));
        // Will point into block, so block has to outlive every use of it.
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(
            VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
        ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        // Printed as high and low words of MS, then of LS: 1.0.0.1002.
        EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
        EXPECT_EQ(fixed->dwFileVersionLS, 1002u);
        EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
        EXPECT_EQ(fixed->dwProductVersionLS, 1002u);
        // The texts are stored apart from the binary numbers above and can disagree with them, so
        // both are checked.
        EXPECT_EQ(QueryString(block, L"FileVersion"), L"1.0.0.1002");
        EXPECT_EQ(QueryString(block, L"ProductName"), row.productName);
        EXPECT_EQ(QueryString(block, L"CompanyName"), L"Brumelo");
        // Built from the product name, not the module: the resource DLL is expected to say
        // OrvaneViridel.exe.
        EXPECT_EQ(QueryString(block, L"OriginalFilename"), std::wstring(row.productName) + L".exe");
    }
}

TEST(ModuleIdentity, Icon129HoldsFourLoadableSizes)
{
    for (const ModuleRow &row : kModules) {
        SCOPED_TRACE(Narrow(row.module));
        CResourceModule module(row.folderVariable, row.module);
        ASSERT_TRUE(module.IsOpen());
        std::vector<BYTE> group = module.Bytes(RT_GROUP_ICON, 129);
        ASSERT_GE(group.size(), 6u);
        // The group starts with a 6-byte header of three words, the last of which is the number of
        // entries.
        WORD count = *reinterpret_cast<const WORD *>(&group[4]);
        // With four entries the group is 6 + 4 * 14 = 62 bytes.
        ASSERT_EQ(group.size(), 6u + count * sizeof(IconDirEntry));
        std::set<int> sizes;
        for (WORD i = 0; i < count; ++i) {
            IconDirEntry entry;
            memcpy(&entry, &group[6 + i * sizeof(IconDirEntry)], sizeof entry);
            // A byte cannot hold 256, so the icon format stores that size as 0.
            int side = entry.width ? entry.width : 256;
            sizes.insert(side);
            EXPECT_EQ(entry.bitCount, 32) << side;
            // The group only describes the images; each one is a separate RT_ICON resource found
            // by the entry's id.
            std::vector<BYTE> image = module.Bytes(RT_ICON, entry.id);
            ASSERT_EQ(image.size(), entry.bytes) << side;
            // Asking for the image's own size means that nothing is scaled. The icon created
            // belongs to this test and is destroyed below.
            HICON icon = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()),
                                                  TRUE, 0x00030000, side, side, 0);
            EXPECT_NE(icon, nullptr) << "the " << side << "-pixel image does not load";
            if (icon)
                DestroyIcon(icon);
        }
        EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 256}));
    }
}
