// Every change of the elect and categories files, cut short at each of its
// writes and flushes: a child process makes the change on a fresh copy of a
// small data directory and is killed before the k-th call, killed half-way
// through it, or sees it fail (once, or from there on: a dead disk). Then
// this process takes the header lock, and the files must be as they were
// before the change or as they are after it, sound by blcheck's check, with
// the change present whenever the child was told it was done, absent
// whenever it was told the change failed; and a further round of every
// change must succeed.
//
// Then the machine loses its power: of the child's writes, those a flush
// covered stay, and of the rest all are dropped, or each is kept or dropped
// at random (the child logs its writes and flushes as it makes them, so a
// killed child leaves the record too). The same must hold after recovery.
//
// BALLORUM_CRASH_DIR names the directory to run in (a network mount, say);
// by default a temporary one.
//
// The history goes with every change: after recovery it is one whole chain,
// and holds the change's record exactly when the files hold the change.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "elect_test_support.h"
#include "platform/faulty_sys_calls.h"
#include "store/elect_check.h"
#include "store/history_file.h"
#include "store/internal/shared_flush.h"

namespace {

using namespace elect_test;
using platform::Fault;

const char* const dataFiles[] = {"bl_elects.dat", "bl_cats.dat", "bl_elects.jnl", "bl_history.dat"};

// A directory under BALLORUM_CRASH_DIR, or the temporary directory.
class CrashDir {
  public:
    CrashDir() {
        const char* base = std::getenv("BALLORUM_CRASH_DIR");
        std::string pattern =
            (base != nullptr && *base != '\0' ? std::filesystem::path(base)
                                              : std::filesystem::temp_directory_path()) /
            "ballorum-crash-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp " << pattern;
        path_ = pattern;
    }
    ~CrashDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    CrashDir(const CrashDir&) = delete;
    CrashDir& operator=(const CrashDir&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Makes this directory's data files copies of from's.
    void copyFrom(const CrashDir& from) const {
        for (const char* name : dataFiles)
            std::filesystem::copy_file(from.file(name), file(name),
                                       std::filesystem::copy_options::overwrite_existing);
    }

  private:
    std::string path_;
};

// Whether the changes cut short take the way of a change made while other
// workstations' changes are in flight (the header lock let go before the
// log's flush).
bool sharedFlushes = false;

// One workstation's open files.
struct Workstation {
    Workstation(const CrashDir& dir, platform::SysCalls& sys) {
        if (sharedFlushes) store::shareEveryFlush(elect);
        const store::FileOptions options{&sys, shortWait()};
        elect.openElectFile(dir.file("bl_elects.dat"), options);
        texts = cats.loadCategories(dir.file("bl_cats.dat"), elect.categoryCount(), options);
    }
    store::ElectFile elect;
    store::CategoriesFile cats;
    store::CategoryTexts texts;
};

// What happened to a data file, as the power-loss log holds it.
enum class FileEvent : char { write = 'w', truncate = 't', flush = 'f' };

struct EventHead {
    FileEvent kind;
    std::int32_t file;   // index into dataFiles
    std::int64_t offset; // a write's offset, a truncation's length
    std::int64_t length; // a write's bytes, which follow the head
};

// The injected faults, and a log (a file, so that a killed process leaves
// it whole) of every write, truncation and flush of the data files that
// took place, in order.
class PowerLogSysCalls : public platform::FaultySysCalls {
  public:
    explicit PowerLogSysCalls(const std::string& logPath)
        : log_(::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600)) {
    }
    ~PowerLogSysCalls() override { ::close(log_); }
    PowerLogSysCalls(const PowerLogSysCalls&) = delete;
    PowerLogSysCalls& operator=(const PowerLogSysCalls&) = delete;

