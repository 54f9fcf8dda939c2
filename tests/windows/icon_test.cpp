// The program's resources as Windows reads them: icon files of our converter
// load as icons holding every pixel of their picture, transparent ones
// included, and Vantrel.exe carries MAINICON made of main_icon.xpm, the
// project's version, the licence's copyright and its manifest: asInvoker and
// Common Controls 6.
#include "icon_file.h"
#include "win32_windows.h"

#include "main_icon.xpm"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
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

// Loads an icon file's one image the way the resource loader does.
HICON IconFromFile(const std::vector<unsigned char>& file, int width, int height) {
    constexpr std::size_t kImageOffset = 6 + 16; // ICONDIR and one entry
    if (file.size() <= kImageOffset) {
        return nullptr;
    }
    return CreateIconFromResourceEx(const_cast<unsigned char*>(file.data() + kImageOffset),
                                    static_cast<DWORD>(file.size() - kImageOffset), TRUE,
                                    0x00030000, width, height, LR_DEFAULTCOLOR);
}

void ExpectSamePicture(const IconPicture& actual, const Picture& expected) {
    EXPECT_EQ(PictureDifference(actual, {expected.Width, expected.Height, expected.Pixels}), "");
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture picture = ReadXpm(c.xpm);
        const HICON icon = IconFromFile(IconFile(picture), picture.Width, picture.Height);
        ASSERT_NE(icon, nullptr) << "Windows does not take the icon file";
        ExpectSamePicture(PictureOfIcon(icon), picture);
        DestroyIcon(icon);
    }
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
        EXPECT_THROW(IconFile(ReadXpm(c.xpm)), PictureError);
    }
}

TEST(ProgramResources, VantrelExeCarriesMainIconItsVersionAndItsManifest) {
    const std::filesystem::path program = VANTREL_PROGRAM;
    const HMODULE module = LoadLibraryExW(
        program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << program;

    const auto icon = static_cast<HICON>(LoadImageW(module, L"MAINICON", IMAGE_ICON, 32, 32, 0));
    ASSERT_NE(icon, nullptr) << "no MAINICON";
    ExpectSamePicture(PictureOfIcon(icon), ReadXpm(MainIconText()));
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
    wchar_t* copyright = nullptr;
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\StringFileInfo\\040904B0\\LegalCopyright",
                               reinterpret_cast<void**>(&copyright), &length));
    const std::wstring holder = copyright;
    EXPECT_EQ(holder.rfind(L"Copyright ", 0), 0u) << std::filesystem::path(holder).string();
    EXPECT_NE(holder.find(L" the Vantrel authors"), std::wstring::npos)
        << std::filesystem::path(holder).string();
}
