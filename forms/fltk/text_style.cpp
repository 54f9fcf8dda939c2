#include "text_style.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Asks fontconfig for the one family rather than listing every installed
// font through FLTK.
bool IsInstalled(const std::string& family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* properties = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, properties);
    const bool installed = fonts != nullptr && fonts->nfont > 0;
    if (fonts != nullptr) {
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(properties);
    FcPatternDestroy(pattern);
    return installed;
}

// A face of its own for each designed family, named only when text is first
// measured or drawn in it: asking the font system before then would hold up
// the window's first appearance by the time it takes to start up.
struct DesignedFace {
    std::string Family;
    std::string Name; // as FLTK takes it; kept here, as FLTK keeps the pointer
    bool Named = false;
};

std::map<Fl_Font, DesignedFace>& DesignedFaces() {
    static std::map<Fl_Font, DesignedFace> faces;
    return faces;
}

Fl_Font FaceFor(const std::string& family) {
    auto& faces = DesignedFaces();
    for (const auto& [face, designed] : faces) {
        if (designed.Family == family) {
            return face;
        }
    }
    const auto face = static_cast<Fl_Font>(FL_FREE_FONT + faces.size());
    faces[face].Family = family;
    // FLTK's sans until NameFace decides, so that the face is never without a font.
    Fl::set_font(face, FL_HELVETICA);
    return face;
}

void DrawPlainText(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align) {
    NameFace(label->font);
    fl_font(label->font, label->size);
    fl_color(label->color);
    fl_draw(label->value, x, y, w, h, align, label->image, 0);
}

void MeasurePlainText(const Fl_Label* label, int& w, int& h) {
    NameFace(label->font);
    fl_font(label->font, label->size);
    fl_measure(label->value, w, h, 0);
}

} // namespace

TextStyle StyleOf(const FontDesign& font) {
    TextStyle style;
    style.Face = FaceFor(font.Name);
    // A negative height is the character height, which is what FLTK sizes a
    // face by; a positive one also counts the leading, and is taken as is.
    if (font.Height != 0) {
        style.Size = font.Height < 0 ? -font.Height : font.Height;
    }
    return style;
}

void NameFace(Fl_Font face) {
    const auto designed = DesignedFaces().find(face);
    if (designed == DesignedFaces().end() || designed->second.Named) {
        return;
    }
    DesignedFace& named = designed->second;
    // A leading space asks for the plain style of the family.
    named.Name = IsInstalled(named.Family) ? " " + named.Family : Fl::get_font(FL_HELVETICA);
    named.Named = true;
    Fl::set_font(face, named.Name.c_str());
}

void RegisterPlainTextLabel() {
    Fl::set_labeltype(kPlainTextLabel, DrawPlainText, MeasurePlainText);
}
