// Pictures of icons as the tests compare them: the colour of each pixel, with
// the transparent ones told apart; the picture an XPM image describes, read
// here apart from the program's own reading of it; and whether an icon of
// another size is drawn from a picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::uint32_t kClearPixel = 0xFF000000;

struct IconPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels; // 0xRRGGBB row by row from the top; kClearPixel for none
    bool operator==(const IconPicture&) const = default;
};

// The picture of an XPM image's strings, header first, whose colours are
// #RRGGBB or None.
IconPicture PictureOfXpm(const char* const* xpm);

// How a picture differs from the one expected, for a test's message: its
// size, or its first pixels that differ; "" when it is the same.
std::string PictureDifference(const IconPicture& picture, const IconPicture& expected);

// How scaled is not drawn from picture, for a test's message: its first
// pixels that are none of the pixels of picture that their area covers, or
// on its edge none of those on the picture's edge (so that the picture's
// frame is kept); "" when it is drawn from it.
std::string NotDrawnFrom(const IconPicture& scaled, const IconPicture& picture);
