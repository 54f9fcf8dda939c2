// The Windows program's start: nothing before the dialog. The command line
// is not read.
#include "system_start.h"

std::optional<int> SystemStart(int /*argc*/, char* /*argv*/[]) { return std::nullopt; }
