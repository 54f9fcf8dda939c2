// Turning the program's icon picture, an XPM image, into the icon file that
// the Windows resource compiler builds into the executable: one image of 4
// bits a pixel with a 16-colour palette, and an AND mask for the transparent
// pixels. Standard library only, so that it builds for the build machine.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels; // 0xRRGGBB row by row from the top; kTransparent for None
};

inline constexpr std::uint32_t kTransparent = 0xFF000000;

class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the XPM image of a C source file: its strings, one colour a key (as
// #RRGGBB, #RGB or None), any number of characters a pixel. PictureError
// when the text is not such an image.
Picture ReadXpm(std::string_view text);

// The .ico file of the picture, at most 256 pixels a side and 16 colours,
// black counted among them where pixels are transparent; PictureError
// otherwise.
std::vector<unsigned char> IconFile(const Picture& picture);
