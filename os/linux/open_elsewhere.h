// Whether a file is open in another process. Linux has no sharing modes: a
// host application that holds its terrain file open cannot stop another
// program from writing it, so the program looks for itself, among the open
// descriptors of every process it may see, before it writes.
#pragma once

#include <sys/types.h>

namespace os {

struct OpenElsewhere {
    bool Found = false;      // another process has the file open, or it cannot be told
    int ProcessesLooked = 0; // processes whose descriptors were read
};

// Looks for the file of device and inode among the open descriptors of the
// processes other than this one. Processes that end meanwhile, or whose
// descriptors this user may not read, are passed over; when no process can
// be listed at all, the file counts as open elsewhere.
OpenElsewhere FindOpenElsewhere(dev_t device, ino_t inode);

} // namespace os
