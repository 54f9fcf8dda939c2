// How the FLTK backend draws the text of its controls: the designed face when
// this system has it, FLTK's sans otherwise, and labels drawn as plain text.
#pragma once

#include "backend.h"

#include <FL/Enumerations.H>

struct TextStyle {
    Fl_Font Face = FL_HELVETICA;
    int Size = 11; // pixels, FLTK's label size
};

// The face named by the design, if a font of that family is installed, at
// the design's character height.
TextStyle StyleOf(const FontDesign& font);

// A label type that draws its text as it is: FLTK's own would take text
// starting or ending in "@name" for one of its symbols and not show it.
// Needs RegisterPlainTextLabel once before drawing.
inline constexpr Fl_Labeltype kPlainTextLabel = FL_FREE_LABELTYPE;
void RegisterPlainTextLabel();
