// How the FLTK backend draws the text of its controls: the designed face when
// this system has it, FLTK's sans otherwise, and labels drawn as plain text.
#pragma once

#include "backend.h"

#include <FL/Enumerations.H>

struct TextStyle {
    Fl_Font Face = FL_HELVETICA;
    int Size = 11; // pixels, FLTK's label size
};

// The face of the design's family at its character height. The face is that
// family where a font of it is installed and FLTK's sans elsewhere, decided
// by NameFace when the face is first used.
TextStyle StyleOf(const FontDesign& font);

// Gives a designed face its font, once; needed before text is measured or
// drawn in the face other than through kPlainTextLabel, which does it itself.
void NameFace(Fl_Font face);

// A label type that draws its text as it is: FLTK's own would take text
// starting or ending in "@name" for one of its symbols and not show it.
// Needs RegisterPlainTextLabel once before drawing.
inline constexpr Fl_Labeltype kPlainTextLabel = FL_FREE_LABELTYPE;
void RegisterPlainTextLabel();
