// The FLTK backend's standard error box: a modal window with a stop icon,
// the message and one OK button.
#pragma once

#include "text_style.h"

#include <string>

// Shows the box, its measures at the scale given and its text in the style
// given, and returns once the user has dismissed it, by OK, Enter, Space,
// Escape or the close box. The keyboard focus goes back to where it was.
void RunErrorBox(const std::string& caption, const std::string& text, const TextStyle& style,
                 double scale);