    int open(const char* path, int flags, mode_t mode) override {
        const int fd = FaultySysCalls::open(path, flags, mode);
        if (fd >= 0) {
            files_[fd] = -1;
            for (std::size_t i = 0; i < std::size(dataFiles); ++i)
                if (std::string_view(path).ends_with(std::string("/") + dataFiles[i]))
                    files_[fd] = static_cast<int>(i);
        }
        return fd;
    }
    int close(int fd) override {
        files_.erase(fd);
        return FaultySysCalls::close(fd);
    }
    ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
        const ssize_t put = FaultySysCalls::pwrite(fd, buf, count, offset);
        if (put > 0) record(fd, FileEvent::write, offset, buf, static_cast<std::size_t>(put));
        return put;
    }
    ssize_t write(int fd, const void* buf, std::size_t count) override {
        const ssize_t put = FaultySysCalls::write(fd, buf, count);
        struct stat info {};
        if (put > 0 && SysCalls::fstat(fd, &info) == 0)
            record(fd, FileEvent::write, info.st_size - put, buf, static_cast<std::size_t>(put));
        return put;
    }
    int ftruncate(int fd, off_t length) override {
        const int done = FaultySysCalls::ftruncate(fd, length);
        if (done == 0) record(fd, FileEvent::truncate, length, nullptr, 0);
        return done;
    }
    int fdatasync(int fd) override {
        const int done = FaultySysCalls::fdatasync(fd);
        if (done == 0) record(fd, FileEvent::flush, 0, nullptr, 0);
        return done;
    }

