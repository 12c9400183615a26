/*
 * Exercises the bookkeeping of byte-range locks with made-up file identities, owners and
 * descriptor numbers. Each test starts from an empty table, adds or removes ranges, and compares
 * what the table then answers. Ranges are half-open, so {0, 10} and {10, 20} touch without
 * overlapping.
 */
#include "platform/lock_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::ByteRange;
using platform::FileIdentity;
using platform::LockKind;
using platform::LockTable;

const FileIdentity file{1, 100};
const FileIdentity otherFile{1, 101};
constexpr int a = 3, b = 4;

TEST(LockTable, OnlyOtherHandlesConflictAndSharedWithSharedIsAllowed) {
    LockTable table;
    table.add(file, a, {0, 10}, LockKind::shared);
    struct Case {
        int owner;
        ByteRange range;
        LockKind kind;
        bool conflicts;
    } cases[] = {
        {b, {5, 15}, LockKind::shared, false},
        {b, {9, 10}, LockKind::exclusive, true},
        {b, {10, 20}, LockKind::exclusive, false},
        {a, {0, 10}, LockKind::exclusive, false},
    };
    for (auto [owner, range, kind, conflicts] : cases)
        EXPECT_EQ(table.conflicts(file, owner, range, kind), conflicts) << range.start;
    EXPECT_FALSE(table.conflicts(otherFile, b, {0, 10}, LockKind::exclusive));

    table.add(file, b, {20, 30}, LockKind::exclusive);
    EXPECT_TRUE(table.conflicts(file, a, {25, 26}, LockKind::shared));
}

TEST(LockTable, ReleaseFreesOnlyWhatNoOtherHandleStillHolds) {
    LockTable table;
    table.add(file, a, {0, 10}, LockKind::shared);
    table.add(file, b, {5, 15}, LockKind::shared);
    // Handle b still covers 5 to 15, so only 0 to 5 of the removed range may be unlocked in the
    // system.
    EXPECT_EQ(table.remove(file, a, {0, 10}), (std::vector<ByteRange>{{0, 5}}));
    EXPECT_TRUE(table.anyHeld(file));
    EXPECT_EQ(table.remove(file, b, {5, 15}), (std::vector<ByteRange>{{5, 15}}));
    EXPECT_FALSE(table.anyHeld(file));

    table.add(file, a, {0, 10}, LockKind::shared);
    table.add(file, b, {2, 4}, LockKind::shared);
    table.add(file, b, {6, 8}, LockKind::shared);
    // The two pieces b holds cut the freed range into three.
    EXPECT_EQ(table.remove(file, a, {0, 10}), (std::vector<ByteRange>{{0, 2}, {4, 6}, {8, 10}}));
}

TEST(LockTable, RelockingPartOfARangeConvertsThatPart) {
    LockTable table;
    table.add(file, a, {0, 10}, LockKind::exclusive);
    table.add(file, a, {3, 5}, LockKind::shared);
    EXPECT_EQ(table.heldBy(file, a), (std::vector<ByteRange>{{0, 3}, {3, 5}, {5, 10}}));
    EXPECT_FALSE(table.conflicts(file, b, {3, 5}, LockKind::shared));
    EXPECT_TRUE(table.conflicts(file, b, {2, 4}, LockKind::shared));

    // The removal crosses two entries: 3 to 5 is trimmed to 3 to 4, and 5 to 10 to 6 to 10.
    table.remove(file, a, {4, 6});
    EXPECT_EQ(table.heldBy(file, a), (std::vector<ByteRange>{{0, 3}, {3, 4}, {6, 10}}));
}

TEST(LockTable, PutOffClosesWaitForTheirFile) {
    LockTable table;
    table.deferClose(file, 7, nullptr);
    table.deferClose(file, 8, nullptr);
    EXPECT_TRUE(table.takeDeferred(otherFile).empty());
    auto fds = table.takeDeferred(file);
    ASSERT_EQ(fds.size(), 2u);
    EXPECT_EQ(fds[0].first, 7);
    // Taking the list empties it, so no descriptor is handed out twice for closing.
    EXPECT_TRUE(table.takeDeferred(file).empty());
}

} // namespace
