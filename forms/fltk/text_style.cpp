#include "text_style.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <map>
#include <string>

namespace {

// Looked up once: listing the installed fonts asks the font server for all
// of them.
Fl_Font InstalledFace(const std::string& family) {
    static std::map<std::string, Fl_Font> found;
    if (const auto known = found.find(family); known != found.end()) {
        return known->second;
    }
    static const int faces = Fl::set_fonts(nullptr);
    Fl_Font face = FL_HELVETICA;
    for (int i = 0; i < faces; ++i) {
        int attributes = 0;
        const char* name = Fl::get_font_name(static_cast<Fl_Font>(i), &attributes);
        if (attributes == 0 && name != nullptr && family == name) {
            face = static_cast<Fl_Font>(i);
            break;
        }
    }
    found.emplace(family, face);
    return face;
}

void DrawPlainText(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align) {
    fl_font(label->font, label->size);
    fl_color(label->color);
    fl_draw(label->value, x, y, w, h, align, label->image, 0);
}

void MeasurePlainText(const Fl_Label* label, int& w, int& h) {
    fl_font(label->font, label->size);
    fl_measure(label->value, w, h, 0);
}

} // namespace

TextStyle StyleOf(const FontDesign& font) {
    TextStyle style;
    style.Face = InstalledFace(font.Name);
    // A negative height is the character height, which is what FLTK sizes a
    // face by; a positive one also counts the leading, and is taken as is.
    if (font.Height != 0) {
        style.Size = font.Height < 0 ? -font.Height : font.Height;
    }
    return style;
}

void RegisterPlainTextLabel() {
    Fl::set_labeltype(kPlainTextLabel, DrawPlainText, MeasurePlainText);
}
