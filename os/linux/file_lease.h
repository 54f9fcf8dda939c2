// The kernel's write lease on an open file: the one way Linux has to know,
// and to keep, that no other process has the file. The kernel grants it only
// while no other open file of the inode exists, counting descriptors and
// memory maps of every process, of any user and in any namespace; it costs
// the same at any load. While it is held, another process's open or truncate
// of the file waits until it is let go (for at most the kernel's
// lease-break-time, 45 s by default), so a host started meanwhile sees one
// data set, never a mix.
//
// The kernel tells the holder that someone waits with SIGIO, whose default
// action ends the process. While a lease is held, a SIGIO left at its default
// is ignored, and the default comes back once the lease is let go; a SIGIO
// that a program handles or ignores itself is left as it is. The program
// uses SIGIO for nothing else.
#pragma once

#include <csignal>

namespace os {

enum class LeaseAnswer {
    Held,       // granted: no other process has the file
    InUse,      // another process has the file open or mapped, or leased (EAGAIN)
    NotOffered, // no lease for this program here: not the file's owner and
                // without CAP_LEASE (EACCES), or a file system without leases
                // or leases switched off (EINVAL)
    Failed,     // any other refusal
};

class WriteLease {
public:
    WriteLease() = default;
    WriteLease(const WriteLease&) = delete;
    WriteLease& operator=(const WriteLease&) = delete;
    // Lets a lease still held go, quietly: before its descriptor is closed.
    ~WriteLease();

    // Asks for the lease on a descriptor open for writing.
    LeaseAnswer Take(int descriptor);

    // Lets the lease go, if held; false when the kernel refused.
    bool Release();

private:
    bool IgnoreBreaks();
    void StopIgnoringBreaks();

    int descriptor_ = -1; // while held
    bool ignoring_ = false;
    struct sigaction previous_ {};
};

} // namespace os
