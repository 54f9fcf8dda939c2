#include "icon_picture.h"

#include <iomanip>
#include <map>
#include <sstream>
#include <string>

IconPicture PictureOfXpm(const char* const* xpm) {
    IconPicture picture;
    int colours = 0, perPixel = 0;
    std::istringstream(xpm[0]) >> picture.Width >> picture.Height >> colours >> perPixel;
    std::map<std::string, std::uint32_t> colour;
    for (int i = 1; i <= colours; ++i) {
        const std::string line = xpm[i];
        const std::string value = line.substr(line.rfind(' ') + 1);
        colour[line.substr(0, static_cast<std::size_t>(perPixel))] =
            value == "None" ? kClearPixel
                            : static_cast<std::uint32_t>(std::stoul(value.substr(1), nullptr, 16));
    }
    const auto width = static_cast<std::size_t>(perPixel);
    for (int y = 0; y < picture.Height; ++y) {
        const std::string row = xpm[1 + colours + y];
        for (std::size_t x = 0; x < static_cast<std::size_t>(picture.Width); ++x) {
            picture.Pixels.push_back(colour.at(row.substr(x * width, width)));
        }
    }
    return picture;
}

std::string PictureDifference(const IconPicture& picture, const IconPicture& expected) {
    std::ostringstream difference;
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
            difference << "pixel " << i % static_cast<std::size_t>(expected.Width) << ","
                       << i / static_cast<std::size_t>(expected.Width) << " is " << std::hex
                       << std::setw(6) << std::setfill('0') << picture.Pixels[i] << ", not "
                       << std::setw(6) << expected.Pixels[i] << std::dec << "; ";
        }
    }
    return difference.str();
}
