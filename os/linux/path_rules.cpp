// The rules of Linux paths: "/" between folders.
#include "os.h"

namespace os {

std::string_view PathDelimiters() { return "/"; }

char DirectorySeparator() { return '/'; }

} // namespace os
