// The program's icon picture, MAINICON, as it is built into the program: the
// entry gives it to the application, and the Windows build makes the
// executable's icon resource from the same picture.
#pragma once

// A 32 by 32, 16-colour picture in XPM form.
const char* const* MainIconPicture();
