/*
 * Checks how a mount table is parsed, how its entries are remembered per device, and how a mount's
 * type and options become a warning about lost changes. The parsing tests work on a fixed text,
 * and the caching tests count opens through a replaced system-call table. The risk tests build
 * mount descriptions by hand; for GlusterFS they also lay out the files that the client would show
 * below its mount point.
 */
#include "platform/mount_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/shared_file.h"
#include "tests/support/scratch_dir.h"

namespace {

using platform::MountInfo;
using platform::MountKind;
using test_support::ScratchDir;

// Three mounts of the mountinfo format; device 0:52 is mounted twice, the
// glusterfs client on top of an earlier one.
constexpr const char* table =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "40 22 0:52 / /srv/old rw - tmpfs tmpfs rw\n"
    "41 22 0:52 / /mnt/vote\\040room rw,relatime shared:7 master:2 - fuse.glusterfs "
    "vm:ballorum rw,user_id=0,group_id=0,default_permissions,allow_other,max_read=131072\n"
    "43 22 0:60 / /net/votes rw,relatime - nfs4 server:/votes "
    "rw,vers=4.2,hard,proto=tcp,local_lock=none\n"
    "garbage line\n";

TEST(MountTable, FindsTheTopmostMountOfADeviceWithBothOptionLists) {
    const auto mount = platform::findMount(table, makedev(0, 52));
    ASSERT_TRUE(mount);
    // The table writes the space as the octal escape \040, and the mount point comes back decoded.
    EXPECT_EQ(mount->mountPoint, "/mnt/vote room");
    EXPECT_EQ(mount->type, "fuse.glusterfs");
    EXPECT_TRUE(mount->hasOption("relatime"));
    EXPECT_TRUE(mount->hasOption("allow_other"));
    EXPECT_EQ(mount->optionValue("max_read"), "131072");
    // Names are compared whole: "max" is only the beginning of max_read and must not match it.
    EXPECT_FALSE(mount->hasOption("max"));
    // An option without "=" is present but has no value, which is told apart from an empty value.
    EXPECT_EQ(mount->optionValue("allow_other"), std::nullopt);

    EXPECT_EQ(platform::findMount(table, makedev(0, 60))->optionValue("local_lock"), "none");
    EXPECT_FALSE(platform::findMount(table, makedev(9, 9)));
    EXPECT_FALSE(platform::findMount("", makedev(8, 1)));
}

TEST(MountTable, TheMountOfALocalPathIsFoundInTheRealTable) {
    ScratchDir dir;
    const auto mount = platform::mountOf(dir.path());
    ASSERT_TRUE(mount);
    EXPECT_FALSE(mount->type.empty());
    EXPECT_FALSE(platform::mountOf(dir.path() + "/missing"));
    // A table that cannot be opened gives no mount, the same answer as a missing path, and no
    // exception.
    EXPECT_FALSE(platform::mountOf(dir.path(), dir.path() + "/no-table"));
}

// Counts the opens of one file, which it can make fail.
struct CountedOpens : platform::SysCalls {
    std::string path;
    int opens = 0;
    bool failing = false;
    int open(const char* p, int flags, mode_t mode) override {
        // Other files go straight to the real call, uncounted and never failed.
        if (path != p) return SysCalls::open(p, flags, mode);
        ++opens;
        if (failing) return errno = EIO, -1;
        return SysCalls::open(p, flags, mode);
    }
};

// However many files of a device are opened, its mount table is read once,
// through the system-call table; a table that could not be read is read
// again at the next question.
TEST(KnownMounts, EachDevicesEntryIsReadOnceThroughTheTable) {
    ScratchDir dir;
    const std::string path = dir.file("mountinfo");
    std::ofstream(path) << table;
    CountedOpens sys;
    sys.path = path;
    platform::KnownMounts mounts(path);
    // The first question meets an unreadable table. Its empty answer must not be remembered, or
    // the loop below would never find the mount.
    sys.failing = true;
    EXPECT_FALSE(mounts.mountOf(makedev(0, 52), sys));
    sys.failing = false;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mounts.mountOf(makedev(0, 52), sys)->type, "fuse.glusterfs");
    // That a device is not in the table is remembered as well, so the second question opens
    // nothing.
    EXPECT_FALSE(mounts.mountOf(makedev(9, 9), sys));
    EXPECT_FALSE(mounts.mountOf(makedev(9, 9), sys));
    EXPECT_EQ(sys.opens, 3); // the failed one, then once for each device

    // The process's own: the data directory's mount is read at most once.
    CountedOpens system;
    // This part counts opens of the system's own table, used both by the direct question and by
    // the file opens in the loop.
    system.path = platform::mountTablePath;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(platform::mountOf(dir.path(), platform::mountTablePath, system));
        platform::SharedFile::open(path, platform::OpenMode::readOnly, system);
    }
    // The count may be zero as well, since the process may know the entry already from an earlier
    // test.
    EXPECT_LE(system.opens, 1);
}

