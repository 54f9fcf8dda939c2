// Designs for the tests of a backend, shaped as the main dialog's layout: a
// dialog of its size and font, and controls at the places of its controls.
#pragma once

#include "backend.h"
#include "dialog_layout.h"

#include <string>

inline const FontDesign kDialogFont{"MS Sans Serif", -11};

inline FormDesign DialogDesign(const std::string& caption,
                               int width = MainDialogLayout().ClientWidth,
                               int height = MainDialogLayout().ClientHeight) {
    FormDesign design;
    design.Caption = caption;
    design.ClientWidth = width;
    design.ClientHeight = height;
    design.DialogFrame = true;
    design.CenterOnScreen = true;
    design.Font = kDialogFont;
    return design;
}

inline ControlDesign ControlDesignAt(const std::string& caption, const DesignedPlace& place,
                                     bool enabled = true,
                                     TextAlignment alignment = TextAlignment::Left) {
    ControlDesign design;
    design.Caption = caption;
    design.Left = place.Left;
    design.Top = place.Top;
    design.Width = place.Width;
    design.Height = place.Height;
    design.Enabled = enabled;
    design.Alignment = alignment;
    design.Font = kDialogFont;
    return design;
}

// The place of one of the main dialog's controls, by its name in the layout.
inline DesignedPlace Placed(const char* name) { return MainDialogLayout().Place(name); }
