// The rules of Windows paths: "\\" between folders ("/" read as it), and a
// drive's colon ending a name's folder part too.
#include "os.h"

namespace os {

std::string_view PathDelimiters() { return "\\:"; }

char DirectorySeparator() { return '\\'; }

} // namespace os
