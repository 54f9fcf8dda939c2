#include "window_icon.h"

#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr std::array kSides{16, 24, 32, 48, 256};

// The picture's pixel, of `from`, that pixel `at` of `to` shows.
int SourcePixel(int at, int to, int from) {
    if (at == 0) {
        return 0;
    }
    if (at == to - 1) {
        return from - 1;
    }
    return (2 * at + 1) * from / (2 * to);
}

std::unique_ptr<Fl_RGB_Image> AtSide(const Fl_RGB_Image& picture, int side) {
    const int depth = picture.d();
    const int rowLength = picture.ld() != 0 ? picture.ld() : picture.w() * depth;
    const unsigned char* source = picture.array;
    auto* pixels = new unsigned char[static_cast<std::size_t>(side) * side * depth];
    for (int y = 0; y < side; ++y) {
        const unsigned char* row = source + SourcePixel(y, side, picture.h()) * rowLength;
        for (int x = 0; x < side; ++x) {
            const unsigned char* pixel = row + SourcePixel(x, side, picture.w()) * depth;
            std::copy(pixel, pixel + depth, pixels + (y * side + x) * depth);
        }
    }
    auto image = std::make_unique<Fl_RGB_Image>(pixels, side, side, depth);
    image->alloc_array = 1; // the image frees the pixels
    return image;
}

} // namespace

void SetWindowIcon(const char* const* xpm) {
    if (xpm == nullptr) {
        Fl_Window::default_icons(nullptr, 0);
        return;
    }
    const Fl_Pixmap pixmap(xpm);
    const Fl_RGB_Image picture(&pixmap);
    std::vector<std::unique_ptr<Fl_RGB_Image>> images;
    std::vector<const Fl_RGB_Image*> icons;
    for (const int side : kSides) {
        images.push_back(AtSide(picture, side));
        icons.push_back(images.back().get());
    }
    // FLTK copies them.
    Fl_Window::default_icons(icons.data(), static_cast<int>(icons.size()));
}
