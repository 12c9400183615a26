/*
 * Starts the voting application on data directories that claim to lie on different file systems
 * and checks what stands on the screen before the log-in. mountedAs() writes a mount table and
 * returns settings that point to it; startWith() builds the application from them, and the checks
 * run inside that constructor, ahead of the log-in. A warning lets the log-in follow once it is
 * answered, while an error ends the program with code 1. Keys have to be queued before the start
 * that is to read them.
 */
#include "shell/sharing_warning.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/shell/shell_fixture.h"
#include "tests/support/screen_assert.h"

namespace {

using shell_test::ShellFixture;

// The data directory is the mount point of a file system of the given type
// in a mount table of the test's own.
class SharingWarningTest : public ShellFixture {
  protected:
    // The entry carries the major and minor numbers that stat() reports for the real directory, so
    // the table agrees with the disk in device as well as in path; type and options alone are
    // invented.
    VoteAppSettings mountedAs(const std::string& type, const std::string& options) {
        struct stat info {};
        EXPECT_EQ(::stat(dataDir.c_str(), &info), 0);
        const std::string table = dir.path() + "/mountinfo";
        // The stream is a temporary, closed at the end of this statement, so the table is complete
        // on disk before an application reads it.
        std::ofstream(table) << "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                             << "50 22 " << major(info.st_dev) << ":" << minor(info.st_dev) << " / "
                             << dataDir << " rw,relatime - " << type << " vm:ballorum " << options
                             << "\n";
        VoteAppSettings s = settings();
        s.mountTable = table;
        return s;
    }
    // If the constructor throws because the keys run out, the assignment does not happen and app
    // keeps its former value.
    void startWith(const VoteAppSettings& s) {
        app = std::make_unique<TVoteApp>(screen, paths(), env, clock, s);
    }
    // The data directory outlives a restart within one test, so the first start opens the account
    // and later ones log in to it.
    void typeLogInOfAnn() {
        if (std::filesystem::exists(paths().namesPath))
            typeLogIn("Ann Able");
        else
            typeNewAccount("Ann Able");
    }
};

TEST_F(SharingWarningTest, AGlusterMountWithoutDirectIoIsWarnedOfBeforeTheLogIn) {
    const VoteAppSettings s = mountedAs("fuse.glusterfs", "rw,allow_other");
    // With no key queued, the constructor stops at the box and leaves it on the screen for the
    // comparison.
    runUntilInputEnds([&] { startWith(s); });
    EXPECT_SCREEN_AT(screen, TRect(20, 7, 60, 17), R"(
╔═[■]══════════ Warning ═══════════════╗
║                                      ║
║      The data directory is on a      ║
║   GlusterFS mount whose caches can   ║
║   hide other workstations' changes,  ║
║    and votes can be lost: mount it   ║
║      with direct-io-mode=enable.     ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝)");

    screen.key(kbEnter); // OK, then the log-in as ever
    typeNewAccount("Ann Able");
    startWith(s);
    runUntilInputEnds();
    EXPECT_TRUE(shows("Ann Able"));
    EXPECT_FALSE(shows("GlusterFS"));
}

TEST_F(SharingWarningTest, SafeOrLocalMountsStartWithTheLogIn) {
    // The cifs round finds no names file and opens the account; the nfs4 and ext4 rounds log in to
    // it.
    for (const auto& [type, options] :
         {std::pair{"cifs", "rw,cache=strict"}, std::pair{"nfs4", "rw,vers=4.2,local_lock=none"},
          std::pair{"ext4", "rw"}}) {
        app.reset();
        typeLogInOfAnn();
        startWith(mountedAs(type, options));
        runUntilInputEnds();
        EXPECT_FALSE(shows("Warning")) << type;
        EXPECT_TRUE(shows("Ann Able")) << type;
    }
}

// Mounts whose locks stay on this machine, and a file system that grants
// locks without keeping them: an error box before the log-in, then the end,
// with no account and no names file written.
class LocksDoNothing : public platform::SysCalls {
  public:
    // Reports success without asking the kernel, and leaves the struct as it was passed.
    int fcntlLock(int, int, struct flock*) override { return 0; }
};

TEST_F(SharingWarningTest, WithoutWorkingLocksTheProgramEndsBeforeTheLogIn) {
    LocksDoNothing ignoring;
    const struct {
        const char* what;
        std::string type, options;
        platform::SysCalls* sys;
        const char* box;
    } cases[] = {
        {"NFS without its lock manager", "nfs", "rw,vers=3,nolock", &platform::SysCalls::real(),
         R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║    The data directory is on an NFS   ║
║   mount whose locks are not shared   ║
║  with other machines, and votes can  ║
║   be lost: mount it with lock (not   ║
║               nolock).               ║
║                                      ║
║   Ballorum writes nothing there and  ║
║               ends now.              ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝)"},
        {"locks granted and not kept", "ext4", "rw", &ignoring, R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║   The data directory's file system   ║
║   accepts byte-range locks but does  ║
║   not keep them, and votes would be  ║
║   lost: use a file system or mount   ║
║          with working locks.         ║
║                                      ║
║   Ballorum writes nothing there and  ║
║               ends now.              ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝)"},
    };
    // Each case starts twice: without keys, to compare the box, then with Enter queued, to get the
    // exit code. The second start shows that nothing but the box wants a key, as none is left over
    // and none is missing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VoteAppSettings s = mountedAs(c.type, c.options);
        s.fileOptions.sys = c.sys;
        runUntilInputEnds([&] { startWith(s); });
        EXPECT_SCREEN_AT(screen, TRect(20, 6, 60, 19), c.box);
        screen.key(kbEnter);
        EXPECT_EQ(exitCodeOf([&] { startWith(s); }), 1);
        EXPECT_FALSE(std::filesystem::exists(paths().namesPath));
        EXPECT_EQ(screen.pending(), 0U);
    }
}

} // namespace
