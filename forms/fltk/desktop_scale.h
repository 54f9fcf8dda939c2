// How much larger than designed the FLTK backend draws: the desktop's scale,
// which X desktops publish as the Xft.dpi resource (192 for a 200 % desktop),
// against the 96 dpi that every design is made for. FLTK 1.3 does not scale
// by itself, so the backend scales each design before it makes a window.
#pragma once

#include "backend.h"

// The desktop's scale as it is now, from the display FLTK has open: 1 where
// Xft.dpi is unset, unreadable or below 96 dpi, and at most 4.
double DesktopScale();

// A designed length at a scale, to the nearest pixel.
int Scaled(int length, double scale);

// The design at a scale. A control is scaled by its edges, so that controls
// that line up or meet in the design still do.
FontDesign Scaled(const FontDesign& font, double scale);
FormDesign Scaled(const FormDesign& design, double scale);
ControlDesign Scaled(const ControlDesign& design, double scale);
