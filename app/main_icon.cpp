/*
 * Compiles the XPM picture in and hands out its array.
 */
#include "main_icon.h"

#include "main_icon.xpm"

const char* const* MainIconPicture() { return main_icon_xpm; }
