// make_terrain PATH [default|new]: writes a generated terrain file holding the
// default data, or the new data, for a demo installation or a test. Files made
// alike differ at the table positions alone. --help prints the usage; any
// other argument that starts with "-" is refused, and no file is written.
#include "terrain_maker.h"

#include <exception>
#include <iostream>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "usage: make_terrain PATH [default|new]\n"
    "Writes a generated terrain file at PATH holding the default data (the default)\n"
    "or the new data, replacing any file there.\n";

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << kUsage;
        return std::cout.flush() ? 0 : 1;
    }
    const std::string_view dataSet = argc == 3 ? argv[2] : "default";
    if ((argc != 2 && argc != 3) || std::string_view(argv[1]).starts_with('-') ||
        (dataSet != "default" && dataSet != "new")) {
        std::cerr << kUsage;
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
