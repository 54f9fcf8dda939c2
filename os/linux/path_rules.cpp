// The rules of Linux paths: "/" between folders, and an absolute name is one
// that starts at the root.
#include "os.h"

namespace os {

std::string_view PathDelimiters() { return "/"; }

char DirectorySeparator() { return '/'; }

bool IsAbsoluteFileName(std::string_view name) { return name.starts_with('/'); }

} // namespace os
