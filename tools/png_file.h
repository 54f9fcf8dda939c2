// The PNG file of a picture, as Windows reads the large images of an icon:
// 8-bit RGBA, transparent pixels with alpha 0, the others opaque; its data
// compressed with deflate's fixed codes, repeated pixels and rows sent as
// copies. Standard library only, so that it builds for the build machine.
#pragma once

#include "picture.h"

#include <vector>

std::vector<unsigned char> PngFile(const Picture& picture);
