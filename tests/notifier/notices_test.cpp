// The notices in-process: their tunes, played on a speaker that records what
// it is told, and what happens when they cannot be written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "notifier/blalarm.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "tests/store/note_test_files.h"

namespace {

using note_test::longAgo;
using note_test::noteBytes;
using note_test::TempDir;
using note_test::writeFile;

// Keeps the orders as text, in the order given: a tone as frequency/milliseconds, such as 440/50.
// toneGenerator_ is fixed at construction and decides whether the code under test plays tunes or
// rings the bell.
class RecordingSpeaker : public platform::Speaker {
  public:
    explicit RecordingSpeaker(bool toneGenerator) : toneGenerator_(toneGenerator) {}
    std::vector<std::string> heard;
    void tone(unsigned frequency, unsigned milliseconds) override {
        heard.push_back(std::to_string(frequency) + "/" + std::to_string(milliseconds));
    }
    void off() override { heard.emplace_back("off"); }
    void bell() override { heard.emplace_back("bell"); }
    bool hasToneGenerator() const override { return toneGenerator_; }

  private:
    bool toneGenerator_;
};

// 800/20 down to 40/20 in steps of 40, then off: 21 entries. Stopping at 1 keeps the unsigned
// counter from wrapping below 0.
std::vector<std::string> falling() {
    std::vector<std::string> tune;
    for (unsigned k = 20; k >= 1; --k)
        tune.push_back(std::to_string(40 * k) + "/20");
    tune.emplace_back("off");
    return tune;
}

// 0/20 up to 760/20, then off. This isn't falling() reversed: it starts at 0 and stops short of
// 800.
std::vector<std::string> rising() {
    std::vector<std::string> tune;
    for (unsigned k = 0; k < 20; ++k)
        tune.push_back(std::to_string(40 * k) + "/20");
    tune.emplace_back("off");
    return tune;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs blalarm in-process for account 5 with one due C, R and X note and returns what the speaker
// heard. The printed text is checked here as well, so every caller also proves that its options
// leave the notices themselves unchanged.
std::vector<std::string> heardFor(const std::vector<std::string_view>& args, bool toneGenerator) {
    TempDir dir;
    writeFile(dir.notePath(),
              noteBytes(longAgo, 5, 'C') + noteBytes(longAgo, 5, 'R') + noteBytes(longAgo, 5, 'X'));
    platform::FakeEnvironment env;
    env.values["TALVOX"] = dir.prefix();
    const platform::FixedClock clock(1767225600); // 2026-01-01
    RecordingSpeaker speaker(toneGenerator);
    std::ostringstream out, err;
    // Reads from /dev/null end at once, so the run can't wait for a key.
    const int input = ::open("/dev/null", O_RDONLY);
    notifier::RunContext context{out, err, input, speaker, env, clock};
    EXPECT_EQ(notifier::runBlalarm(args, context), 0);
    ::close(input);
    EXPECT_EQ(out.str(), "\nYou are invited to vote in a Ballorumvote...\n"
                         "\nTime to referee a Ballorumvote...\n"
                         "\nYour vote was canceled...\n");
    return speaker.heard;
}

// The tunes follow the order of the notes in the file: C falls, R rises, X is one short tone.
TEST(Notices, EachNoticePlaysItsTuneOnAToneGenerator) {
    const std::vector<std::string> canceled = {"440/50", "off"};
    EXPECT_EQ(heardFor({"5"}, true), falling() + rising() + canceled);
}

TEST(Notices, WithoutAToneGeneratorEachNoticeRingsTheBellOnce) {
    EXPECT_EQ(heardFor({"-w", "5"}, false), (std::vector<std::string>{"bell", "bell", "bell"}));
}

TEST(Notices, SilenceMeansNothingAtAll) {
    EXPECT_TRUE(heardFor({"-s", "5"}, true).empty());
    EXPECT_TRUE(heardFor({"-S", "5"}, false).empty());
}

TEST(Notices, ANoticeThatCannotBeWrittenLeavesItsNoteForLater) {
    TempDir dir;
    const std::string before = noteBytes(longAgo, 5, 'C') + noteBytes(longAgo, 5, 'X');
    writeFile(dir.notePath(), before);
    platform::FakeEnvironment env;
    env.values["TALVOX"] = dir.prefix();
    RecordingSpeaker speaker(true);
    std::ostream unwritable(nullptr); // every write fails, as on a full disk
    std::ostringstream err;
    notifier::RunContext context{unwritable, err, -1, speaker, env, platform::Clock::system()};
    const std::vector<std::string_view> args = {"5"};
    // The failure shows on err, once for both notes, and not in the status. The notes stay in the
    // file and no tune plays, so a notice that wasn't written isn't announced by sound either.
    EXPECT_EQ(notifier::runBlalarm(args, context), 0);
    EXPECT_EQ(note_test::readFile(dir.notePath()), before);
    EXPECT_TRUE(speaker.heard.empty());
    EXPECT_EQ(err.str(), "blalarm: cannot write the notices\n");
}

} // namespace
