// Whether a file is open or mapped in another process, told from /proc: the
// look for where the kernel grants no write lease (file_lease.h). Every
// thread's descriptor table and memory map is read (a thread may have a table
// of its own, and outlive its process's first thread), and each descriptor
// and map is compared by the mount's device and the inode number that /proc
// itself shows (fdinfo, mountinfo, maps), never by a stat through the
// descriptor's link: that would ask the file system the descriptor is on, and
// one stalled network or FUSE mount anywhere would hold the look up.
//
// A look is only as good as what it may see. It tells nothing when the
// program is in a PID namespace of its own (a sandbox), where the processes
// outside are not listed, nor when the first process cannot be looked at, as
// for any user but root, whose look other users' processes are closed to (or
// hidden from, with /proc mounted hidepid=2). Any error but that of a process
// or descriptor that has gone meanwhile tells nothing either (a thread that
// has ended, its process not yet reaped, holds nothing), and then the file
// counts as open elsewhere.
#pragma once

#include <sys/types.h>

#include <optional>

namespace os {

// True when the file that descriptor has open is open or mapped anywhere
// else (in any process, this one included), or when that cannot be told:
// looks among the descriptors and maps of every process, passing over only
// that descriptor itself.
bool OpenElsewhere(int descriptor);

// Whether one process, in any of its threads, has that file open or mapped
// (the descriptor itself passed over); nothing when it cannot be told.
std::optional<bool> HeldBy(int descriptor, pid_t process);

} // namespace os
