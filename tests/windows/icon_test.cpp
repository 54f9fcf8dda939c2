// The program's resources as Windows reads them: the icon file the build
// makes of main_icon.xpm holds the picture in every size Windows shows, each
// image drawn from the picture's own pixels with its frame kept (at 32
// pixels the picture itself, at 256 each pixel eight times), and only the
// 256-pixel one a PNG; Vantrel.exe carries it as MAINICON, the project's
// version, its name as the description, the licence's copyright and its
// manifest: asInvoker, Common Controls 6 and long paths.
#include "win32_windows.h"

#include "main_icon.xpm"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// The picture as the XPM text has it, read apart from the build's tools.
IconPicture MainIcon() { return PictureOfXpm(main_icon_xpm); }

// A file that cannot be opened gives an empty vector rather than an exception; the test that calls
// this catches it with its check for at least six bytes.
std::vector<unsigned char> IconFileBytes() {
    std::ifstream in(std::filesystem::path(VANTREL_ICON_FILE), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads image `index` of an icon file the way the resource loader does.
HICON IconFromFile(const std::vector<unsigned char>& file, std::size_t index, int width,
                   int height) {
    // Image 2, for instance, has its entry at byte 38, so the file must hold at least 54 bytes for
    // it to be read.
    const std::size_t entry = 6 + 16 * index; // ICONDIR, then 16 bytes an entry
    if (file.size() < entry + 16) {
        return nullptr;
    }
    // Joins four bytes, lowest first, as icon files store their numbers: 16 01 00 00 in hex gives
    // 0x116, or 278. It checks no bounds itself, so the length check above has to come first.
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                                          file[at + 3] << 24);
    };
    const std::uint32_t size = u32(entry + 8);
    const std::uint32_t offset = u32(entry + 12);
    // The offset is compared first so that the unsigned subtraction cannot wrap; adding offset and
    // size instead could overflow 32 bits and let a bad entry through.
    if (offset > file.size() || size > file.size() - offset) {
        return nullptr;
    }
    // The call takes a pointer to non-const bytes, hence the cast. TRUE asks for an icon rather
    // than a cursor, and the caller must destroy the handle it gets.
    return CreateIconFromResourceEx(const_cast<unsigned char*>(file.data() + offset), size, TRUE,
                                    0x00030000, width, height, LR_DEFAULTCOLOR);
}

// Compares eight bytes without knowing the length, so the image must be at least that long.
bool IsPng(const unsigned char* image) { return std::memcmp(image, "\x89PNG\r\n\x1A\n", 8) == 0; }

// Comparing the returned text, not a bool, makes a failing test print what differs.
void ExpectSamePicture(const IconPicture& actual, const IconPicture& expected) {
    EXPECT_EQ(PictureDifference(actual, expected), "");
}

} // namespace