  private:
    void record(int fd, FileEvent kind, std::int64_t offset, const void* data, std::size_t n) {
        const auto file = files_.find(fd);
        if (file == files_.end() || file->second < 0) return;
        const EventHead head{kind, file->second, offset, static_cast<std::int64_t>(n)};
        std::vector<char> bytes(sizeof head + n);
        std::memcpy(bytes.data(), &head, sizeof head);
        if (n > 0) std::memcpy(bytes.data() + sizeof head, data, n);
        if (::write(log_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            _exit(4);
    }

    int log_;
    std::map<int, int> files_;
};

struct FileOp {
    FileEvent kind;
    std::int64_t offset;
    Bytes data;
};

void applyOp(Bytes& file, const FileOp& op) {
    if (op.kind == FileEvent::truncate) {
        file.resize(static_cast<std::size_t>(op.offset));
        return;
    }
    const auto end = static_cast<std::size_t>(op.offset) + op.data.size();
    if (file.size() < end) file.resize(end);
    std::copy(op.data.begin(), op.data.end(), file.begin() + op.offset);
}

// Each data file as a power loss may leave it: what flushes covered, and
// each later operation kept where keep says.
class PowerLoss {
  public:
    PowerLoss(const CrashDir& from, const std::string& logPath) {
        for (const char* name : dataFiles)
            files_.push_back({readBytes(from.file(name)), {}});
        const Bytes log = readBytes(logPath);
        for (std::size_t at = 0; at + sizeof(EventHead) <= log.size();) {
            EventHead head{};
            std::memcpy(&head, log.data() + at, sizeof head);
            at += sizeof head;
            File& file = files_.at(static_cast<std::size_t>(head.file));
            const auto length = static_cast<std::size_t>(head.length);
            if (head.kind == FileEvent::flush) {
                for (const FileOp& op : file.pending)
                    applyOp(file.durable, op);
                file.pending.clear();
            } else {
                file.pending.push_back(
                    {head.kind, head.offset, Bytes(log.begin() + at, log.begin() + at + length)});
            }
            at += length;
        }
    }
    std::size_t unflushed() const {
        std::size_t count = 0;
        for (const File& file : files_)
            count += file.pending.size();
        return count;
    }
    // Writes the files into dir, keeping the k-th unflushed operation where
    // keep(k) says.
    void writeInto(const CrashDir& dir, const std::function<bool(std::size_t)>& keep) const {
        std::size_t k = 0;
        for (std::size_t i = 0; i < files_.size(); ++i) {
            Bytes bytes = files_[i].durable;
            for (const FileOp& op : files_[i].pending)
                if (keep(k++)) applyOp(bytes, op);
            writeBytes(dir.file(dataFiles[i]), bytes);
        }
    }

  private:
    struct File {
        Bytes durable;
        std::vector<FileOp> pending;
    };
    std::vector<File> files_;
};

// Categories 0 to 2 (2 empty). Category 0: issues 1 (8 entries, so the next
// opens an extension), 2 (72 entries, so the next opens a second extension,
// with account 900's invitation among them) and 3; category 1: issue 4
// alone. Ten settled issues, or eleven (then every allocation reuses the
// oldest settled issue's record).
void buildTemplate(const CrashDir& dir, int settled) {
    Workstation w(dir, platform::SysCalls::real());
    for (const char* name : {"Roads", "Parks", "Lanes"})
        w.cats.appendCategory(w.elect, w.texts, name);
    for (int c : {0, 0, 0, 1})
        newIssue(w.elect, static_cast<std::uint16_t>(c), "Issue",
                 c == 0 ? store::kindSelection : store::kindYesNo);
    for (int i = 0; i < settled; ++i)
        w.elect.settleIssue(newIssue(w.elect, 0, "Settled"), store::verdictAyes, 1);
    for (std::uint16_t a = 0; a < 8; ++a)
        w.elect.addVoterEntry(1, 1, static_cast<std::uint16_t>(100 + a));
    for (std::uint16_t a = 0; a < 72; ++a)
        w.elect.addVoterEntry(2, a == 40 ? 0 : 1,
                              a == 40 ? 900 : static_cast<std::uint16_t>(200 + a));
}

store::JournalLog logOf(const CrashDir& dir) {
    const Bytes raw = readBytes(dir.file("bl_elects.jnl"));
    std::vector<std::byte> bytes(raw.size());
    std::memcpy(bytes.data(), raw.data(), raw.size());
    return store::decodeJournal(bytes);
}

// The bytes of the log's change that change makes, made in a copy of dir.
std::size_t changeBytesOf(const CrashDir& dir, const std::function<void(Workstation&)>& change) {
    CrashDir copy;
    copy.copyFrom(dir);
    {
        Workstation w(copy, platform::SysCalls::real());
        change(w);
    }
    const store::JournalLog log = logOf(copy);
    return log.end - log.lastAt;
}

// Edits issue 4 until two votes of one record and its history (one that
// opens no extension) no longer fit in the log, so that the first vote from
// here fits and the second begins with a checkpoint. Where an edit would
// leave less than a vote's room, a vote on issue 4 takes its place.
void fillLog(const CrashDir& dir) {
    const std::size_t vote =
        changeBytesOf(dir, [](Workstation& w) { w.elect.addVoterEntry(3, 1, 500); });
    Workstation w(dir, platform::SysCalls::real());
    std::size_t edit = 0; // the last edit's change, a few bytes short of the next
    std::uint16_t voter = 700;
    for (int a = 0; a < 2000; ++a) {
        const store::JournalLog log = logOf(dir);
        const std::size_t room = store::maxJournalBytes - log.end;
        if (room < 2 * vote) {
            if (room < vote) ADD_FAILURE() << "filled too far";
            return;
        }
        if (edit != 0 && room < edit + 16 + vote) {
            w.elect.addVoterEntry(4, 1, voter++);
            continue;
        }
        w.elect.updateIssue(
            4, [a](store::IssueRecord& i) { store::setIssueText(i, "Edit " + std::to_string(a)); });
        const store::JournalLog edited = logOf(dir);
        edit = edited.end - edited.lastAt;
    }
    ADD_FAILURE() << "the log never filled";
}

struct Operation {
    const char* name;
    std::function<void(Workstation&)> change;
    // Made first by the same workstation, never cut short: its data writes
    // are not yet flushed when the change begins.
    std::function<void(Workstation&)> prepare = {};
};

const std::vector<Operation>& operations() {
    static const std::vector<Operation> all = {
        {"create a category",
         [](Workstation& w) { w.cats.appendCategory(w.elect, w.texts, "Ways"); }},
        {"create an issue at a list's tail", [](Workstation& w) { newIssue(w.elect, 0, "New"); }},
        {"create an empty category's first issue", [](Workstation& w) { newIssue(w.elect, 2); }},
        {"vote", [](Workstation& w) { w.elect.addVoterEntry(3, 1, 500); }},
        {"vote filling an invitation", [](Workstation& w) { w.elect.addVoterEntry(2, 2, 900); }},
        {"invite", [](Workstation& w) { w.elect.addVoterEntry(3, 0, 600); }},
        {"vote opening the first extension",
         [](Workstation& w) {
             w.elect.addVoterEntry(1, 1, 501,
                                   [](store::IssueRecord& i) { store::countVote(i, 1); });
         }},
        {"vote opening a second extension",
         [](Workstation& w) { w.elect.addVoterEntry(2, 3, 502); }},
        {"edit an issue",
         [](Workstation& w) {
             w.elect.updateIssue(3,
                                 [](store::IssueRecord& i) { store::setIssueText(i, "Edited"); });
         }},
        {"settle a list's head",
         [](Workstation& w) { w.elect.settleIssue(1, store::verdictAyes, 1); }},
        {"settle a list's middle",
         [](Workstation& w) { w.elect.settleIssue(2, store::verdictCanceled, 1); }},
        {"settle a list's tail",
         [](Workstation& w) { w.elect.settleIssue(3, store::verdictNays, 2); }},
        {"settle a category's only issue",
         [](Workstation& w) { w.elect.settleIssue(4, store::verdictAyes, 1); }},
    };
    return all;
}

struct DirState {
    Bytes elect;
    std::vector<std::string> categories; // as a log-in loads them
    // The history's records of changes (not its start nor recoveries), as
    // kind, account and body; "broken" when the chain is not whole.
    std::vector<std::string> history;
};

std::vector<std::string> historyOf(const CrashDir& dir) {
    const Bytes raw = readBytes(dir.file("bl_history.dat"));
    std::vector<std::byte> bytes(raw.size());
    std::memcpy(bytes.data(), raw.data(), raw.size());
    const store::HistoryRead read = store::readHistoryChain(bytes);
    std::vector<std::string> events;
    if (read.brokenAt) events.push_back("broken at " + std::to_string(*read.brokenAt));
    for (const store::HistoryEntry& entry : read.entries) {
        const store::HistoryEvent& e = entry.event;
        if (e.kind == store::HistoryKind::start || e.kind == store::HistoryKind::recovered)
            continue;
        std::string text =
            std::to_string(static_cast<int>(e.kind)) + "/" + std::to_string(e.account) + "/";
        for (std::byte b : e.body)
            text += std::to_string(std::to_integer<int>(b)) + ",";
        events.push_back(text);
    }
    return events;
}

DirState stateOf(const CrashDir& dir) {
    DirState state{readBytes(dir.file("bl_elects.dat")), {}, historyOf(dir)};
    store::CategoriesFile cats;
    const std::uint16_t count = state.elect.size() >= 4 ? u16At(state.elect, categoryCountAt) : 0;
    for (const auto& text : cats.loadCategories(dir.file("bl_cats.dat"), count))
        if (text) state.categories.push_back(*text);
    return state;
}

bool sameFiles(const DirState& a, const DirState& b) {
    return a.elect == b.elect && a.categories == b.categories;
}

// What a child reports through its pipe.
enum class Outcome { done = 'd', failed = 'f' };

struct ChildEnd {
    bool killed = false;
    std::string reports;
};

// Makes the change in a child process whose system calls go wrong at point
// `at` of the change, logging its writes and flushes to powerLog.
ChildEnd runChild(const CrashDir& dir, const Operation& op, Fault fault, long at,
                  const std::string& powerLog) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        char report = static_cast<char>(Outcome::failed);
        try {
            PowerLogSysCalls sys(powerLog);
            Workstation w(dir, sys);
            if (op.prepare) op.prepare(w);
            sys.arm(fault, at);
            op.change(w);
            report = static_cast<char>(Outcome::done);
        } catch (const std::exception&) {
        }
        if (write(out[1], &report, 1) != 1) _exit(3);
        _exit(0);
    }
    close(out[1]);
    ChildEnd end;
    char buffer[16];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        end.reports.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return end;
}

