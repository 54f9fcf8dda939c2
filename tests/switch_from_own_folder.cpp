// Installs the new data in the terrain file below its own folder, as a click
// would, and prints the path it took, what came of it, and the status line
// the dialog would show after it, for tests that start it where it cannot
// learn its own folder.
#include "target_file.h"
#include "target_status.h"

#include <iostream>

int main() {
    const TargetLocation location = ResolveTargetPath();
    const WriteResult result = WriteTable(location, NewData);
    std::cout << location.TargetPath << '\n'
              << static_cast<int>(result) << '\n'
              << ProbeInstalled(location) << '\n'
              << StatusOf(LookAtTarget(location)).Caption << '\n';
    return 0;
}
