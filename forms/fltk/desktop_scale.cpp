#include "desktop_scale.h"

#include <FL/x.H>

#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr double kDesignedDpi = 96;
// Beyond 400 % no desktop goes; a wild value must not make a window larger
// than X can hold.
constexpr double kLargestScale = 4;

// The root window's RESOURCE_MANAGER property, read anew each time rather
// than the copy Xlib took when the display was opened, so that a window
// made after the user changes the desktop's scale follows it.
std::string DesktopResources() {
    Atom type = 0;
    int format = 0;
    unsigned long length = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string resources;
    if (XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), XA_RESOURCE_MANAGER, 0,
                           1L << 20, False, XA_STRING, &type, &format, &length, &remaining,
                           &data) == Success &&
        data != nullptr && format == 8) {
        resources.assign(reinterpret_cast<const char*>(data), length);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return resources;
}

double DesktopDpi() {
    const std::string resources = DesktopResources();
    if (resources.empty()) {
        return kDesignedDpi;
    }
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources.c_str());
    char* type = nullptr;
    XrmValue value{};
    double dpi = kDesignedDpi;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) != 0 &&
        value.addr != nullptr) {
        dpi = std::strtod(value.addr, nullptr);
    }
    XrmDestroyDatabase(database);
    return dpi;
}

} // namespace

double DesktopScale() {
    const double scale = DesktopDpi() / kDesignedDpi;
    // Written so that a value that is no number at all (NaN) gives 1 too.
    if (!(scale > 1)) {
        return 1;
    }
    return std::min(scale, kLargestScale);
}

int Scaled(int length, double scale) { return static_cast<int>(std::lround(length * scale)); }

FontDesign Scaled(const FontDesign& font, double scale) {
    FontDesign scaled = font;
    scaled.Height = Scaled(font.Height, scale);
    return scaled;
}

FormDesign Scaled(const FormDesign& design, double scale) {
    FormDesign scaled = design;
    scaled.ClientWidth = Scaled(design.ClientWidth, scale);
    scaled.ClientHeight = Scaled(design.ClientHeight, scale);
    scaled.Font = Scaled(design.Font, scale);
    return scaled;
}

ControlDesign Scaled(const ControlDesign& design, double scale) {
    ControlDesign scaled = design;
    scaled.Left = Scaled(design.Left, scale);
    scaled.Top = Scaled(design.Top, scale);
    scaled.Width = Scaled(design.Left + design.Width, scale) - scaled.Left;
    scaled.Height = Scaled(design.Top + design.Height, scale) - scaled.Top;
    scaled.Font = Scaled(design.Font, scale);
    return scaled;
}
