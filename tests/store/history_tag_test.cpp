#include "store/history_tag.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <set>

namespace {

// The tags of one process never repeat nor are zero, and a child forked
// after its parent's first tag takes tags of its own, not its parent's next.
TEST(HistoryTag, TagsRepeatNeitherInAProcessNorInAForkedChild) {
    std::set<std::uint64_t> tags;
    for (int i = 0; i < 10000; ++i)
        tags.insert(store::newHistoryTag());
    EXPECT_EQ(tags.size(), 10000u);
    EXPECT_FALSE(tags.contains(0));

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::uint64_t tag = store::newHistoryTag();
        _exit(write(pipeEnds[1], &tag, sizeof tag) == sizeof tag ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::uint64_t childTag = 0;
    EXPECT_EQ(read(pipeEnds[0], &childTag, sizeof childTag), static_cast<ssize_t>(sizeof childTag));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(childTag, store::newHistoryTag());
    EXPECT_FALSE(tags.contains(childTag));
}

} // namespace
