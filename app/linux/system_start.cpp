// The Linux program's start: --version and --help answered on standard
// output; any other argument is ignored, as the dialog takes none.
#include "system_start.h"

#include "target_file.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

void PrintHelp() {
    std::printf("Usage: vantrel [--help | --version]\n"
                "Switches the Orlestan terrain data in a host application's terrain file\n"
                "between the host's default data and a new data set, in a small dialog.\n"
                "It works on %s in the folder that holds the program",
                TargetRelativePath().c_str());
    const std::string path = ResolveTargetPath().TargetPath;
    if (path.empty()) {
        std::printf(".\n");
    } else {
        std::printf(":\n  %s\n", path.c_str());
    }
    std::printf("The user guide, USER-GUIDE.txt, comes with the program in its release archive.\n");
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
