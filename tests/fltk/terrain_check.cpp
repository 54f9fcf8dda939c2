// terrain_check FILE REFERENCE default|new: succeeds when FILE is the
// REFERENCE file with the named data set at the table positions and every
// other byte as it was; says how it differs otherwise. For the end-to-end
// test, which drives the real program from a shell.
#include "terrain_maker.h"

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const std::string set = argc == 4 ? argv[3] : "";
    if (set != "default" && set != "new") {
        std::cerr << "usage: terrain_check FILE REFERENCE default|new\n";
        return 2;
    }
    try {
        Bytes expected = ReadFileBytes(argv[2]);
        ApplyTable(expected, set == "new" ? NewData : DefaultData);
        const Bytes actual = ReadFileBytes(argv[1]);
        if (actual.size() != expected.size()) {
            std::cout << "the file is " << actual.size() << " bytes, not " << expected.size()
                      << "\n";
            return 1;
        }
        std::size_t differing = 0;
        std::size_t first = 0;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            if (actual[i] != expected[i] && differing++ == 0) {
                first = i;
            }
        }
        if (differing != 0) {
            std::cout << differing << " bytes differ from the " << set << " data, the first at 0x"
                      << std::hex << first << "\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "terrain_check: " << error.what() << "\n";
        return 2;
    }
    return 0;
}
