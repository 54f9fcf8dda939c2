// make_cannot_write list
// make_cannot_write ROW TERRAIN RELEASE
//
// This system's ways of keeping a switch out (cannot_write.h) for the tests
// that work the real program from outside: list prints each way that another
// program can make, its name and its cause in a word ("a_reader in_use");
// ROW stands the terrain file at TERRAIN so, prints "holding" and keeps it
// so until the file RELEASE exists, for a minute at most. Where the way
// cannot be made here, it prints "cannot: " and why, and exits with 77.
#include "cannot_write.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

const char* CauseWord(SwitchBlock block) {
    switch (block) {
    case SwitchBlock::InUse:
        return "in_use";
    case SwitchBlock::ReadOnly:
        return "read_only";
    case SwitchBlock::NeedsAdministrator:
        return "needs_administrator";
    case SwitchBlock::NeedsOwner:
        return "needs_owner";
    case SwitchBlock::UnsupportedDrive:
        return "unsupported_drive";
    case SwitchBlock::None:
        break;
    }
    return "none";
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "list" && argc == 2) {
        for (const CannotWrite& row : CannotWriteCases()) {
            if (!row.ofThisProcess) {
                std::printf("%s %s\n", CannotWriteTestName(row).c_str(), CauseWord(row.block));
            }
        }
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_cannot_write list | ROW TERRAIN RELEASE\n");
        return 2;
    }
    for (const CannotWrite& row : CannotWriteCases()) {
        if (CannotWriteTestName(row) != command || row.ofThisProcess) {
            continue;
        }
        const CannotWriteMade made = row.make(argv[2], DefaultData);
        if (!made.Cannot.empty()) {
            std::printf("cannot: %s\n", made.Cannot.c_str());
            return 77;
        }
        std::printf("holding\n");
        std::fflush(stdout);
        const std::filesystem::path release = argv[3];
        for (int poll = 0; poll < 60 * 20 && !std::filesystem::exists(release); ++poll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }
    std::fprintf(stderr, "make_cannot_write: no way %s\n", command.c_str());
    return 2;
}
