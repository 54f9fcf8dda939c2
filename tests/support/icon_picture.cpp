/*
 * Reads an XPM image into an array of pixel values and compares such arrays for a test's message.
 * PictureOfXpm fills an IconPicture row by row; the two comparing functions return text, where an
 * empty string means agreement. Both stop after five pixels, so that a picture wrong all over
 * still gives a short message.
 */
#include "icon_picture.h"

#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <utility>

IconPicture PictureOfXpm(const char* const* xpm) {
    IconPicture picture;
    int colours = 0, perPixel = 0;
    // The header's four numbers: "16 16 3 1" means 16 by 16 pixels, 3 colour lines and 1 character
    // for each pixel.
    std::istringstream(xpm[0]) >> picture.Width >> picture.Height >> colours >> perPixel;
    std::map<std::string, std::uint32_t> colour;
    for (int i = 1; i <= colours; ++i) {
        const std::string line = xpm[i];
        // Searched from the end, as the pixel's own characters at the start may be spaces: "  c
        // #FF8000" gives "#FF8000", stored as 0xFF8000.
        const std::string value = line.substr(line.rfind(' ') + 1);
        colour[line.substr(0, static_cast<std::size_t>(perPixel))] =
            value == "None" ? kClearPixel
                            : static_cast<std::uint32_t>(std::stoul(value.substr(1), nullptr, 16));
    }
    const auto width = static_cast<std::size_t>(perPixel);
    for (int y = 0; y < picture.Height; ++y) {
        // Pixel rows follow the header and the colour lines: with 3 colours, row 0 is xpm[4].
        const std::string row = xpm[1 + colours + y];
        for (std::size_t x = 0; x < static_cast<std::size_t>(picture.Width); ++x) {
            // at() throws for characters that no colour line defined, instead of giving them a
            // colour.
            picture.Pixels.push_back(colour.at(row.substr(x * width, width)));
        }
    }
    return picture;
}

std::string PictureDifference(const IconPicture& picture, const IconPicture& expected) {
    std::ostringstream difference;
    // Sizes are settled first, as the loop below reads both arrays by one index.
    if (picture.Width != expected.Width || picture.Height != expected.Height ||
        picture.Pixels.size() != expected.Pixels.size()) {
        difference << picture.Width << " by " << picture.Height << " with " << picture.Pixels.size()
                   << " pixels, not " << expected.Width << " by " << expected.Height;
        return difference.str();
    }
    int shown = 0;
    for (std::size_t i = 0; i < expected.Pixels.size() && shown < 5; ++i) {
        if (picture.Pixels[i] != expected.Pixels[i]) {
            ++shown;
            // Index 35 in a picture 16 wide is column 3, row 2. setw holds for one value only and
            // is set again; hex would last, so dec ends it.
            difference << "pixel " << i % static_cast<std::size_t>(expected.Width) << ","
                       << i / static_cast<std::size_t>(expected.Width) << " is " << std::hex
                       << std::setw(6) << std::setfill('0') << picture.Pixels[i] << ", not "
                       << std::setw(6) << expected.Pixels[i] << std::dec << "; ";
        }
    }
    return difference.str();
}

std::string NotDrawnFrom(const IconPicture& scaled, const IconPicture& picture) {
    // The pixels of a row or column of `from` that pixel `at` of `to` covers.
    auto covered = [](int at, int to, int from) {
        // A single pixel lies on both edges, so it may come from the whole span.
        if (to == 1) {
            return std::pair{0, from - 1};
        }
        if (at == 0) {
            return std::pair{0, 0};
        }
        if (at == to - 1) {
            return std::pair{from - 1, from - 1};
        }
        // The start is rounded down and the end up, so pixels covered in part count: pixel 1 of 3
        // over 8 gives 2 to 5.
        return std::pair{at * from / to, ((at + 1) * from + to - 1) / to - 1};
    };
    if (scaled.Pixels.size() != static_cast<std::size_t>(scaled.Width) * scaled.Height) {
        return "a picture of " + std::to_string(scaled.Pixels.size()) + " pixels, not " +
               std::to_string(scaled.Width) + " by " + std::to_string(scaled.Height);
    }
    std::ostringstream difference;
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
                difference << "pixel " << x << "," << y << " of " << scaled.Width << "x"
                           << scaled.Height << " is " << std::hex << pixel
                           << ", which the picture has nowhere in " << std::dec << left << "-"
                           << right << ", " << top << "-" << bottom << "; ";
            }
        }
    }
    return difference.str();
}
