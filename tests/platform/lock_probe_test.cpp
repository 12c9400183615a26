#include "platform/lock_probe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <string>

#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "tests/support/scratch_dir.h"

namespace {

using platform::LockSupport;

// A file system that grants every lock and keeps none.
class LocksDoNothing : public platform::SysCalls {
  public:
    int fcntlLock(int, int, struct flock*) override { return 0; }
};

class LockProbe : public ::testing::Test {
  protected:
    test_support::ScratchDir dir;
    std::string path = dir.file("bl_setup.dat");
    void SetUp() override { std::ofstream(path) << std::string(28, '\0'); }
};

TEST_F(LockProbe, WorkingLocksRefuseTheSecondHandle) {
    EXPECT_EQ(platform::probeLocks(path), LockSupport::works);
    // The probe holds nothing afterwards and leaves the file as it was.
    const auto other = platform::SharedFile::open(path, platform::OpenMode::existing);
    EXPECT_TRUE(platform::RangeLock::attempt(other, 0x3FFF0000, 1).held());
    EXPECT_EQ(other.size(), 28U);
}

TEST_F(LockProbe, LocksThatAreGrantedButNotKeptAreTold) {
    LocksDoNothing sys;
    EXPECT_EQ(platform::probeLocks(path, sys), LockSupport::ignored);
}

// Another workstation probing at the same moment holds the range: its lock
// was seen, so locks work.
TEST_F(LockProbe, AProbeHeldElsewhereShowsLocksWork) {
    const auto other = platform::SharedFile::open(path, platform::OpenMode::existing);
    const auto held = platform::RangeLock::attempt(other, 0x3FFF0000, 1);
    ASSERT_TRUE(held.held());
    EXPECT_EQ(platform::probeLocks(path), LockSupport::works);
}

TEST_F(LockProbe, AFileThatCannotBeOpenedTellsNothing) {
    EXPECT_EQ(platform::probeLocks(dir.file("missing.dat")), LockSupport::unknown);
}

// What ballorum and blcheck tell: the mount's options first, then the probe.
TEST_F(LockProbe, TheFailureNamesTheMountSettingOrTheIgnoredLocks) {
    struct stat info {};
    ASSERT_EQ(::stat(dir.path().c_str(), &info), 0);
    const std::string table = dir.file("mountinfo");
    const auto mountedAs = [&](const std::string& type, const std::string& options) {
        std::ofstream(table, std::ios::trunc)
            << "50 22 " << major(info.st_dev) << ":" << minor(info.st_dev) << " / " << dir.path()
            << " rw - " << type << " srv:/v " << options << "\n";
    };
    LocksDoNothing ignoring;
    mountedAs("ext4", "rw");
    EXPECT_EQ(platform::lockFailure(dir.path(), path, table), "");
    EXPECT_NE(platform::lockFailure(dir.path(), path, table, ignoring).find("does not keep them"),
              std::string::npos);
    mountedAs("cifs", "rw,nobrl");
    EXPECT_NE(platform::lockFailure(dir.path(), path, table).find("without nobrl"),
              std::string::npos);
}

} // namespace
