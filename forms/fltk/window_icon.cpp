/*
 * Keeps one icon picture for the process and writes it, resampled to five square sizes, into a
 * window's _NET_WM_ICON property. SetWindowIcon converts and stores the picture; WriteWindowIcon
 * reads it for each window, picks source pixels through SourcePixel and streams them through an
 * IconProperty, whose buffer goes to the display whenever it is full.
 */
#include "window_icon.h"

#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <array>
#include <cstddef>
#include <memory>

namespace {

constexpr std::array kSides{16, 24, 32, 48, 256};

// The picture in RGBA, 4 bytes a pixel; none when there is no icon.
std::unique_ptr<Fl_RGB_Image>& Picture() {
    static std::unique_ptr<Fl_RGB_Image> picture;
    return picture;
}

// The picture's pixel, of `from`, that pixel `at` of `to` shows.
int SourcePixel(int at, int to, int from) {
    if (at == 0) {
        return 0;
    }
    // The formula alone can miss the edges: 48 pixels shown as 16 would end at pixel 46, not 47,
    // and lose a one-pixel frame.
    if (at == to - 1) {
        return from - 1;
    }
    // Integer form of (at + 0.5) * from / to, rounded down: pixel 1 of 16, from 32, gives 3 * 32 /
    // 32 = 3.
    return (2 * at + 1) * from / (2 * to);
}

// The items of _NET_WM_ICON, 32-bit each, which Xlib takes as longs, sent
// to the display as the buffer fills.
class IconProperty {
public:
    IconProperty(Window window, Atom name) : window_(window), name_(name) {}
    IconProperty(const IconProperty&) = delete;
    IconProperty& operator=(const IconProperty&) = delete;
    // Add sends a full buffer only when another item comes, so the rest goes out here. The five
    // sizes make 69706 items: 68 full buffers, then 74 from this call.
    ~IconProperty() { Send(); }

    void Add(unsigned long item) {
        if (count_ == buffer_.size()) {
            Send();
        }
        buffer_[count_++] = static_cast<long>(item);
    }

private:
    void Send() {
        XChangeProperty(fl_display, window_, name_, XA_CARDINAL, 32,
                        first_ ? PropModeReplace : PropModeAppend,
                        reinterpret_cast<unsigned char*>(buffer_.data()), static_cast<int>(count_));
        first_ = false;
        count_ = 0;
    }

    Window window_;
    Atom name_;
    std::array<long, 1024> buffer_{};
    std::size_t count_ = 0;
    bool first_ = true;
};

} // namespace

void SetWindowIcon(const char* const* xpm) {
    // FLTK's own icons stay unset: they would be written too.
    Fl_Window::default_icons(nullptr, 0);
    Picture().reset();
    if (xpm != nullptr) {
        const Fl_Pixmap pixmap(xpm);
        Picture() = std::make_unique<Fl_RGB_Image>(&pixmap);
    }
}

void WriteWindowIcon(const Fl_Window& shown) {
    const Fl_RGB_Image* picture = Picture().get();
    const Window window = fl_xid(&shown);
    if (picture == nullptr || window == 0 || picture->d() != 4) {
        return;
    }
    // A line size of 0 means that the rows are packed without padding.
    const int rowLength = picture->ld() != 0 ? picture->ld() : picture->w() * 4;
    IconProperty property(window, XInternAtom(fl_display, "_NET_WM_ICON", False));
    for (const int side : kSides) {
        property.Add(static_cast<unsigned long>(side));
        property.Add(static_cast<unsigned long>(side));
        for (int y = 0; y < side; ++y) {
            const unsigned char* row =
                picture->array +
                static_cast<std::ptrdiff_t>(SourcePixel(y, side, picture->h())) * rowLength;
            for (int x = 0; x < side; ++x) {
                const unsigned char* rgba =
                    row + static_cast<std::ptrdiff_t>(SourcePixel(x, side, picture->w())) * 4;
                // Each item is alpha, red, green, blue from the top byte down, while the picture
                // stores alpha last: opaque red, 255 0 0 255, becomes 0xFFFF0000.
                property.Add(static_cast<unsigned long>(rgba[3]) << 24 |
                             static_cast<unsigned long>(rgba[0]) << 16 |
                             static_cast<unsigned long>(rgba[1]) << 8 | rgba[2]);
            }
        }
    }
}
