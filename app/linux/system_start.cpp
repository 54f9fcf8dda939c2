// The Linux program's start: --version and --help answered on standard
// output; any other argument is ignored, as the dialog takes none.
#include "system_start.h"

#include "target_file.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// The terrain file as found, in its case on the disk, or that there is
// none; and the user guide where it was installed beside the program.
void PrintHelp() {
    std::printf("Usage: vantrel [--help | --version]\n"
                "Switches the Orlestan terrain data in a host application's terrain file\n"
                "between the host's default data and a new data set, in a small dialog.\n"
                "It works on %s, in any case, in the folder that holds the program",
                TargetRelativePath().c_str());
    const TargetLocation location = ResolveTargetPath();
    const std::string found = FoundTargetPath(location.TargetPath);
    if (location.ProgramDir.empty()) {
        std::printf(", which it cannot tell: it works on no file.\n");
    } else if (found.empty()) {
        std::printf(",\n  %s, which holds none.\n", location.ProgramDir.c_str());
    } else {
        std::printf(":\n  %s\n", found.c_str());
    }
    const std::string guide = location.ProgramDir + VANTREL_TEXTS_FOLDER "/USER-GUIDE.txt";
    std::error_code unknown;
    if (!location.ProgramDir.empty() && std::filesystem::is_regular_file(guide, unknown)) {
        std::printf("The user guide is %s.\n", guide.c_str());
    } else {
        std::printf(
            "The user guide, USER-GUIDE.txt, comes with the program in its release archive.\n");
    }
}

// 0 once everything printed has reached standard output, 1 when it has not
// (a full disk, a closed pipe).
int Printed() { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1; }

} // namespace

std::optional<int> SystemStart(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version") {
            std::printf("%s\n", VANTREL_NAME_AND_VERSION);
            return Printed();
        }
        if (argument == "--help") {
            PrintHelp();
            return Printed();
        }
    }
    return std::nullopt;
}
