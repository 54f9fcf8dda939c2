// The program's resources as Windows reads them: icon files of our converter
// load as icons holding every pixel of their pictures, transparent ones
// included, the 256-pixel ones as PNG, and the pictures it scales are drawn
// from the picture's own pixels; Vantrel.exe carries MAINICON made of
// main_icon.xpm in every size Windows shows, the project's version, its name
// as the description, the licence's copyright and its manifest: asInvoker,
// Common Controls 6 and long paths.
#include "icon_file.h"
#include "win32_windows.h"

#include "main_icon.xpm"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// The XPM text the build converts, put back together from its strings.
std::string MainIconText() {
    std::string text = "static const char* const main_icon_xpm[] = {\n";
    for (const char* line : main_icon_xpm) {
        text += std::string("\"") + line + "\",\n";
    }
    return text + "};\n";
}

// The picture Windows draws for an icon, as the icon tools hold pictures.
Picture DrawnPicture(HICON icon) {
    IconPicture drawn = PictureOfIcon(icon);
    return {drawn.Width, drawn.Height, std::move(drawn.Pixels)};
}

// Loads image `index` of an icon file the way the resource loader does.
HICON IconFromFile(const std::vector<unsigned char>& file, std::size_t index, int width,
                   int height) {
    const std::size_t entry = 6 + 16 * index; // ICONDIR, then 16 bytes an entry
    if (file.size() < entry + 16) {
        return nullptr;
    }
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                                          file[at + 3] << 24);
    };
    const std::uint32_t size = u32(entry + 8);
    const std::uint32_t offset = u32(entry + 12);
    if (offset > file.size() || size > file.size() - offset) {
        return nullptr;
    }
    return CreateIconFromResourceEx(const_cast<unsigned char*>(file.data() + offset), size, TRUE,
                                    0x00030000, width, height, LR_DEFAULTCOLOR);
}

bool IsPng(const unsigned char* image) { return std::memcmp(image, "\x89PNG\r\n\x1A\n", 8) == 0; }

void ExpectSamePicture(const Picture& actual, const Picture& expected) {
    EXPECT_EQ(PictureDifference({actual.Width, actual.Height, actual.Pixels},
                                {expected.Width, expected.Height, expected.Pixels}),
              "");
}

// Every pixel of scaled is one of the pixels of picture that its area
// covers, and on the edge of scaled one of those on the picture's edge: drawn
// from the picture, its frame kept.
void ExpectDrawnFrom(const Picture& scaled, const Picture& picture) {
    // The pixels of a row or column of `from` that pixel `at` of `to` covers.
    auto covered = [](int at, int to, int from) {
        if (to == 1) {
            return std::pair{0, from - 1};
        }
        if (at == 0) {
            return std::pair{0, 0};
        }
        if (at == to - 1) {
            return std::pair{from - 1, from - 1};
        }
        return std::pair{at * from / to, ((at + 1) * from + to - 1) / to - 1};
    };
    int wrong = 0;
    for (int y = 0; y < scaled.Height && wrong < 5; ++y) {
        for (int x = 0; x < scaled.Width && wrong < 5; ++x) {
            const auto [left, right] = covered(x, scaled.Width, picture.Width);
            const auto [top, bottom] = covered(y, scaled.Height, picture.Height);
            const std::uint32_t pixel =
                scaled.Pixels[static_cast<std::size_t>(y) * scaled.Width + x];
            bool found = false;
            for (int sy = top; sy <= bottom; ++sy) {
                for (int sx = left; sx <= right; ++sx) {
                    found =
                        found ||
                        picture.Pixels[static_cast<std::size_t>(sy) * picture.Width + sx] == pixel;
                }
            }
            if (!found) {
                ++wrong;
                ADD_FAILURE() << "pixel " << x << "," << y << " of " << scaled.Width << "x"
                              << scaled.Height << " is " << std::hex << pixel
                              << ", which the picture has nowhere in " << std::dec << left << "-"
                              << right << ", " << top << "-" << bottom;
            }
        }
    }
}

