#include "tv/collections.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

std::vector<std::string> items(const TCollection& c) {
    std::vector<std::string> out;
    for (ccIndex i = 0; i < c.getCount(); ++i)
        out.emplace_back(c.at(i));
    return out;
}

} // namespace

TEST(StringCollection, KeepsByteOrderAndRefusesDuplicates) {
    TStringCollection c(4, 4);
    EXPECT_EQ(c.insert("pear"), 0);
    EXPECT_EQ(c.insert("apple"), 0);
    EXPECT_EQ(c.insert("\x8E"
                       "pfel"),
              2);                    // CP437 letters sort after ASCII
    EXPECT_EQ(c.insert("Zebra"), 0); // upper case before lower case
    EXPECT_EQ(c.insert("pear"), -1);
    EXPECT_EQ(c.insert("app"), 1); // a prefix sorts first
    EXPECT_EQ(items(c), (std::vector<std::string>{"Zebra", "app", "apple", "pear",
                                                  "\x8E"
                                                  "pfel"}));

    ccIndex at = -1;
    EXPECT_TRUE(c.search("apple", at));
    EXPECT_EQ(at, 2);
    EXPECT_FALSE(c.search("banana", at));
    EXPECT_EQ(at, 3);
}

TEST(Collection, GrowsByItsDeltaAndRefusesWithoutOne) {
    TCollection growing(2, 3);
    for (const char* s : {"a", "b", "c"})
        EXPECT_GE(growing.insert(s), 0);
    EXPECT_EQ(growing.limit(), 5);
    EXPECT_EQ(items(growing), (std::vector<std::string>{"a", "b", "c"}));

    TStringCollection fixed(2, 0);
    EXPECT_EQ(fixed.insert("x"), 0);
    EXPECT_EQ(fixed.insert("y"), 1);
    EXPECT_EQ(fixed.insert("z"), -1);
    EXPECT_EQ(fixed.getCount(), 2);
    EXPECT_THROW(fixed.atInsert(0, "w"), std::length_error);
}

TEST(Collection, IndexedAccessAndRemoval) {
    TCollection c(4, 1);
    c.insert("one");
    c.insert("two");
    c.atInsert(1, "between");
    c.atPut(0, "first");
    EXPECT_EQ(c.indexOf("between"), 1);
    EXPECT_EQ(c.indexOf("none"), -1);
    c.atFree(1);
    EXPECT_EQ(items(c), (std::vector<std::string>{"first", "two"}));
    EXPECT_THROW(c.at(2), std::out_of_range);
    EXPECT_THROW(c.atFree(-1), std::out_of_range);
    c.freeAll();
    EXPECT_EQ(c.getCount(), 0);
}

// Texts replaced and removed give their bytes back once most of the buffer
// is unused; the texts still held, and one copied from the collection into
// itself, keep their bytes.
TEST(Collection, TextsSurviveReplacingRemovingAndCopyingFromItself) {
    TCollection c(8, 8);
    const std::string big(3000, 'x');
    c.insert("keep");
    c.insert(big);
    c.insert("last");
    c.atPut(1, "short");
    c.atInsert(0, c.at(1)); // "short" copied from its own buffer
    c.atFree(3);
    EXPECT_EQ(items(c), (std::vector<std::string>{"short", "keep", "short"}));
    for (int i = 0; i < 4; ++i)
        c.insert(big);
    for (int i = 0; i < 4; ++i)
        c.atFree(3);
    c.atPut(1, "");
    EXPECT_EQ(items(c), (std::vector<std::string>{"short", "", "short"}));
}
