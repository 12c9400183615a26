#pragma once
// The file systems that only this machine mounts, told by their statfs type.

namespace platform {

// True when type, a statfs f_type, is a file system on a local disk or in
// memory: its files are this machine's alone and their locks the kernel's
// own. A type not named here (a network, cluster or FUSE file system, or one
// not known) is never taken as local.
constexpr bool isLocalFileSystemType(unsigned long type) noexcept {
#if defined(__linux__)
    switch (type) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x58465342UL: // xfs
    case 0x9123683EUL: // btrfs
    case 0x01021994UL: // tmpfs
    case 0x794C7630UL: // overlayfs
    case 0xF2F52010UL: // f2fs
    case 0x2FC12FC1UL: // zfs
        return true;
    default:
        return false;
    }
#else
    (void)type;
    return false;
#endif
}

} // namespace platform
