// Whether the program runs under Wine: the Linux program never does.
#include "os.h"

namespace os {

bool RunsUnderWine() { return false; }

} // namespace os
