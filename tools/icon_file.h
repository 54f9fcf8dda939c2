// Turning the program's icon picture, an XPM image, into the icon file that
// the Windows resource compiler builds into the executable: one image for
// each size, scaled from the one picture. Images up to 255 pixels a side are
// of 4 bits a pixel with a 16-colour palette and an AND mask for the
// transparent pixels; a 256-pixel image is a PNG, as Windows takes it from
// Vista on. Standard library only, so that it builds for the build machine.
#pragma once

#include "picture.h"

#include <string_view>
#include <vector>

// Reads the XPM image of a C source file: its strings, one colour a key (as
// #RRGGBB, #RGB or None), any number of characters a pixel. PictureError
// when the text is not such an image.
Picture ReadXpm(std::string_view text);

// The picture at another size: each pixel is the one of the picture under
// its centre (where that falls between two, the one nearer the picture's
// edge), and the pixels on the edge are those on the picture's edge, so that
// a frame of one pixel stays whole on every side.
Picture ScaledPicture(const Picture& picture, int width, int height);

// The .ico file holding the images in their order, each at most 256 pixels
// a side; one under 256 pixels has at most 16 colours, black counted among
// them where pixels are transparent. PictureError otherwise.
std::vector<unsigned char> IconFile(const std::vector<Picture>& images);
