// Finding the file that a name below a folder leads to, without opening it:
// the descriptor that comes back only names the file (O_PATH). Nothing can be
// read or written through it, and what stands at the name cannot tell it was
// found: a FIFO's waiting writer is not let through, a device is not opened,
// an overlay's lower file is not copied up.
//
// Run as root, the name is resolved within the folder only: no link leads out
// of it, so that an administrator's click never reaches a file that a user
// who may write the folder aimed it at. The kernel keeps to the folder itself
// (openat2 with RESOLVE_BENEATH and RESOLVE_NO_MAGICLINKS); where it has no
// openat2 (before Linux 5.6), each component is opened in turn with
// O_NOFOLLOW, so that no link is followed at all. Run as any other user, links
// are followed: the user reaches only what the user may write anyway.
#pragma once

#include "descriptor.h"

#include <string>

namespace os {

// An O_PATH descriptor of what name leads to below folder (a folder ending
// in '/', or empty for the working directory); empty when there is none, or
// when it lies outside the folder and this program runs as root.
Descriptor LookUp(const std::string& folder, const std::string& name);

} // namespace os