TEST(IconFile, HoldsThePictureAtEverySizeDrawnFromItsOwnPixels) {
    const std::vector<unsigned char> file = IconFileBytes();
    // The image count is in bytes 4 and 5, so a shorter file must stop the test before they are
    // read.
    ASSERT_GE(file.size(), 6u) << VANTREL_ICON_FILE;
    const int count = file[4] | file[5] << 8;
    const IconPicture picture = MainIcon();
    std::vector<int> sides;
    for (int i = 0; i < count; ++i) {
        const unsigned char* entry = file.data() + 6 + 16 * i; // ICONDIRENTRY
        // One byte holds at most 255, so the format writes a side of 256 as 0.
        const int side = entry[0] == 0 ? 256 : entry[0];
        SCOPED_TRACE(side);
        sides.push_back(side);
        // Asking for the image's own side keeps Windows from scaling it, so the pixels compared
        // are those stored.
        const HICON icon = IconFromFile(file, static_cast<std::size_t>(i), side, side);
        // IconFromFile also returns null for an entry cut short, so past this point all 16 bytes
        // of the entry are known to be in the file.
        ASSERT_NE(icon, nullptr) << "Windows does not take image " << i;
        const IconPicture drawn = PictureOfIcon(icon);
        DestroyIcon(icon);
        ASSERT_EQ(drawn.Width, side);
        ASSERT_EQ(drawn.Height, side);
        EXPECT_EQ(NotDrawnFrom(drawn, picture), "");
        const std::size_t offset = entry[12] | entry[13] << 8 | entry[14] << 16 | entry[15] << 24;
        // Keeps the eight bytes that IsPng compares inside the file.
        ASSERT_LT(offset + 8, file.size());
        // The comparison works both ways: a smaller image stored as PNG fails just as a 256-pixel
        // one that is not.
        EXPECT_EQ(IsPng(file.data() + offset), side == 256) << "only the 256-pixel image is a PNG";
        if (side == 32) {
            ExpectSamePicture(drawn, picture);
        }
        if (side == 256) {
            // Builds the expected picture row by row, each source pixel filling an 8 by 8 block.
            // With a picture 32 wide, x = 9 and y = 17 take column 1 of row 2, which is pixel 2 *
            // 32 + 1 = 65.
            IconPicture enlarged{256, 256, {}};
            for (int y = 0; y < 256; ++y) {
                for (int x = 0; x < 256; ++x) {
                    enlarged.Pixels.push_back(
                        picture.Pixels[static_cast<std::size_t>(y / 8) * picture.Width + x / 8]);
                }
            }
            ExpectSamePicture(drawn, enlarged);
        }
    }
    // Sorting leaves the order of images in the file free, while a missing, extra or repeated size
    // still fails.
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(sides, (std::vector<int>{16, 24, 32, 48, 256}));
}

TEST(ProgramResources, VantrelExeCarriesMainIconItsVersionAndItsManifest) {
    const std::filesystem::path program = VANTREL_PROGRAM;
    // Loaded as data, the program is only mapped for its resources and none of its code runs.
    const HMODULE module = LoadLibraryExW(
        program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << program;

    // Loaded without LR_SHARED, the icon belongs to the test, which must destroy it.
    const auto icon = static_cast<HICON>(LoadImageW(module, L"MAINICON", IMAGE_ICON, 32, 32, 0));
    ASSERT_NE(icon, nullptr) << "no MAINICON";
    ExpectSamePicture(PictureOfIcon(icon), MainIcon());
    DestroyIcon(icon);

    // Resource 1 of type RT_MANIFEST is the one Windows reads when it starts the program.
    const HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifest, nullptr) << "no manifest";
    // Resource data need not end in a zero, so the length comes from SizeofResource. The string is
    // a copy and outlives the module.
    const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                           SizeofResource(module, manifest));
    EXPECT_NE(text.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << text;
    const std::size_t begin = text.find("<dependentAssembly>");
    ASSERT_NE(begin, std::string::npos) << "the manifest names no assembly: " << text;
    // Cuts out the first dependency alone, so that a name or version elsewhere in the manifest
    // cannot satisfy the checks below. Without a closing tag the rest of the text is taken.
    const std::string dependency =
        text.substr(begin, text.find("</dependentAssembly>", begin) - begin);
    // Each attribute is sought by itself, so their order does not matter.
    for (const char* attribute :
         {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
          "publicKeyToken=\"6595b64144ccf1df\"", "type=\"win32\""}) {
        EXPECT_NE(dependency.find(attribute), std::string::npos)
            << "no Common Controls 6 dependency with " << attribute << " in " << text;
    }
    EXPECT_TRUE(dependency.find("processorArchitecture=\"*\"") != std::string::npos ||
                dependency.find("processorArchitecture=\"x86\"") != std::string::npos)
        << dependency;
    // Paths beyond 260 characters, on the Windows 10 and later that allow them.
    const std::size_t settings = text.find("<windowsSettings>");
    ASSERT_NE(settings, std::string::npos) << "no windowsSettings: " << text;
    EXPECT_NE(text.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                        "WindowsSettings\">true</longPathAware>",
                        settings),
              std::string::npos)
        << text;
    FreeLibrary(module);

    DWORD ignored = 0;
    // The size is 0 when the program has no version resource, which leaves the vector empty for
    // the next check to catch.
    std::vector<char> version(GetFileVersionInfoSizeW(program.c_str(), &ignored));
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(version.size()),
                                    version.data()));
    // VerQueryValueW hands out pointers into the version buffer, here and for the strings below,
    // so they are not freed and the buffer must outlive them.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Major is the high 16 bits and minor the low: 2.5 would be 0x00020005.
    EXPECT_EQ(fixed->dwFileVersionMS,
              static_cast<DWORD>(VANTREL_VERSION_MAJOR << 16 | VANTREL_VERSION_MINOR));
    // The patch number is the high half, so the fourth part of the version must be 0.
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(VANTREL_VERSION_PATCH << 16));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    wchar_t* fileVersion = nullptr;
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\StringFileInfo\\040904B0\\FileVersion",
                               reinterpret_cast<void**>(&fileVersion), &length));
    EXPECT_EQ(std::wstring(fileVersion), std::filesystem::path(VANTREL_VERSION).wstring());
    // What Task Manager shows for the running program.
    wchar_t* description = nullptr;
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\StringFileInfo\\040904B0\\FileDescription",
                               reinterpret_cast<void**>(&description), &length));
    EXPECT_EQ(std::wstring(description), L"Vantrel");
    wchar_t* copyright = nullptr;
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\StringFileInfo\\040904B0\\LegalCopyright",
                               reinterpret_cast<void**>(&copyright), &length));
    const std::wstring holder = copyright;
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix. Whatever stands between it and the holder's name is left open.
    EXPECT_EQ(holder.rfind(L"Copyright ", 0), 0u) << std::filesystem::path(holder).string();
    EXPECT_NE(holder.find(L" the Vantrel authors"), std::wstring::npos)
        << std::filesystem::path(holder).string();
}

