// The kernel's write lease on an open file: the one way Linux has to know,
// and to keep, that no other process has the file. The kernel grants it only
// while no other open file of the inode exists, counting descriptors and
// memory maps of every process, of any user and in any namespace; it costs
// the same at any load. It counts only what reaches that inode, so it is
// asked for only on a file system where every local holder does
// (file_system_check.h).
//
// While it is held, another process's open or truncate of the file waits
// until it is let go, so a host started meanwhile sees one data set, with two
// exceptions the kernel makes. The wait lasts at most its lease-break time
// (/proc/sys/fs/lease-break-time, 45 s by default): then it takes the lease
// back and lets the opener in, so a switch stalled that long, as by a dying
// disk's sync, may be read half done. And an open with O_NONBLOCK does not
// wait at all: it fails at once with EWOULDBLOCK, as Wine's server's open of
// a Windows host's file does during a switch.
//
// The kernel tells the holder that someone waits with a signal, SIGIO unless
// the descriptor names another, and SIGIO's default action ends the process.
// So a lease's descriptor names SIGURG, whose default is to be ignored: a
// break ends nothing, and no signal's disposition is changed, which would be
// the whole process's, under every thread. The program handles SIGURG
// nowhere, as it has no socket with out-of-band data.
#pragma once

namespace os {

class WriteLease {
public:
    WriteLease() = default;
    WriteLease(const WriteLease&) = delete;
    WriteLease& operator=(const WriteLease&) = delete;
    // Lets a lease still held go, quietly: before its descriptor is closed.
    ~WriteLease();

    // Asks for the lease on a descriptor; true when granted, with errno
    // telling why when not. On a descriptor open for writing it keeps the
    // file; on one open for reading only, it shows that nobody else has it.
    // Refused while another process has the file open, mapped or leased
    // (EAGAIN), and wherever the kernel offers this program no lease: to a
    // user who is not the file's owner and lacks CAP_LEASE (EACCES), on a
    // file system without leases or with leases switched off (EINVAL).
    bool Take(int descriptor);

    // Lets the lease go, if held; false when the kernel refused.
    bool Release();

private:
    int descriptor_ = -1; // while held
};

} // namespace os
