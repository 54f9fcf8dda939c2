// Whether the desktop wants the program to be reachable by assistive
// technology, as Qt and GTK decide it: the desktop session's accessibility
// bus says so (org.a11y.Status: IsEnabled, the desktop's toolkit-accessibility
// setting, or ScreenReaderEnabled), or the environment asks for GTK's
// accessibility modules. The bus is asked through libdbus, loaded at run time;
// nothing is loaded and nothing is asked where the session has no bus, and
// neither the bus nor its accessibility service is ever started by asking.
#pragma once

#include <functional>

// Calls on, at once or later from the FLTK loop, when assistive technology
// is on or turns on while the program runs, and off when it turns off after
// that; each time it turns so, and never while it stays off.
void WatchForAssistiveTechnology(std::function<void()> on, std::function<void()> off);
