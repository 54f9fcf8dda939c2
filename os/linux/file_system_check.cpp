#include "file_system_check.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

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

// The value of the line "key:\t..." of the descriptor's fdinfo; empty when
// there is none.
std::string FdinfoValue(int descriptor, const std::string& key) {
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(descriptor));
    for (std::string line; std::getline(info, line);) {
        if (line.starts_with(key + ":")) {
            std::istringstream value(line.substr(key.size() + 1));
            std::string word;
            value >> word;
            return word;
        }
    }
    return {};
}

// The file system type of the mount whose ID is mountId, from this process's
// mountinfo: the field after the separator "-". Empty when not found.
std::string MountType(const std::string& mountId) {
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id;
        fields >> id;
        if (id != mountId) {
            continue;
        }
        for (std::string field; fields >> field;) {
            if (field == "-") {
                std::string type;
                fields >> type;
                return type;
            }
        }
        return {};
    }
    return {};
}

bool BlockBackedFuse(int descriptor) {
    const std::string mountId = FdinfoValue(descriptor, "mnt_id");
    if (mountId.empty()) {
        return false;
    }
    const std::string type = MountType(mountId);
    return type == "fuseblk" || type.starts_with("fuseblk.");
}

} // namespace

bool LeaseSeesEveryHolder(int descriptor) {
    struct statfs system {};
    if (fstatfs(descriptor, &system) != 0) {
        return false;
    }
    // Magic numbers are 32 bits wide, whatever the width of f_type.
    const auto magic = static_cast<std::uint32_t>(system.f_type);
    if (magic == FUSE_SUPER_MAGIC) {
        return BlockBackedFuse(descriptor);
    }
    return std::ranges::find(kAllowedMagic, magic) != kAllowedMagic.end();
}

} // namespace os
