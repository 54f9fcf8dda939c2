// The open beneath a folder, for the file object (file.cpp): the terrain
// file's name below its folder, opened the way this program may reach it.
// Run as root, the name is resolved within the folder only: no link leads
// out of it, so that an administrator's click never reaches a file that
// a user who may write the folder aimed it at. The kernel keeps to the folder
// itself (openat2 with RESOLVE_BENEATH and RESOLVE_NO_MAGICLINKS); where it
// has no openat2 (before Linux 5.6), each component is opened in turn with
// O_NOFOLLOW, so that no link is followed at all. Run as any other user,
// links are followed: the user reaches only what the user may write anyway.
//
// A look, with O_PATH, opens nothing: the descriptor only names the file, and
// what stands at the name cannot tell it was found (a FIFO's waiting writer
// is not let through, a device is not opened, an overlay's lower file is not
// copied up).
#pragma once

#include "file_descriptor.h"

#include <string>

namespace os {

class FileBeneath {
public:
    // The name below folder (ending in '/', or empty for the working
    // directory).
    FileBeneath(const std::string& folder, const std::string& name);

    // What the name leads to by now, opened with flags (O_PATH for a look);
    // empty, with errno set, when there is nothing this program may reach.
    [[nodiscard]] Descriptor Open(int flags) const;

    // Whether the name, kept within the folder, is a link that leads out of
    // it: where it leads, with every link followed, lies outside the folder.
    // Only for telling the user why nothing was reached: nothing is opened
    // there but to name it.
    [[nodiscard]] bool LeadsOutOfFolder() const;

private:
    std::string folder_;
    std::string name_;
    bool withinFolder_;
    Descriptor directory_; // the folder's, where the name is kept within it
};

} // namespace os
