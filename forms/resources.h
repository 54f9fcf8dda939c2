// Pictures built into the program, as a platform keeps them among the
// resources of its executable.
#pragma once

// MAINICON, the program's icon: a 32 by 32, 16-colour picture in XPM form.
const char* const* MainIconPicture();
