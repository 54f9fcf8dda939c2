// make_terrain PATH: writes a generated terrain file holding the default data,
// for a demo installation.
#include "terrain_maker.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_terrain PATH\n";
        return 2;
    }
    try {
        Bytes bytes = RandomBytes(kTerrainFileSize, 1);
        ApplyTable(bytes, DefaultData);
        const std::filesystem::path path(argv[1]);
        if (path.has_parent_path()) {
            std::filesystem::create_directories(path.parent_path());
        }
        WriteFileBytes(path, bytes);
    } catch (const std::exception& error) {
        std::cerr << "make_terrain: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
