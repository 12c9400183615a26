// Several processes append notes while blalarm compacts the file again and
// again: no note may be lost or doubled, and each is shown at most once.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "store/note_file.h"
#include "tests/notifier/blalarm_process.h"
#include "tests/store/note_test_files.h"

namespace {

using note_test::longAgo;
using note_test::noteBytes;
using note_test::readFile;
using note_test::runBlalarm;
using note_test::TempDir;
using note_test::writeFile;

constexpr int appenders = 4;
constexpr int notesEach = 200;
// Notes already in the file: a longer copy, a wider window for a race.
constexpr int seeded = 20000;
constexpr int seedWriter = 99;
const std::string canceled = "\nYour vote was canceled...\n";

// The identity of a note, in its due hour: who wrote it and its number.
std::string identity(int writer, int number) {
    char text[16];
    std::snprintf(text, sizeof text, "Z%02d%010d", writer, number);
    return text;
}

// Writer 0 appends "X" notes for account 0, which every compaction run shows
// and drops; the others append notes that are never due, which must survive.
[[noreturn]] void appendAll(const std::string& notePath, int writer, int startSignal) {
    char go;
    if (::read(startSignal, &go, 1) != 0) ::_exit(3); // EOF: the start
    for (int i = 0; i < notesEach; ++i) {
        const bool canceledVote = writer == 0;
        try {
            if (store::appendNote(notePath,
                                  canceledVote ? std::string(longAgo) : identity(writer, i),
                                  static_cast<std::uint16_t>(canceledVote ? 0 : 100 + writer),
                                  canceledVote ? 'X' : 'C') != store::Outcome::done)
                ::_exit(2);
        } catch (const store::NoteFileError&) {
            ::_exit(2);
        }
    }
    ::_exit(0);
}

TEST(CompactionRace, NoNoteIsLostWhileAnotherWorkstationCompacts) {
    TempDir dir;
    std::string seed = noteBytes(longAgo, 9, 'D');
    for (int i = 0; i < seeded; ++i)
        seed += noteBytes(identity(seedWriter, i), 100 + seedWriter, 'C');
    writeFile(dir.notePath(), seed + noteBytes(longAgo, 8, 'D'));
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < appenders; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            appendAll(dir.notePath(), w, start[0]);
        }
        writers.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]); // all writers start now

    int running = appenders;
    std::size_t canceledShown = 0;
    auto compact = [&] {
        const note_test::Finished done = runBlalarm({"-s", "0"}, dir.prefix());
        ASSERT_EQ(done.status, 0);
        EXPECT_EQ(done.err, "");
        for (std::size_t at = done.out.find(canceled); at != std::string::npos;
             at = done.out.find(canceled, at + 1))
            ++canceledShown;
    };
    while (running > 0) {
        compact();
        int status = 0;
        while (running > 0 && ::waitpid(-1, &status, WNOHANG) > 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an append failed";
            --running;
        }
    }
    compact(); // whatever came after the last one

    const std::string bytes = readFile(dir.notePath());
    ASSERT_EQ(bytes.size() % 19, 0u);
    std::map<int, int> nextOfWriter;
    for (std::size_t at = 0; at < bytes.size(); at += 19) {
        const std::string note = bytes.substr(at, 19);
        const int writer = std::stoi(note.substr(1, 2));
        ASSERT_EQ(note, noteBytes(identity(writer, nextOfWriter[writer]),
                                  static_cast<std::uint16_t>(100 + writer), 'C'))
            << "note " << at / 19;
        ++nextOfWriter[writer];
    }
    for (int w = 1; w < appenders; ++w)
        EXPECT_EQ(nextOfWriter[w], notesEach) << "writer " << w;
    EXPECT_EQ(nextOfWriter[seedWriter], seeded);
    EXPECT_EQ(canceledShown, static_cast<std::size_t>(notesEach));
}

} // namespace
