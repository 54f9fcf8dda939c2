#include "file_system_check.h"

#include "file_descriptor.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace os {

namespace {

// Two magic numbers that linux/magic.h does not have: ntfs3's ("ntfs") and
// ZFS's, fixed by their file systems.
constexpr std::uint32_t kNtfs3Magic = 0x7366746e;
constexpr std::uint32_t kZfsMagic = 0x2fc12fc1;

// The kernel file systems that keep their files themselves; EXT4_SUPER_MAGIC
// is also ext2's and ext3's, MSDOS_SUPER_MAGIC vfat's.
constexpr std::array<std::uint32_t, 9> kAllowedMagic{
    EXT4_SUPER_MAGIC,  XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC, F2FS_SUPER_MAGIC, MSDOS_SUPER_MAGIC,
    EXFAT_SUPER_MAGIC, kNtfs3Magic,     TMPFS_MAGIC,       kZfsMagic,
};

// The whole text of a file of /proc; empty when it cannot be read.
std::string ReadProcFile(const std::string& path) {
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string text;
    char chunk[4096];
    for (ssize_t got = 0; file && (got = read(file.Get(), chunk, sizeof chunk)) != 0;) {
        if (got < 0) {
            return {};
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    return text;
}

// The first line of text that starts with `start`, without its line end;
// empty when there is none.
std::string_view LineStartingWith(std::string_view text, std::string_view start) {
    for (std::size_t line = 0; line < text.size();) {
        const std::size_t end = std::min(text.find('\n', line), text.size());
        if (text.substr(line, end - line).starts_with(start)) {
            return text.substr(line, end - line);
        }
        line = end + 1;
    }
    return {};
}

// The word of line that follows `after` (a key, or a separator), up to the
// next blank; empty when after is not in line.
std::string FieldAfter(std::string_view line, std::string_view after) {
    const std::size_t found = line.find(after);
    if (found == std::string_view::npos) {
        return {};
    }
    const std::size_t start = line.find_first_not_of(" \t", found + after.size());
    if (start == std::string_view::npos) {
        return {};
    }
    return std::string(line.substr(start, line.find_first_of(" \t", start) - start));
}

// The ID of the mount the descriptor is on, from its fdinfo's line
// "mnt_id:\tN"; empty when there is none.
std::string MountId(int descriptor) {
    const std::string info = ReadProcFile("/proc/self/fdinfo/" + std::to_string(descriptor));
    return FieldAfter(LineStartingWith(info, "mnt_id:"), "mnt_id:");
}

// The file system type of the mount with that ID, from this process's
// mountinfo: on the line that starts with the ID, the field after the
// separator " - " (a mount point's own blanks are written \040).
std::string MountType(const std::string& mountId) {
    const std::string mounts = ReadProcFile("/proc/self/mountinfo");
    return FieldAfter(LineStartingWith(mounts, mountId + " "), " - ");
}

bool BlockBackedFuse(int descriptor) {
    const std::string mountId = MountId(descriptor);
    if (mountId.empty()) {
        return false;
    }
    const std::string type = MountType(mountId);
    return type == "fuseblk" || type.starts_with("fuseblk.");
}

} // namespace

bool LeaseSeesEveryHolder(int descriptor, const struct statfs& system) {
    // Magic numbers are 32 bits wide, whatever the width of f_type.
    const auto magic = static_cast<std::uint32_t>(system.f_type);
    if (magic == FUSE_SUPER_MAGIC) {
        return BlockBackedFuse(descriptor);
    }
    return std::ranges::find(kAllowedMagic, magic) != kAllowedMagic.end();
}

} // namespace os