// The points (writes and flushes) the change makes, and the state after it.
long pointsOf(const CrashDir& scratch, const CrashDir& from, const Operation& op, DirState& after) {
    scratch.copyFrom(from);
    platform::FaultySysCalls sys;
    Workstation w(scratch, sys);
    if (op.prepare) op.prepare(w);
    const long start = sys.points();
    op.change(w);
    after = stateOf(scratch);
    return sys.points() - start;
}

std::string soundness(const CrashDir& dir) {
    const store::CheckResult check = store::checkDataFiles(
        store::readDataFiles(dir.file("bl_elects.dat"), dir.file("bl_cats.dat")));
    return check.sound() ? "" : check.faults.front();
}

struct Tally {
    long points = 0, unsound = 0, neither = 0, lost = 0, resurrected = 0, laterFailures = 0,
         powerLosses = 0, unrecorded = 0;
};

// After the child's end (and a power loss, if any) the next workstation
// takes the header lock: the files must be sound, before or after the
// change, after it when it was reported done and before it when it was
// reported failed (on a disk that works again: a dead one cannot take back
// what it never let us undo).
void checkRecovered(const CrashDir& dir, const DirState& before, const DirState& after,
                    const ChildEnd& end, Fault fault, Tally& tally) {
    { Workstation next(dir, platform::SysCalls::real()); }
    const DirState now = stateOf(dir);
    const std::string fault1 = soundness(dir);
    tally.unsound += !fault1.empty();
    EXPECT_EQ(fault1, "");
    const bool isBefore = sameFiles(now, before), isAfter = sameFiles(now, after);
    tally.neither += !isBefore && !isAfter;
    EXPECT_TRUE(isBefore || isAfter) << "the files are neither before nor after";
    if (isBefore && !isAfter) {
        tally.unrecorded += now.history != before.history;
        EXPECT_EQ(now.history, before.history) << "a record without its change";
    }
    if (isAfter && !isBefore) {
        tally.unrecorded += now.history != after.history;
        EXPECT_EQ(now.history, after.history) << "a change without its record";
    }
    if (end.reports == std::string(1, static_cast<char>(Outcome::done))) {
        tally.lost += !isAfter;
        EXPECT_TRUE(isAfter) << "a change reported done is missing";
    }
    if (end.reports == std::string(1, static_cast<char>(Outcome::failed)) &&
        fault == Fault::error) {
        tally.resurrected += !isBefore;
        EXPECT_TRUE(isBefore) << "a change reported failed came back";
    }
}

