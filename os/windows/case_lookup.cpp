// Finding the terrain file whatever the case of its names: Windows' file
// systems ignore case themselves, so the name is taken as it is.
#include "os.h"

namespace os {

std::string ExistingCaseOf(const std::string& /*folder*/, const std::string& name) { return name; }

} // namespace os
