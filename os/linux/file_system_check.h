// Whether the file system of an open file is one where the kernel's write
// lease (file_lease.h) sees every local process that holds the file: the
// check an update makes before it takes the lease, or writes at all.
//
// The lease counts the opens and maps of the one inode it is taken on. That
// is every holder on a file system that keeps its files itself, and not on
// one that stacks on other files or that other machines share:
// - overlayfs: a process that maps a file through the overlay and closes its
//   descriptor holds the file below, which the overlay's inode does not
//   count, and an update would write under that live map;
// - FUSE backed by a folder (bindfs, sshfs and the like): a process that
//   opens or maps the backing file is not seen through the FUSE inode;
// - network file systems (NFS, SMB/CIFS, 9p, Ceph, virtiofs): the holders on
//   other machines are seen by no local lease.
// So the check is an allow-list, and a file system it does not know, such as
// one newer than the program, is refused: the local kernel file systems
// ext2/3/4, XFS, Btrfs, F2FS, vfat, exFAT, ntfs3, tmpfs and ZFS, and the FUSE
// file systems served from a block device (fuseblk, as ntfs-3g mounts a
// Windows partition), whose one backing device no other process reaches as
// files. The kernel's statfs names the first by their magic number; FUSE
// gives one number to all its kinds, so for FUSE the type is read from the
// descriptor's own mount (its mnt_id in /proc/self/fdinfo, its line in
// /proc/self/mountinfo): "fuseblk", or "fuseblk.NAME" with a subtype, as
// against "fuse" and "fuse.NAME". What cannot be read is refused.
#pragma once

#include <sys/vfs.h>

namespace os {

// True when descriptor's file, of which system is the statfs, is on a file
// system of the allow-list above; false on any other, and when that cannot
// be told.
bool LeaseSeesEveryHolder(int descriptor, const struct statfs& system);

} // namespace os