// Power losses after the child's end: every unflushed operation dropped,
// then random choices.
void losePower(const CrashDir& scratch, const CrashDir& from, const DirState& before,
               const DirState& after, const ChildEnd& end, Fault fault, long point, Tally& tally) {
    const PowerLoss loss(from, scratch.file("power.log"));
    std::mt19937 random(
        static_cast<std::mt19937::result_type>(point * 4 + static_cast<int>(fault)));
    for (int draw = 0; draw < 3; ++draw) {
        SCOPED_TRACE(draw == 0 ? "power lost, every unflushed write dropped"
                               : "power lost, unflushed writes kept at random");
        ++tally.powerLosses;
        std::vector<bool> keep(loss.unflushed());
        for (std::size_t k = 0; k < keep.size(); ++k)
            keep[k] = draw > 0 && random() % 2 == 0;
        loss.writeInto(scratch, [&](std::size_t k) { return keep[k]; });
        checkRecovered(scratch, before, after, end, fault, tally);
    }
}

void crashEveryPoint(const CrashDir& from, const std::vector<const Operation*>& ops, Tally& tally) {
    CrashDir scratch;
    for (const Operation* op : ops) {
        const DirState before = [&] {
            scratch.copyFrom(from);
            if (op->prepare) {
                Workstation w(scratch, platform::SysCalls::real());
                op->prepare(w);
            }
            return stateOf(scratch);
        }();
        DirState after;
        const long points = pointsOf(scratch, from, *op, after);
        ASSERT_GT(points, 0) << op->name;
        // Each of them, a category's creation too, is a change the history records.
        ASSERT_NE(after.history, before.history) << op->name << ": no record";
        for (Fault fault : {Fault::kill, Fault::torn, Fault::error, Fault::dead}) {
            for (long k = 1; k <= points; ++k) {
                SCOPED_TRACE(std::string(op->name) + ", " + platform::faultName(fault) +
                             " at point " + std::to_string(k) + " of " + std::to_string(points));
                ++tally.points;
                scratch.copyFrom(from);
                const ChildEnd end = runChild(scratch, *op, fault, k, scratch.file("power.log"));
                if (fault == Fault::kill || fault == Fault::torn)
                    EXPECT_TRUE(end.killed) << "the fault never struck";
                else
                    EXPECT_EQ(end.reports.size(), 1u);

                // The files as the child left them, kept while power losses
                // are tried on copies.
                std::map<std::string, Bytes> left;
                for (const char* name : dataFiles)
                    left[name] = readBytes(scratch.file(name));
                losePower(scratch, from, before, after, end, fault, k, tally);
                for (const char* name : dataFiles)
                    writeBytes(scratch.file(name), left[name]);
                checkRecovered(scratch, before, after, end, fault, tally);

                // A further round of every change.
                try {
                    Workstation later(scratch, platform::SysCalls::real());
                    for (const Operation& again : operations())
                        again.change(later);
                } catch (const std::exception& e) {
                    ++tally.laterFailures;
                    ADD_FAILURE() << "a later change failed: " << e.what();
                }
                EXPECT_EQ(soundness(scratch), "");
            }
        }
    }
}

