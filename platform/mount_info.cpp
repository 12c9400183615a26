/*
 * Finds a device's line in the mount table, parses it into a type and options, and judges from
 * those whether locks and fresh data reach other machines. A path becomes a device number through
 * stat; KnownMounts then searches the table on the first query and answers later ones from its
 * list. kindOf sorts the type into a family, and both sharingRisk and locksStayLocal branch on
 * that family. NFS and SMB are judged by their mount options, GlusterFS by what its client shows
 * under .meta. A table that cannot be read yields nothing, so callers must treat an empty answer
 * as unknown.
 */
#include "platform/mount_info.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <utility>

namespace platform {

namespace {

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Clamping matters at the last piece: find gives npos there, and npos + 1 would wrap to 0
        // and start the loop again.
        const std::size_t end = std::min(text.find(separator, start), text.size());
        // Empty pieces are dropped, so "rw,,sync" gives two parts and an empty text gives none.
        if (end > start) parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The table writes a blank, tab, newline or backslash in a path as \ooo.
std::string unescape(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The length test ensures three characters after the backslash. A backslash without three
        // octal digits behind it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        field.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a blank.
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// One mountinfo line: id, parent, major:minor, root, mount point, mount
// options, optional fields, "-", type, source, file-system options.
std::optional<MountInfo> parseLine(std::string_view line, dev_t device) {
    const std::vector<std::string> fields = split(line, ' ');
    // Seven fields make the fixed indexes up to 5 valid and let the search below start at index 6.
    if (fields.size() < 7) return std::nullopt;
    // The table names a device in decimal as major:minor, so the number is compared as text, for
    // instance "8:1".
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    if (fields[2] != wanted) return std::nullopt;
    // The number of optional fields varies, so what follows them can only be found by counting
    // from the dash. The search starts behind the mount options, past the fields with fixed
    // places.
    const auto dash = std::find(fields.begin() + 6, fields.end(), "-");
    if (dash == fields.end() || fields.end() - dash < 2) return std::nullopt;
    MountInfo mount;
    mount.mountPoint = unescape(fields[4]);
    mount.type = *(dash + 1);
    mount.options = split(fields[5], ',');
    // Counted from the dash, the type is at 1, the source at 2 and the file-system options at 3.
    // They are appended after the mount's own options, so for a name given in both, optionValue
    // answers with the file system's.
    if (fields.end() - dash >= 4) {
        for (std::string& option : split(*(dash + 3), ','))
            mount.options.push_back(std::move(option));
    }
    return mount;
}

// More than any mount table or client description holds: a file that goes
// on for ever (a device planted under the name) is cut off here.
constexpr std::size_t maxTextBytes = std::size_t{16} << 20;

// The text of a small system file, or nothing when it cannot be opened or
// read.
std::optional<std::string> readWhole(const std::string& path, SysCalls& sys) {
    int fd;
    do {
        // O_NONBLOCK keeps the open from hanging if the name turns out to be a FIFO with no
        // writer.
        fd = sys.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    std::string text;
    std::array<char, 16384> block{};
    bool ok = true;
    // Reaching the limit is no error: the text read so far is returned, cut off.
    while (text.size() < maxTextBytes) {
        // The offset is the length gathered so far, so a short read or an EINTR simply goes on
        // from the right place.
        const ssize_t got =
            sys.pread(fd, block.data(), block.size(), static_cast<off_t>(text.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // A read error throws away the partial text, while the end of the file keeps it, even
            // when it is empty.
            ok = got == 0;
            break;
        }
        text.append(block.data(), static_cast<std::size_t>(got));
    }
    sys.close(fd);
    if (!ok) return std::nullopt;
    return text;
}

bool isOneOf(std::string_view value, std::initializer_list<std::string_view> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The GlusterFS client's own command line, which .meta/cmdline gives as
// { "Cmdlinestr": "glusterfs --volfile-server=... /mount/point" }.
bool directIoEnabled(const std::string& commandLine) {
    constexpr std::string_view option = "--direct-io-mode=";
    const std::size_t at = commandLine.find(option);
    // Without the option the answer is no, and so it is for the empty text that stands in for an
    // unreadable command line.
    if (at == std::string::npos) return false;
    const std::size_t start = at + option.size();
    const std::size_t end = commandLine.find_first_of(" \"", start);
    // If no blank or quote follows, end is npos and substr stops at the end of the text. From
    // "--direct-io-mode=on /data" the value is "on".
    return isOneOf(std::string_view(commandLine).substr(start, end - start),
                   {"enable", "on", "yes", "true", "1"});
}

// The translators of the client's active graph whose names end in suffix.
bool graphHas(const std::string& mountPoint, std::string_view suffix, SysCalls& sys) {
    DIR* graph = sys.opendir((mountPoint + "/.meta/graphs/active").c_str());
    // A graph that cannot be listed counts as not having the translator, so glusterRisk then gives
    // no advice about it.
    if (graph == nullptr) return false;
    bool found = false;
    while (const dirent* entry = sys.readdir(graph)) {
        const std::string_view name = entry->d_name;
        // The name must be longer than the suffix, so something has to stand before it:
        // "vol-quick-read" matches, "-quick-read" alone does not.
        if (name.size() > suffix.size() && name.ends_with(suffix)) found = true;
    }
    sys.closedir(graph);
    return found;
}

std::string glusterRisk(const MountInfo& mount, SysCalls& sys) {
    std::vector<std::string> changes;
    // A client whose command line cannot be read was most likely mounted
    // the default way, which caches.
    if (!directIoEnabled(readWhole(mount.mountPoint + "/.meta/cmdline", sys).value_or("")))
        changes.emplace_back("mount it with direct-io-mode=enable");
    const bool quickRead = graphHas(mount.mountPoint, "-quick-read", sys);
    const bool statPrefetch = graphHas(mount.mountPoint, "-md-cache", sys);
    if (quickRead || statPrefetch) {
        // Only the translators that were found are named, so the advice never asks to turn off one
        // that the graph did not show.
        std::string options = quickRead && statPrefetch ? "performance.quick-read and "
                                                          "performance.stat-prefetch"
                              : quickRead               ? "performance.quick-read"
                                                        : "performance.stat-prefetch";
        changes.push_back("set the volume's " + options + " off");
    }
    if (changes.empty()) return {};
    std::string text = "The data directory is on a GlusterFS mount whose caches can hide other "
                       "workstations' changes, and votes can be lost: ";
    for (std::size_t i = 0; i < changes.size(); ++i)
        text += (i == 0 ? "" : ", and ") + changes[i];
    return text + ".";
}

bool nfsLocksStayLocal(const MountInfo& mount) {
    const std::optional<std::string> localLock = mount.optionValue("local_lock");
    // A missing local_lock counts as shared locks; any value other than none counts as local ones.
    return mount.hasOption("nolock") || (localLock && *localLock != "none");
}

std::string nfsRisk(const MountInfo& mount) {
    // Only one fault is reported at a time, and locks come first: a mount with both nolock and
    // nocto gets the lock message.
    if (nfsLocksStayLocal(mount))
        return "The data directory is on an NFS mount whose locks are not shared with other "
               "machines, and votes can be lost: mount it with lock (not nolock).";
    if (mount.hasOption("nocto"))
        return "The data directory is on an NFS mount without close-to-open checks, and "
               "settings and notices can be lost: mount it without nocto.";
    return {};
}

std::string smbRisk(const MountInfo& mount) {
    if (mount.hasOption("nobrl"))
        return "The data directory is on an SMB mount that does not send byte-range locks to "
               "the server, and votes can be lost: mount it without nobrl.";
    const std::optional<std::string> cache = mount.optionValue("cache");
    // Without a cache option nothing is reported. A value such as loose gets the warning, with the
    // value quoted in it.
    if (cache && !isOneOf(*cache, {"strict", "none"}))
        return "The data directory is on an SMB mount with cache=" + *cache +
               ", which can hide other workstations' changes, and votes can be lost: mount it "
               "with cache=strict.";
    return {};
}

} // namespace

bool MountInfo::hasOption(std::string_view name) const {
    return std::any_of(options.begin(), options.end(), [&](const std::string& option) {
        // The '=' check stops a mere prefix from matching: "cache" finds "cache" and "cache=none"
        // but not "cachesize=1".
        return option == name || (option.size() > name.size() && option.starts_with(name) &&
                                  option[name.size()] == '=');
    });
}

std::optional<std::string> MountInfo::optionValue(std::string_view name) const {
    std::optional<std::string> value;
    for (const std::string& option : options) {
        // A bare "cache" has no value and is skipped, while "cache=" gives an empty one, which is
        // not the same as nothing.
        if (option.size() > name.size() && option.starts_with(name) && option[name.size()] == '=')
            value = option.substr(name.size() + 1); // the last one counts
    }
    return value;
}

bool locksStayLocal(const MountInfo& mount) {
    switch (kindOf(mount)) {
    case MountKind::nfs:
        return nfsLocksStayLocal(mount);
    case MountKind::smb:
        return mount.hasOption("nobrl");
    default:
        // For the other kinds false means only that no setting checked here says otherwise, not
        // that their locks are shared.
        return false;
    }
}

MountKind kindOf(const MountInfo& mount) {
    const std::string& type = mount.type;
    // Must come before the test for "fuse." below, which would take fuse.glusterfs for
    // otherNetwork and skip the GlusterFS checks.
    if (type == "fuse.glusterfs" || type == "glusterfs") return MountKind::glusterfs;
    if (type == "nfs" || type == "nfs4") return MountKind::nfs;
    if (isOneOf(type, {"cifs", "smb3", "smbfs"})) return MountKind::smb;
    // Other file systems that several machines mount at once; any FUSE file
    // system may be one (sshfs, a cloud store, ...).
    if (isOneOf(type, {"9p", "afs", "ceph", "gfs2", "ocfs2", "lustre", "beegfs", "ncpfs", "coda",
                       "fuseblk"}) ||
        type.starts_with("fuse."))
        return MountKind::otherNetwork;
    // An unlisted type counts as local, so a new network file system has to be added above or
    // isNetwork answers false for it.
    return MountKind::local;
}

std::optional<MountInfo> findMount(std::string_view table, dev_t device) {
    std::optional<MountInfo> found;
    for (const std::string& line : split(table, '\n')) {
        // No early exit: each later match replaces the one before, which leaves the topmost mount.
        if (std::optional<MountInfo> mount = parseLine(line, device)) found = std::move(mount);
    }
    return found;
}

std::optional<MountInfo> KnownMounts::mountOf(dev_t device, SysCalls& sys) {
    {
        const std::lock_guard guard(mutex_);
        // An entry may hold nothing, when a readable table did not name the device; that answer is
        // remembered too. The result is a copy, so no reference into devices_ outlives the mutex.
        for (const auto& [known, mount] : devices_)
            if (known == device) return mount;
    }
    // Read without the mutex held: another thread's open waits for no file.
    const std::optional<std::string> table = readWhole(table_, sys);
    if (!table) return std::nullopt; // unreadable now, perhaps not later
    std::optional<MountInfo> mount = findMount(*table, device);
    const std::lock_guard guard(mutex_);
    // Two threads that miss at the same time may both append the device. The duplicate does no
    // harm, because the search above stops at the first match.
    devices_.emplace_back(device, mount);
    return mount;
}

KnownMounts& KnownMounts::system() {
    static KnownMounts mounts;
    return mounts;
}

std::optional<MountInfo> mountOf(const std::string& path, const std::string& table, SysCalls& sys) {
    struct stat info {};
    if (sys.stat(path.c_str(), &info) != 0) return std::nullopt;
    // Compares the text of the path, so only this exact spelling uses the remembered entries.
    if (table == mountTablePath) return KnownMounts::system().mountOf(info.st_dev, sys);
    const std::optional<std::string> text = readWhole(table, sys);
    if (!text) return std::nullopt;
    return findMount(*text, info.st_dev);
}

bool onNetworkFileSystem(dev_t device, SysCalls& sys) {
    const std::optional<MountInfo> mount = KnownMounts::system().mountOf(device, sys);
    return mount && isNetwork(*mount);
}

// otherNetwork gives an empty text like local does, since none of its settings are examined;
// kindOf tells the two apart.
std::string sharingRisk(const MountInfo& mount, SysCalls& sys) {
    switch (kindOf(mount)) {
    case MountKind::glusterfs:
        return glusterRisk(mount, sys);
    case MountKind::nfs:
        return nfsRisk(mount);
    case MountKind::smb:
        return smbRisk(mount);
    case MountKind::local:
    case MountKind::otherNetwork:
        break;
    }
    return {};
}

} // namespace platform
