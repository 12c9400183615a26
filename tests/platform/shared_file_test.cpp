/*
 * Checks the file handle that the rest of the platform code reads, writes and locks through:
 * opening, transfers at offsets, flushing, identity, network detection and ownership. The tests
 * run on real files in a scratch directory. Faults and network behaviour come from SysCalls
 * subclasses passed at the open, which answer some calls themselves and forward the others to the
 * real ones. Several tests arm their faults only after the open, so that opening itself is not
 * disturbed. Failures are compared by errno, either left behind by tryOpen or carried in a
 * FileError.
 */
#include "platform/shared_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/faulty_sys_calls.h"
#include "platform/file_error.h"
#include "platform/mount_info.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

using platform::FileError;
using platform::OpenMode;
using platform::SharedFile;
using test_support::ScratchDir;

// Only a view of the text, with no copy. A temporary such as bytes("x") lives until the end of the
// full expression, so the view may be used within that call but not kept.
std::span<const std::byte> bytes(const std::string& text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

std::string readText(const SharedFile& file, std::uint64_t offset, std::size_t length) {
    std::string text(length, '\0');
    auto got = file.readAt(offset, std::as_writable_bytes(std::span(text.data(), text.size())));
    // Cut to what was really read, so a read across the end gives a shorter text and one past the
    // end gives an empty one.
    text.resize(got);
    return text;
}

std::string contentsOf(const std::string& path) {
    return test_support::readText(path);
}

// Replaces whatever the file held, since opening the stream this way truncates it.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Gives 0 when the action throws nothing; exceptions other than FileError pass through and fail
// the test.
int errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const FileError& e) {
        return e.error();
    }
    return 0;
}

// Real calls, with faults a test arms: at most `chunk` bytes per transfer,
// EINTR before the first transfer, and an errno once `failAfter` bytes went.
class FaultySysCalls : public platform::SysCalls {
  public:
    std::size_t chunk = SIZE_MAX;
    int interruptions = 0;
    // Compared before a transfer and not within it: with chunks of 4 and a limit of 8, two
    // transfers succeed and the third fails.
    std::size_t failAfter = SIZE_MAX;
    int failure = 0;
    // Makes pwrite answer 0, that is, neither progress nor an error.
    bool zeroWrites = false;
    // The number of syncs still to fail with syncError; after them the real call is made.
    int syncFailures = 0;
    int syncError = EINTR;
    int calls = 0;

    ssize_t pread(int fd, void* buf, std::size_t count, off_t offset) override {
        // A result of 0 from inject means no fault, and the transfer goes on; otherwise the result
        // is -1 with errno set.
        if (auto fault = inject(count)) return fault;
        return account(SysCalls::pread(fd, buf, std::min(count, chunk), offset));
    }
    ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
        if (auto fault = inject(count)) return fault;
        if (zeroWrites) return 0;
        return account(SysCalls::pwrite(fd, buf, std::min(count, chunk), offset));
    }
    ssize_t write(int fd, const void* buf, std::size_t count) override {
        if (auto fault = inject(count)) return fault;
        return account(SysCalls::write(fd, buf, std::min(count, chunk)));
    }
    int fdatasync(int fd) override {
        if (syncFailures > 0) {
            --syncFailures;
            errno = syncError;
            return -1;
        }
        return SysCalls::fdatasync(fd);
    }

  private:
    // Counts reads and writes together and is never reset, so once the limit is reached, later
    // transfers fail too until a test raises failAfter.
    std::size_t moved_ = 0;

    ssize_t inject(std::size_t) {
        ++calls;
        // Interruptions come first and move no bytes, so they delay an armed failure without using
        // up its limit.
        if (interruptions > 0) {
            --interruptions;
            errno = EINTR;
            return -1;
        }
        if (moved_ >= failAfter) {
            errno = failure;
            return -1;
        }
        return 0;
    }
    ssize_t account(ssize_t n) {
        if (n > 0) moved_ += static_cast<std::size_t>(n);
        return n;
    }
};