TEST(MountKinds, NetworkFileSystemsAreToldFromLocalOnes) {
    const struct {
        const char* type;
        MountKind kind;
    } cases[] = {
        {"ext4", MountKind::local},
        {"tmpfs", MountKind::local},
        {"overlay", MountKind::local},
        {"fuse.glusterfs", MountKind::glusterfs},
        {"nfs", MountKind::nfs},
        {"nfs4", MountKind::nfs},
        {"cifs", MountKind::smb},
        {"smb3", MountKind::smb},
        {"fuse.sshfs", MountKind::otherNetwork},
        {"ceph", MountKind::otherNetwork},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::kindOf(MountInfo{"/m", c.type, {}}), c.kind) << c.type;
        EXPECT_EQ(platform::isNetwork(MountInfo{"/m", c.type, {}}), c.kind != MountKind::local);
    }
}

TEST(SharingRisk, NfsAndSmbSettingsThatLoseChangesAreNamed) {
    const struct {
        const char* type;
        // The failure messages below print options[1], so a row needs at least two options.
        std::vector<std::string> options;
        const char* named; // in the warning, or "" for none
        bool localLocks;   // locks that never reach another machine
    } cases[] = {
        {"nfs4", {"rw", "vers=4.2", "local_lock=none"}, "", false},
        {"nfs", {"rw", "nolock", "local_lock=all"}, "mount it with lock (not nolock)", true},
        {"nfs", {"rw", "local_lock=posix"}, "mount it with lock (not nolock)", true},
        {"nfs", {"rw", "nocto"}, "mount it without nocto", false},
        {"cifs", {"rw", "cache=strict"}, "", false},
        {"cifs", {"rw", "cache=none"}, "", false},
        {"cifs", {"rw", "cache=loose"}, "cache=loose, which can hide", false},
        {"cifs", {"rw", "nobrl", "cache=strict"}, "mount it without nobrl", true},
        {"ext4", {"rw", "nolock"}, "", false},
    };
    for (const auto& c : cases) {
        // Locks that stay local are checked apart from the warning: nocto and cache=loose are
        // warned of although their locks do reach the server.
        EXPECT_EQ(platform::locksStayLocal(MountInfo{"/m", c.type, c.options}), c.localLocks)
            << c.type << " " << c.options[1];
        const std::string risk = platform::sharingRisk(MountInfo{"/m", c.type, c.options});
        // Searching for an empty string succeeds in any text, so rows without a warning need the
        // exact comparison.
        if (*c.named == '\0')
            EXPECT_EQ(risk, "") << c.type << " " << c.options[1];
        else
            EXPECT_NE(risk.find(c.named), std::string::npos) << risk;
    }
}

// A GlusterFS client describes itself below its mount point (.meta); the
// scratch directory stands in for one.
class GlusterRisk : public ::testing::Test {
  protected:
    ScratchDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // declaration.
    MountInfo mount{dir.path(), "fuse.glusterfs", {"rw"}};

    // Lays out what a client with these mount options and loaded translators would show: one
    // directory for each translator, and a command line holding the options.
    void client(const std::string& options, std::initializer_list<const char*> graph) {
        // Made even for an empty graph, because the stream below creates the cmdline file but not
        // the directory it lies in.
        std::filesystem::create_directories(dir.path() + "/.meta/graphs/active");
        for (const char* translator : graph)
            std::filesystem::create_directories(dir.path() + "/.meta/graphs/active/" + translator);
        std::ofstream(dir.path() + "/.meta/cmdline")
            << "{ \n  \"Cmdlinestr\": \"glusterfs --volfile-server=vm --volfile-id=ballorum "
            << options << " " << dir.path() << "\"\n}";
    }
};

TEST_F(GlusterRisk, DirectIoAndTheVolumesCachesOffSayNothing) {
    client("--direct-io-mode=enable --attribute-timeout=0", {"ballorum-client-0", "ballorum-dht"});
    EXPECT_EQ(platform::sharingRisk(mount), "");
}

TEST_F(GlusterRisk, TheDefaultMountAndVolumeNameEverySettingToChange) {
    // The two caches are seen as translators in the graph but named in the warning by their volume
    // options: md-cache is the one that performance.stat-prefetch switches.
    client("", {"ballorum-quick-read", "ballorum-md-cache"});
    EXPECT_EQ(platform::sharingRisk(mount),
              "The data directory is on a GlusterFS mount whose caches can hide other "
              "workstations' changes, and votes can be lost: mount it with "
              "direct-io-mode=enable, and set the volume's performance.quick-read and "
              "performance.stat-prefetch off.");
}

TEST_F(GlusterRisk, DirectIoDisabledOrAClientThatCannotBeSeenIsWarnedOf) {
    client("--direct-io-mode=disable", {});
    EXPECT_NE(platform::sharingRisk(mount).find("direct-io-mode=enable"), std::string::npos);
    // With .meta gone nothing can be learned about the client, and the answer must be the warning
    // rather than silence.
    std::filesystem::remove_all(dir.path() + "/.meta");
    EXPECT_NE(platform::sharingRisk(mount).find("direct-io-mode=enable"), std::string::npos);
}

} // namespace