// A picture of the given size and number of colours, pixel i in colour i %
// count, the top left one transparent where asked.
std::string GeneratedXpm(int width, int height, int count, bool transparent = false) {
    auto key = [](int i) {
        return std::string{static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)};
    };
    std::string text = "\"" + std::to_string(width) + " " + std::to_string(height) + " " +
                       std::to_string(count + (transparent ? 1 : 0)) + " 2\",\n";
    if (transparent) {
        text += "\"-- c None\",\n";
    }
    for (int i = 0; i < count; ++i) {
        char colour[8];
        std::snprintf(colour, sizeof(colour), "#%02X%02X%02X", 16 * i, 255 - 8 * i, 40 + i);
        text += "\"" + key(i) + " c " + colour + "\",\n";
    }
    for (int y = 0, i = 0; y < height; ++y) {
        text += "\"";
        for (int x = 0; x < width; ++x, ++i) {
            text += transparent && i == 0 ? "--" : key(i % count);
        }
        text += "\",\n";
    }
    return text;
}

} // namespace

TEST(IconFile, LoadsAsAnIconHoldingEveryPixelOfThePicture) {
    struct Case {
        const char* what;
        std::string xpm;
    };
    const Case cases[] = {
        {"the program's icon", MainIconText()},
        {"an odd width, short colours, a comment and transparency",
         "/* XPM */\n/* \"not a string\" */\nstatic char* x[] = {\n\"5 3 3 1\",\n"
         "\". c None\",\n\"r c #F00\",\n\"g s green c #00FF00\",\n"
         "\"r.g.r\",\n\"..r..\",\n\"ggggg\"};\n"},
        {"sixteen colours and no black", GeneratedXpm(4, 4, 16)},
        {"a width beyond one mask word", GeneratedXpm(33, 2, 3, true)},
        {"fifteen colours and transparency", GeneratedXpm(4, 4, 15, true)},
        {"256 pixels a side, many colours, as PNG", GeneratedXpm(256, 256, 200, true)},
        {"256 pixels wide, as PNG", GeneratedXpm(256, 3, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture picture = ReadXpm(c.xpm);
        const std::vector<unsigned char> file = IconFile({picture});
        const HICON icon = IconFromFile(file, 0, picture.Width, picture.Height);
        ASSERT_NE(icon, nullptr) << "Windows does not take the icon file";
        ExpectSamePicture(DrawnPicture(icon), picture);
        DestroyIcon(icon);
        EXPECT_EQ(IsPng(file.data() + 6 + 16), picture.Width == 256 || picture.Height == 256);
    }
}

TEST(IconFile, HoldsEachImageItIsGivenInItsOrder) {
    const Picture picture = ReadXpm(MainIconText());
    const std::vector<Picture> images{ScaledPicture(picture, 256, 256), picture,
                                      ScaledPicture(picture, 16, 16)};
    const std::vector<unsigned char> file = IconFile(images);
    ASSERT_EQ(file[4] | file[5] << 8, 3);
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(images[i].Width);
        const HICON icon = IconFromFile(file, i, images[i].Width, images[i].Height);
        ASSERT_NE(icon, nullptr) << "Windows does not take image " << i;
        ExpectSamePicture(DrawnPicture(icon), images[i]);
        DestroyIcon(icon);
    }
}

TEST(IconFile, ScalesThePictureFromItsOwnPixelsKeepingItsFrame) {
    const Picture icon = ReadXpm(MainIconText());
    const Picture odd = ReadXpm(GeneratedXpm(5, 3, 15, true));
    struct Case {
        const Picture& picture;
        int width;
        int height;
    };
    const Case cases[] = {{icon, 16, 16}, {icon, 24, 24}, {icon, 48, 48}, {icon, 256, 256},
                          {icon, 1, 1},   {odd, 16, 16},  {odd, 3, 7},    {odd, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.Width) + "x" + std::to_string(c.picture.Height) +
                     " to " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const Picture scaled = ScaledPicture(c.picture, c.width, c.height);
        ASSERT_EQ(scaled.Width, c.width);
        ASSERT_EQ(scaled.Height, c.height);
        ASSERT_EQ(scaled.Pixels.size(), static_cast<std::size_t>(c.width) * c.height);
        ExpectDrawnFrom(scaled, c.picture);
    }
    // At its own size, and at whole multiples, the picture is itself.
    ExpectSamePicture(ScaledPicture(icon, 32, 32), icon);
    const Picture large = ScaledPicture(icon, 256, 256);
    ExpectSamePicture(ScaledPicture(large, 32, 32), icon);
}

TEST(IconFile, RefusesWhatItCannotReadOrHold) {
    struct Case {
        const char* what;
        std::string xpm;
    };
    const Case cases[] = {
        {"no image", "/* nothing */"},
        {"a broken header", "\"5 x 1 1\",\n\". c None\",\n\".....\""},
        {"a missing row", "\"2 2 1 1\",\n\". c None\",\n\"..\""},
        {"a short row", "\"2 2 1 1\",\n\". c None\",\n\"..\",\n\".\""},
        {"an undefined colour", "\"2 1 1 1\",\n\". c None\",\n\".x\""},
        {"a colour by name", "\"1 1 1 1\",\n\"r c red\",\n\"r\""},
        {"a colour defined twice", "\"1 1 2 1\",\n\"r c #F00\",\n\"r c #0F0\",\n\"r\""},
        {"an unended string", "\"1 1 1 1\",\n\"r c #F00\",\n\"r"},
        {"an unended comment", "\"1 1 1 1\",\n\"r c #F00\",\n\"r\" /* "},
        {"seventeen colours", GeneratedXpm(5, 4, 17)},
        {"sixteen colours and transparency", GeneratedXpm(5, 4, 16, true)},
        {"more than 256 pixels a side", GeneratedXpm(257, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(IconFile({ReadXpm(c.xpm)}), PictureError);
    }
    EXPECT_THROW(IconFile({}), PictureError);
}

TEST(ProgramResources, VantrelExeCarriesMainIconItsVersionAndItsManifest) {
    const std::filesystem::path program = VANTREL_PROGRAM;
    const HMODULE module = LoadLibraryExW(
        program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << program;

    const auto icon = static_cast<HICON>(LoadImageW(module, L"MAINICON", IMAGE_ICON, 32, 32, 0));
    ASSERT_NE(icon, nullptr) << "no MAINICON";
    ExpectSamePicture(DrawnPicture(icon), ReadXpm(MainIconText()));
    DestroyIcon(icon);

    // Resource 1 of type RT_MANIFEST is the one Windows reads when it starts the program.
    const HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifest, nullptr) << "no manifest";
    const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                           SizeofResource(module, manifest));
    EXPECT_NE(text.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << text;
    const std::size_t begin = text.find("<dependentAssembly>");
    ASSERT_NE(begin, std::string::npos) << "the manifest names no assembly: " << text;
    const std::string dependency =
        text.substr(begin, text.find("</dependentAssembly>", begin) - begin);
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
    std::vector<char> version(GetFileVersionInfoSizeW(program.c_str(), &ignored));
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(version.size()),
                                    version.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS,
              static_cast<DWORD>(VANTREL_VERSION_MAJOR << 16 | VANTREL_VERSION_MINOR));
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
    ASSERT_EQ(SizeofResource(module, group), static_cast<DWORD>(6 + 14 * count));

    // GRPICONDIRENTRY: width, height (0 for 256), ..., the RT_ICON's id last.
    std::vector<int> sides;
    for (int i = 0; i < count; ++i) {
        const unsigned char* entry = directory + 6 + 14 * i;
        const int side = entry[0] == 0 ? 256 : entry[0];
        SCOPED_TRACE(side);
        EXPECT_EQ(entry[1], entry[0]) << "not square";
        sides.push_back(side);
        const HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(entry[12] | entry[13] << 8),
                                          MAKEINTRESOURCEW(3)); // RT_ICON
        ASSERT_NE(image, nullptr);
        const auto* bytes =
            static_cast<const unsigned char*>(LockResource(LoadResource(module, image)));
        EXPECT_EQ(IsPng(bytes), side == 256) << "only the 256-pixel image is a PNG";
    }
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(sides, (std::vector<int>{16, 24, 32, 48, 256}));

    const Picture picture = ReadXpm(MainIconText());
    for (const int side : sides) {
        SCOPED_TRACE(side);
        const auto icon =
            static_cast<HICON>(LoadImageW(module, L"MAINICON", IMAGE_ICON, side, side, 0));
        ASSERT_NE(icon, nullptr);
        const Picture drawn = DrawnPicture(icon);
        ASSERT_EQ(drawn.Width, side);
        ASSERT_EQ(drawn.Height, side);
        ExpectDrawnFrom(drawn, picture);
        DestroyIcon(icon);
    }
    FreeLibrary(module);
}