TEST(SharedFileOpen, ModesCreateOnlyWhereAsked) {
    ScratchDir dir;
    struct Case {
        OpenMode mode;
        bool creates;
    } cases[] = {{OpenMode::existing, false},
                 {OpenMode::createIfMissing, true},
                 {OpenMode::readOnly, false},
                 {OpenMode::appendOnly, true}};
    int n = 0;
    for (auto [mode, creates] : cases) {
        const std::string path = dir.file("f" + std::to_string(n++));
        SharedFile file = SharedFile::tryOpen(path, mode);
        // Kept at once, because the checks that follow may make calls that change errno.
        const int error = errno;
        EXPECT_EQ(file.isOpen(), creates) << path;
        if (!creates) {
            EXPECT_EQ(error, ENOENT);
            // The same failure told in the other way: tryOpen leaves it in errno and gives a
            // closed handle, open throws it.
            EXPECT_EQ(errorOf([&] { SharedFile::open(path, mode); }), ENOENT);
        }
        EXPECT_EQ(access(path.c_str(), F_OK) == 0, creates);
    }
}

TEST(SharedFileOpen, CreatedFileHonoursUmaskAndDescriptorIsCloseOnExec) {
    ScratchDir dir;
    // The umask belongs to the whole process, so it is put back right after the open. The expected
    // 0644 is what 022 leaves of 0666.
    const mode_t old = umask(022);
    SharedFile file = SharedFile::open(dir.file("data"), OpenMode::createIfMissing);
    umask(old);
    struct stat info {};
    ASSERT_EQ(stat(dir.file("data").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_TRUE(fcntl(file.fd(), F_GETFD) & FD_CLOEXEC);
    // The handle must not be left in non-blocking mode, even if the open needed it to get past a
    // fifo.
    EXPECT_FALSE(fcntl(file.fd(), F_GETFL) & O_NONBLOCK);
    EXPECT_EQ(file.path(), dir.file("data"));
}

TEST(SharedFileOpen, RefusesWhatIsNotARegularFileWithoutHangingOrFollowingLinks) {
    ScratchDir dir;
    // Opening a fifo plainly waits for its other end, and none ever comes here, so the refusal
    // must come without such a wait.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file("dir").c_str(), 0700), 0);
    const test_support::Bytes script{'#', '!', '/', 'b', 'i', 'n', '\n'};
    test_support::writeBytes(dir.file("victim"), script);
    ASSERT_EQ(symlink(dir.file("victim").c_str(), dir.file("link").c_str()), 0);
    // Following this link with a creating mode would make the file "missing", which the last check
    // looks for.
    ASSERT_EQ(symlink(dir.file("missing").c_str(), dir.file("dangling").c_str()), 0);
    for (const char* name : {"fifo", "dir", "link", "dangling"}) {
        for (OpenMode mode : {OpenMode::readOnly, OpenMode::existing, OpenMode::createIfMissing,
                              OpenMode::appendOnly}) {
            SCOPED_TRACE(name);
            try {
                SharedFile::open(dir.file(name), mode);
                // Unlike FAIL, this does not leave the test, so the remaining names and modes are
                // still tried.
                ADD_FAILURE() << "opened";
            } catch (const FileError& e) {
                EXPECT_EQ(e.error(), platform::notRegularFileError);
                EXPECT_NE(std::string(e.what()).find(dir.file(name) + ": not a regular file"),
                          std::string::npos)
                    << e.what();
            }
        }
    }
    // Nothing reached the file the link names, and the dangling link made none.
    EXPECT_EQ(test_support::readBytes(dir.file("victim")), script);
    struct stat info {};
    EXPECT_NE(stat(dir.file("missing").c_str(), &info), 0);
}

// A network client racing another machine's create: the file appears, yet
// the create answers EEXIST, `races` times.
class CreateRaceSysCalls : public platform::SysCalls {
  public:
    int races = 0;
    int opens = 0;
    int open(const char* path, int flags, mode_t mode) override {
        // Only the opens of the file itself count, not its directory's
        // flush nor the mount table.
        if ((flags & O_DIRECTORY) != 0 || std::string_view(path) == platform::mountTablePath)
            return SysCalls::open(path, flags, mode);
        ++opens;
        // Only creating opens lose the race. The first look, without O_CREAT, goes to the real
        // file system and finds nothing.
        if ((flags & O_CREAT) != 0 && races > 0) {
            --races;
            // The file exists before the create is refused, as it would if another machine had
            // just made it.
            writeFile(path, "theirs");
            errno = EEXIST;
            return -1;
        }
        return SysCalls::open(path, flags, mode);
    }
};

TEST(SharedFileOpen, ACreateThatLostItsRaceToAnotherMachineOpensTheirFile) {
    ScratchDir dir;
    for (OpenMode mode : {OpenMode::createIfMissing, OpenMode::appendOnly}) {
        // The mode's number keeps the two rounds on separate files, so the second also starts with
        // a missing one.
        const std::string path = dir.file("race" + std::to_string(static_cast<int>(mode)));
        CreateRaceSysCalls sys;
        sys.races = 2;
        SharedFile file = SharedFile::tryOpen(path, mode, sys);
        ASSERT_TRUE(file.isOpen()) << std::strerror(errno);
        EXPECT_EQ(sys.opens, 4); // a look without O_CREAT, then three creates
        EXPECT_EQ(contentsOf(path), "theirs");
    }
    // A file system that always answers so ends the open with its error.
    CreateRaceSysCalls always;
    // Far more races than the open may try: the bound below shows that it gives up by itself,
    // since the fake would go on refusing.
    always.races = 1000;
    EXPECT_EQ(
        errorOf([&] { SharedFile::open(dir.file("never"), OpenMode::createIfMissing, always); }),
        EEXIST);
    EXPECT_LT(always.opens, 20);
}

// A created file's name is made durable by a flush of its directory (the one
// point a create makes); an open of an existing file flushes nothing, and a
// flush that fails fails the open.
TEST(SharedFileOpen, ACreateFlushesTheDirectoryAndAFailedFlushFailsTheOpen) {
    ScratchDir dir;
    for (OpenMode mode : {OpenMode::createIfMissing, OpenMode::appendOnly}) {
        const std::string path = dir.file("made" + std::to_string(static_cast<int>(mode)));
        // The qualified name matters: this is the shared class that counts points, not the one
        // defined above in this file.
        platform::FaultySysCalls counted;
        ASSERT_TRUE(SharedFile::tryOpen(path, mode, counted).isOpen());
        EXPECT_EQ(counted.points(), 1);
        // The file exists by now, so this second open must leave the count at 1.
        ASSERT_TRUE(SharedFile::tryOpen(path, mode, counted).isOpen());
        EXPECT_EQ(counted.points(), 1);

        const std::string failing = path + ".failing";
        // The error is set for the first point, which in a create is the directory's flush. The
        // file may have been made by then, yet the open must fail.
        platform::FaultySysCalls sys(platform::Fault::error, 1);
        EXPECT_EQ(errorOf([&] { SharedFile::open(failing, mode, sys); }), EIO);
    }
}

// The flags of a new handle are set through the system-call table too.
TEST(SharedFileOpen, TheHandlesFlagsAreSetThroughTheTable) {
    ScratchDir dir;
    writeFile(dir.file("f"), "x");
    struct FlagsRefused : platform::SysCalls {
        // The comma expression sets errno and then returns -1, as a refused system call would.
        int fcntlFlags(int, int, int) override { return errno = EPERM, -1; }
    } sys;
    EXPECT_EQ(errorOf([&] { SharedFile::open(dir.file("f"), OpenMode::existing, sys); }), EPERM);
}

TEST(SharedFileIo, ReadsAndWritesAtOffsetsBeyondSixteenAndThirtyTwoBits) {
    ScratchDir dir;
    SharedFile file = SharedFile::open(dir.file("sparse"), OpenMode::createIfMissing);
    // 40000 is too big for a signed 16-bit offset, the third for a signed 32-bit one, and the last
    // for an unsigned 32-bit one.
    const std::uint64_t offsets[] = {0, 40000, (1ULL << 31) + 5, (1ULL << 32) + 7};
    for (auto offset : offsets)
        file.writeAt(offset, bytes("rec@" + std::to_string(offset)));
    for (auto offset : offsets)
        EXPECT_EQ(readText(file, offset, 64).substr(0, 4), "rec@") << offset;
    EXPECT_EQ(readText(file, (1ULL << 32) + 7, 64), "rec@" + std::to_string((1ULL << 32) + 7));
    // The last record is 14 bytes long: "rec@" and the ten digits of 4294967303.
    EXPECT_EQ(file.size(), (1ULL << 32) + 7 + 14);
    EXPECT_EQ(readText(file, 1ULL << 40, 8), ""); // past the end: nothing, no error
}

TEST(SharedFileIo, ReadOnlyHandleRefusesWritesAndAppendOnlyAppends) {
    ScratchDir dir;
    writeFile(dir.file("log"), "ab");
    SharedFile reader = SharedFile::open(dir.file("log"), OpenMode::readOnly);
    EXPECT_EQ(errorOf([&] { reader.writeAt(0, bytes("x")); }), EBADF);

    SharedFile log = SharedFile::open(dir.file("log"), OpenMode::appendOnly);
    log.append(bytes("cd"));
    // A second handle lengthens the file between two appends of the first. The next append must
    // find the new end by itself, or "gh" would overwrite "ef".
    SharedFile::open(dir.file("log"), OpenMode::existing).append(bytes("ef"));
    log.append(bytes("gh"));
    EXPECT_EQ(contentsOf(dir.file("log")), "abcdefgh");
}

TEST(SharedFileIo, RetriesInterruptionsAndShortTransfers) {
    ScratchDir dir;
    const std::string text = "0123456789abcdefghij";
    struct Case {
        const char* name;
        std::size_t chunk;
        int interruptions;
    } cases[] = {{"short", 3, 0}, {"interrupted", SIZE_MAX, 2}, {"both", 1, 3}};
    for (auto [name, chunk, interruptions] : cases) {
        FaultySysCalls sys;
        SharedFile file = SharedFile::open(dir.file(name), OpenMode::createIfMissing, sys);
        sys.chunk = chunk;
        sys.interruptions = interruptions;
        file.writeAt(100, bytes(text));
        // The write used up the interruptions, so they are armed again for the read.
        sys.interruptions = interruptions;
        // Five bytes more than there are: the retry loop has to stop at the end of the file
        // instead of taking it for another short transfer.
        EXPECT_EQ(readText(file, 100, text.size() + 5), text) << name;
        // The file begins with 100 bytes that were never written, so the text is compared from
        // there.
        EXPECT_EQ(contentsOf(dir.file(name)).substr(100), text) << name;
    }
}

TEST(SharedFileIo, ReportsEveryFailureAsFileError) {
    ScratchDir dir;
    FaultySysCalls sys;
    SharedFile file = SharedFile::open(dir.file("data"), OpenMode::createIfMissing, sys);
    sys.chunk = 4;

    sys.failAfter = 8; // the disk fills after two chunks: never reported done
    sys.failure = ENOSPC;
    try {
        file.writeAt(0, bytes("0123456789abcdef"));
        FAIL() << "a partial write was reported as success";
    } catch (const FileError& e) {
        EXPECT_EQ(e.error(), ENOSPC);
        EXPECT_EQ(e.description(), "writing " + dir.file("data"));
        EXPECT_NE(std::string(e.what()).find(std::strerror(ENOSPC)), std::string::npos);
    }

    // The 8 bytes already moved still count, so the very first read fails, now with EIO.
    sys.failure = EIO;
    EXPECT_EQ(errorOf([&] { readText(file, 0, 16); }), EIO);

    sys.failAfter = SIZE_MAX;
    sys.zeroWrites = true; // no progress must not loop for ever
    // A write that answers 0 sets no errno of its own, so the handle reports the lack of progress
    // as a full disk.
    EXPECT_EQ(errorOf([&] { file.writeAt(0, bytes("x")); }), ENOSPC);
}

TEST(SharedFileIo, FlushRetriesInterruptionAndReportsFailure) {
    ScratchDir dir;
    FaultySysCalls sys;
    SharedFile file = SharedFile::open(dir.file("data"), OpenMode::createIfMissing, sys);
    // Two interruptions are swallowed and the third, real sync succeeds.
    sys.syncFailures = 2;
    EXPECT_NO_THROW(file.flush());
    // Only one failure is armed: if EIO were retried like EINTR, the second sync would succeed and
    // hide it.
    sys.syncFailures = 1;
    sys.syncError = EIO;
    EXPECT_EQ(errorOf([&] { file.flush(); }), EIO);
}

TEST(SharedFileIo, OffsetsBeyondTheFileSystemAreRefused) {
    ScratchDir dir;
    SharedFile file = SharedFile::open(dir.file("data"), OpenMode::createIfMissing);
    EXPECT_EQ(errorOf([&] { readText(file, UINT64_MAX - 2, 8); }), EOVERFLOW);
    // One byte at this offset does not wrap in 64 bits, but a signed file offset cannot hold it,
    // so it is refused before any data moves.
    EXPECT_EQ(errorOf([&] { file.writeAt(UINT64_MAX - 2, bytes("x")); }), EOVERFLOW);
}

TEST(SharedFileIdentity, FollowsTheNameNotTheHandle) {
    ScratchDir dir;
    const std::string path = dir.file("bl_note.dat");
    writeFile(path, "old");
    SharedFile file = SharedFile::open(path, OpenMode::existing);
    EXPECT_TRUE(file.isSameFileAs(path));
    // A hard link is another name for the same file, so identity cannot be a comparison of paths.
    ASSERT_EQ(link(path.c_str(), dir.file("alias").c_str()), 0);
    EXPECT_TRUE(file.isSameFileAs(dir.file("alias")));

    writeFile(dir.file("new"), "new");
    // The name now leads to a new file, while the open handle stays with the old one.
    ASSERT_EQ(rename(dir.file("new").c_str(), path.c_str()), 0);
    EXPECT_FALSE(file.isSameFileAs(path));
    EXPECT_EQ(readText(file, 0, 8), "old"); // the handle still reads the file it opened

    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_FALSE(file.isSameFileAs(path));
    // A handle that was never opened is the same as no file, even one that exists.
    EXPECT_FALSE(SharedFile().isSameFileAs(dir.file("alias")));
}

// A network client that answers a stat of a name from its cache: the name
// keeps the identity it had when first asked.
class CachedStatSysCalls : public platform::SysCalls {
  public:
    // Keeps the first successful answer and gives it for any path asked later; a failed stat is
    // not kept.
    int stat(const char* path, struct stat* info) override {
        if (!cached_) {
            if (SysCalls::stat(path, &first_) != 0) return -1;
            cached_ = true;
        }
        *info = first_;
        return 0;
    }

  private:
    bool cached_ = false;
    struct stat first_ {};
};

TEST(SharedFileIdentity, ASeparateOpenOfTheNameSeesAReplacementACachedStatHides) {
    ScratchDir dir;
    CachedStatSysCalls sys;
    const std::string path = dir.file("bl_note.dat");
    writeFile(path, "old");
    SharedFile file = SharedFile::open(path, OpenMode::existing, sys);
    struct stat before {};
    // Fills the cache with the old file's identity before the name is replaced. From here on, a
    // stat through this table can no longer show the change.
    ASSERT_EQ(sys.stat(path.c_str(), &before), 0);
    EXPECT_TRUE(file.isSameFileAs(path));

    writeFile(dir.file("new"), "new");
    ASSERT_EQ(rename(dir.file("new").c_str(), path.c_str()), 0);
    // The cached stat would still say "same", so the right answer has to come from opening the
    // name anew.
    EXPECT_FALSE(file.isSameFileAs(path));
}

// Records the advice given before each read; the files are "shared" when
// network says so.
class AdviceSysCalls : public platform::SysCalls {
  public:
    bool network = false;
    std::vector<std::string> calls;

    bool onNetworkFileSystem(dev_t) override { return network; }
    // The type must agree with the mount table's answer, because a type known to be local is
    // believed without asking the table.
    int fstatfs(int fd, struct statfs* info) override {
        const int answer = SysCalls::fstatfs(fd, info);
        if (network) info->f_type = 0x6969; // NFS
        return answer;
    }
    // Advice and reads go into one list, so comparing it checks their order as well as their
    // number.
    int fadvise(int fd, off_t offset, off_t length, int advice) override {
        calls.push_back("advise " + std::to_string(offset) + "+" + std::to_string(length) +
                        (advice == POSIX_FADV_DONTNEED ? " dontneed" : " other"));
        return SysCalls::fadvise(fd, offset, length, advice);
    }
    ssize_t pread(int fd, void* buf, std::size_t count, off_t offset) override {
        calls.push_back("read " + std::to_string(offset));
        return SysCalls::pread(fd, buf, count, offset);
    }
};

TEST(SharedFileIo, OnANetworkFileSystemEveryReadDropsTheCachedRangeFirst) {
    ScratchDir dir;
    writeFile(dir.file("data"), "0123456789");
    for (const bool network : {false, true}) {
        AdviceSysCalls sys;
        sys.network = network;
        SharedFile file = SharedFile::open(dir.file("data"), OpenMode::existing, sys);
        EXPECT_EQ(file.onNetwork(), network);
        EXPECT_EQ(readText(file, 4, 3), "456");
        // Advice with offset 0 and length 0 covers the whole file, not just the three bytes
        // wanted. On a local file the read stands alone.
        const std::vector<std::string> expected =
            network ? std::vector<std::string>{"advise 0+0 dontneed", "read 4"}
                    : std::vector<std::string>{"read 4"};
        EXPECT_EQ(sys.calls, expected) << "network " << network;
    }
}

// A file system that only one machine mounts, as its statfs type tells, is
// taken as local without asking the mount table; any other type, or a statfs
// that fails, is asked about there.
class TypedSysCalls : public platform::SysCalls {
  public:
    long type = 0; // the statfs type answered; 0 for a failed statfs
    int tableAsks = 0;
    int fstatfs(int fd, struct statfs* info) override {
        const int answer = SysCalls::fstatfs(fd, info);
        // The real call has filled in info by now, but a failed answer must be judged by its
        // result alone.
        if (type == 0) {
            errno = EIO;
            return -1;
        }
        info->f_type = type;
        return answer;
    }
    // Answers "network" without looking, so a handle that ends up local shows that the table was
    // not consulted.
    bool onNetworkFileSystem(dev_t) override {
        ++tableAsks;
        return true;
    }
};

TEST(SharedFileOpen, ALocalFileSystemTypeSparesTheMountTable) {
    ScratchDir dir;
    writeFile(dir.file("data"), "x");
    const struct {
        long type;
        bool network;
    } cases[] = {
        {0xEF53, false}, {0x01021994, false}, {0x65735546, true}, {0x6969, true}, {0, true}};
    for (const auto& c : cases) {
        TypedSysCalls sys;
        sys.type = c.type;
        const SharedFile file = SharedFile::open(dir.file("data"), OpenMode::existing, sys);
        EXPECT_EQ(file.onNetwork(), c.network) << std::hex << c.type;
        // Both halves are needed: the answer alone would not show a local type that was looked up
        // all the same.
        EXPECT_EQ(sys.tableAsks, c.network ? 1 : 0) << std::hex << c.type;
    }
}

TEST(SharedFileLifetime, MovesOwnershipAndClosesOnce) {
    ScratchDir dir;
    SharedFile a = SharedFile::open(dir.file("a"), OpenMode::createIfMissing);
    // The bare number is kept to ask the system later whether this descriptor is still open.
    const int fdA = a.fd();
    SharedFile moved(std::move(a));
    EXPECT_FALSE(a.isOpen());
    EXPECT_EQ(moved.fd(), fdA);
    EXPECT_EQ(moved.path(), dir.file("a"));

    // The second file is opened before the assignment closes the first, so it cannot be given the
    // same descriptor number, and the check on fdA below is meaningful.
    moved = SharedFile::open(dir.file("b"), OpenMode::createIfMissing);
    EXPECT_EQ(moved.path(), dir.file("b"));
    EXPECT_EQ(fcntl(fdA, F_GETFD), -1); // assigning over it closed the first file
    EXPECT_EQ(errno, EBADF);

    const int fdB = moved.fd();
    moved.close();
    // Closing twice does nothing the second time; otherwise it could hit a descriptor that has
    // since been given to another file.
    moved.close();
    EXPECT_FALSE(moved);
    EXPECT_EQ(fcntl(fdB, F_GETFD), -1);
}

} // namespace
