// xpm_to_ico PICTURE.xpm ICON.ico: writes the icon file of an XPM picture,
// for the Windows build's resources: the picture at every size Windows asks
// an icon for, from the small one of a title bar to the largest of Explorer.
// Runs on the build machine.
#include "icon_file.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: xpm_to_ico PICTURE.xpm ICON.ico\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            throw std::runtime_error("cannot read " + std::string(argv[1]));
        }
        std::ostringstream text;
        text << in.rdbuf();
        const Picture picture = ReadXpm(text.str());
        std::vector<Picture> images;
        for (const int side : {16, 24, 32, 48, 256}) {
            images.push_back(ScaledPicture(picture, side, side));
        }
        const std::vector<unsigned char> icon = IconFile(images);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(icon.data()),
                  static_cast<std::streamsize>(icon.size()));
        if (!out.flush()) {
            throw std::runtime_error("cannot write " + std::string(argv[2]));
        }
    } catch (const std::exception& error) {
        // No half-written icon may pass for a built one.
        std::remove(argv[2]);
        std::cerr << "xpm_to_ico: " << argv[1] << ": " << error.what() << '\n';
        return 1;
    }
    return 0;
}
