// Every change of the elect and categories files, cut short at each of its
// writes and flushes: a child process makes the change on a fresh copy of a
// small data directory and is killed before the k-th call, killed half-way
// through it, or sees it fail (once, or from there on: a dead disk). Then
// this process takes the header lock, and the files must be as they were
// before the change or as they are after it, sound by blcheck's check, with
// the change present whenever the child was told it was done; and a further
// round of every change must succeed.
//
// BALLORUM_CRASH_DIR names the directory to run in (a network mount, say);
// by default a temporary one.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "elect_test_support.h"
#include "platform/faulty_sys_calls.h"
#include "store/elect_check.h"

namespace {

using namespace elect_test;
using platform::Fault;

const char* const dataFiles[] = {"bl_elects.dat", "bl_cats.dat", "bl_elects.jnl"};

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

// One workstation's open files.
struct Workstation {
    Workstation(const CrashDir& dir, platform::SysCalls& sys) {
        const store::FileOptions options{&sys, shortWait()};
        elect.openElectFile(dir.file("bl_elects.dat"), options);
        texts = cats.loadCategories(dir.file("bl_cats.dat"), elect.categoryCount(), options);
    }
    store::ElectFile elect;
    store::CategoriesFile cats;
    store::CategoryTexts texts;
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

struct Operation {
    const char* name;
    std::function<void(Workstation&)> change;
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
};

DirState stateOf(const CrashDir& dir) {
    DirState state{readBytes(dir.file("bl_elects.dat")), {}};
    store::CategoriesFile cats;
    const std::uint16_t count = state.elect.size() >= 4 ? u16At(state.elect, categoryCountAt) : 0;
    for (const auto& text : cats.loadCategories(dir.file("bl_cats.dat"), count))
        if (text) state.categories.push_back(*text);
    return state;
}

bool operator==(const DirState& a, const DirState& b) {
    return a.elect == b.elect && a.categories == b.categories;
}

// What a child reports through its pipe.
enum class Outcome { done = 'd', failed = 'f' };

struct ChildEnd {
    bool killed = false;
    std::string reports;
};

// Makes the change in a child process whose system calls go wrong at point
// `at` of the change.
ChildEnd runChild(const CrashDir& dir, const Operation& op, Fault fault, long at) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        char report = static_cast<char>(Outcome::failed);
        try {
            platform::FaultySysCalls sys;
            Workstation w(dir, sys);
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
    long points = 0, unsound = 0, neither = 0, lost = 0, laterFailures = 0;
};

void crashEveryPoint(const CrashDir& from, const std::vector<const Operation*>& ops, Tally& tally) {
    CrashDir scratch;
    const DirState before = [&] {
        scratch.copyFrom(from);
        return stateOf(scratch);
    }();
    for (const Operation* op : ops) {
        DirState after;
        const long points = pointsOf(scratch, from, *op, after);
        ASSERT_GT(points, 0) << op->name;
        for (Fault fault : {Fault::kill, Fault::torn, Fault::error, Fault::dead}) {
            for (long k = 1; k <= points; ++k) {
                SCOPED_TRACE(std::string(op->name) + ", " + platform::faultName(fault) +
                             " at point " + std::to_string(k) + " of " + std::to_string(points));
                ++tally.points;
                scratch.copyFrom(from);
                const ChildEnd end = runChild(scratch, *op, fault, k);
                if (fault == Fault::kill || fault == Fault::torn)
                    EXPECT_TRUE(end.killed) << "the fault never struck";
                else
                    EXPECT_EQ(end.reports.size(), 1u);

                // The next workstation takes the header lock.
                { Workstation next(scratch, platform::SysCalls::real()); }
                const DirState now = stateOf(scratch);
                const std::string fault1 = soundness(scratch);
                tally.unsound += !fault1.empty();
                EXPECT_EQ(fault1, "");
                const bool isBefore = now == before, isAfter = now == after;
                tally.neither += !isBefore && !isAfter;
                EXPECT_TRUE(isBefore || isAfter) << "the files are neither before nor after";
                if (end.reports == std::string(1, static_cast<char>(Outcome::done))) {
                    tally.lost += !isAfter;
                    EXPECT_TRUE(isAfter) << "a change reported done is missing";
                }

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
    CrashDir growing, reusing;
    buildTemplate(growing, 10);
    buildTemplate(reusing, 11);
    std::vector<const Operation*> all, allocating;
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
    std::printf("crash points tried: %ld; unsound: %ld; neither before nor after: %ld; "
                "reported done but missing: %ld; later changes failing: %ld\n",
                tally.points, tally.unsound, tally.neither, tally.lost, tally.laterFailures);
}

} // namespace