TEST(ElectCrash, EveryChangeCutShortAtAnyWriteOrFlushLeavesTheFilesBeforeOrAfterIt) {
    CrashDir growing, reusing, full;
    buildTemplate(growing, 10);
    buildTemplate(reusing, 11);
    buildTemplate(full, 10);
    fillLog(full);
    // The first vote's data is not yet flushed when the second's checkpoint
    // retires its record from the log.
    const Operation twoVotes = {"a vote whose checkpoint retires the one before",
                                [](Workstation& w) { w.elect.addVoterEntry(3, 1, 501); },
                                [](Workstation& w) { w.elect.addVoterEntry(3, 1, 500); }};
    std::vector<const Operation*> all, allocating, checkpointing = {&twoVotes};
    for (const Operation& op : operations()) {
        all.push_back(&op);
        const std::string name = op.name;
        if (name.find("create an") != std::string::npos ||
            name.find("extension") != std::string::npos)
            allocating.push_back(&op);
    }
    Tally tally;
    crashEveryPoint(growing, all, tally);
    crashEveryPoint(reusing, allocating, tally);
    // A checkpoint first: the log's flush, the data file's, the log's reset
    // and its flush.
    crashEveryPoint(full, checkpointing, tally);
    // With other workstations' changes in flight, the way that lets the
    // header lock go before the flush: a change of each shape (links,
    // growth, entries, a settlement) and the checkpoint.
    std::vector<const Operation*> shapes;
    for (const Operation& op : operations())
        for (const char* name : {"create an issue at a list's tail", "vote",
                                 "vote opening a second extension", "settle a list's middle"})
            if (std::string(op.name) == name) shapes.push_back(&op);
    sharedFlushes = true;
    crashEveryPoint(growing, shapes, tally);
    crashEveryPoint(full, checkpointing, tally);
    sharedFlushes = false;
    std::printf("crash points tried: %ld, power losses after them: %ld; unsound: %ld; neither "
                "before nor after: %ld; reported done but missing: %ld; reported failed but "
                "back: %ld; later changes failing: %ld; history not matching: %ld\n",
                tally.points, tally.powerLosses, tally.unsound, tally.neither, tally.lost,
                tally.resurrected, tally.laterFailures, tally.unrecorded);
}

} // namespace
