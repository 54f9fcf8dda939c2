// Prints where the program would look for the terrain file, for tests that
// start it from elsewhere.
#include "target_file.h"

#include <iostream>

int main() {
    const TargetLocation location = ResolveTargetPath();
    std::cout << location.ProgramDir << '\n' << location.TargetPath << '\n';
    return 0;
}