TEST(ProgramResources, MainIconHoldsThePictureAtEverySizeWindowsShows) {
    const HMODULE module =
        LoadLibraryExW(std::filesystem::path(VANTREL_PROGRAM).c_str(), nullptr,
                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    const HRSRC group = FindResourceW(module, L"MAINICON", MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_NE(group, nullptr) << "no MAINICON";
    const auto* directory =
        static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
    const int count = directory[4] | directory[5] << 8;
    // A group entry has 14 bytes, not the file's 16, as it ends in a two-byte id instead of a
    // four-byte offset. Five images make 6 + 14 * 5 = 76 bytes. The exact match also keeps the
    // loop below inside the resource.
    ASSERT_EQ(SizeofResource(module, group), static_cast<DWORD>(6 + 14 * count));

    // GRPICONDIRENTRY: width, height (0 for 256), ..., the RT_ICON's id last.
    std::vector<int> sides;
    for (int i = 0; i < count; ++i) {
        const unsigned char* entry = directory + 6 + 14 * i;
        const int side = entry[0] == 0 ? 256 : entry[0];
        SCOPED_TRACE(side);
        // The raw bytes are compared, so 0 by 0 passes as 256 by 256.
        EXPECT_EQ(entry[1], entry[0]) << "not square";
        sides.push_back(side);
        // The id, low byte first, names the separate resource that holds this image's bytes.
        const HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(entry[12] | entry[13] << 8),
                                          MAKEINTRESOURCEW(3)); // RT_ICON
        ASSERT_NE(image, nullptr);
        const auto* bytes =
            static_cast<const unsigned char*>(LockResource(LoadResource(module, image)));
        EXPECT_EQ(IsPng(bytes), side == 256) << "only the 256-pixel image is a PNG";
    }
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(sides, (std::vector<int>{16, 24, 32, 48, 256}));

    const IconPicture picture = MainIcon();
    // The second pass lets Windows choose from the group by size, as a program would, where the
    // loop above followed the ids by hand.
    for (const int side : sides) {
        SCOPED_TRACE(side);
        const auto icon =
            static_cast<HICON>(LoadImageW(module, L"MAINICON", IMAGE_ICON, side, side, 0));
        ASSERT_NE(icon, nullptr);
        const IconPicture drawn = PictureOfIcon(icon);
        ASSERT_EQ(drawn.Width, side);
        ASSERT_EQ(drawn.Height, side);
        EXPECT_EQ(NotDrawnFrom(drawn, picture), "");
        DestroyIcon(icon);
    }
    FreeLibrary(module);
}
