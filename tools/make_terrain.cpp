// make_terrain PATH [default|new]: writes a generated terrain file holding the
// default data, or the new data, for a demo installation or a test. Files made
// alike differ at the table positions alone.
#include "terrain_maker.h"

#include <exception>
#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    const std::string_view dataSet = argc == 3 ? argv[2] : "default";
    if ((argc != 2 && argc != 3) || (dataSet != "default" && dataSet != "new")) {
        std::cerr << "usage: make_terrain PATH [default|new]\n";
        return 2;
    }
    try {
        MakeTerrainFile(argv[1], dataSet == "new" ? NewData : DefaultData, kTerrainFileSize, 1);
    } catch (const std::exception& error) {
        std::cerr << "make_terrain: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
