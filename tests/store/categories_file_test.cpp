/*
 * Exercises the category texts kept in one file together with the category count kept in the elect
 * file's header, using real files in a directory made for the test. A workstation opens the elect
 * file first, loads its texts by that count, and then appends through both files at once. The
 * tests compare the returned outcome, the texts in memory and the raw bytes on disk. Two
 * workstations on one directory have separate memory, so what one appends reaches the other when
 * that one appends in turn. An append that is refused must leave the stored bytes as they were.
 */
#include "store/categories_file.h"

#include <gtest/gtest.h>

#include "elect_test_support.h"

namespace {

using namespace elect_test;
using store::CategoriesFile;
using store::CategoryTexts;
using store::ElectFile;
using store::Outcome;

// One workstation: its elect file, categories file and loaded texts.
struct Workstation {
    explicit Workstation(const DataDir& dir) {
        // The elect file has to be open before the categories are loaded, because its count tells
        // loadCategories how many records to expect.
        elect.openElectFile(dir.electPath(), shortWaitOptions());
        texts = cats.loadCategories(dir.catsPath(), elect.categoryCount());
    }
    // The append also brings texts up to date, so later checks on this workstation see the new
    // category without loading the file again.
    store::AppendedCategory append(std::string_view name) {
        return cats.appendCategory(elect, texts, name);
    }
    ElectFile elect;
    CategoriesFile cats;
    CategoryTexts texts;
};

// A record is 30 bytes: 26 columns of name, 2 of right-aligned index, a NUL and a newline. The two
// characters are added singly because a NUL inside a string literal would end it early.
std::string record(const std::string& listText) {
    return listText + '\0' + '\n';
}

TEST(CategoriesFile, ANewDirectoryHasAnEmptyFileAndNoCategories) {
    DataDir dir;
    Workstation ws(dir);
    EXPECT_TRUE(ws.cats.isOpen());
    EXPECT_TRUE(readBytes(dir.catsPath()).empty());
    EXPECT_EQ(ws.elect.categoryCount(), 0);
    EXPECT_TRUE(store::categoryList(ws.texts).empty());
}

TEST(CategoriesFile, AppendingWritesTheRecordThenTheCount) {
    DataDir dir;
    Workstation ws(dir);
    const store::AppendedCategory first = ws.append("Budget");
    EXPECT_EQ(first.status, Outcome::done);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.text, "Budget                     0");
    for (int i = 1; i <= 10; ++i)
        ws.append("Topic " + std::to_string(i));

    const Bytes cats = readBytes(dir.catsPath());
    // Index 0 plus ten topics make 11 records, 330 bytes. Record n starts at n * 30, so the last
    // one, index 10, fills bytes 300 to 329.
    ASSERT_EQ(cats.size(), 11u * 30u);
    EXPECT_EQ(std::string(cats.begin(), cats.begin() + 30), record("Budget                     0"));
    EXPECT_EQ(std::string(cats.begin() + 300, cats.end()), record("Topic 10                  10"));
    EXPECT_EQ(u16At(readBytes(dir.electPath()), categoryCountAt), 11);
    EXPECT_EQ(ws.elect.categoryCount(), 11);
    EXPECT_EQ(ws.texts[10], "Topic 10                  10");

    // The next log-in loads the same texts.
    Workstation later(dir);
    EXPECT_EQ(later.texts, ws.texts);
}

TEST(CategoriesFile, TwoWorkstationsNeverShareAnIndex) {
    DataDir dir;
    Workstation a(dir), b(dir); // both logged in with no categories
    EXPECT_EQ(a.append("Roads").index, 0);
    // b loaded its texts when the count was 0. Taking the index from that old count would give 0
    // again and overwrite Roads, so the append has to go by the count now in the header.
    const store::AppendedCategory second = b.append("Parks");
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(b.texts[0], "Roads                      0") << "b learns of a's category";

    const Bytes cats = readBytes(dir.catsPath());
    EXPECT_EQ(std::string(cats.begin(), cats.begin() + 30), record("Roads                      0"));
    EXPECT_EQ(std::string(cats.begin() + 30, cats.end()), record("Parks                      1"));
}

TEST(CategoriesFile, ANameTakenMeanwhileOnAnotherWorkstationIsADuplicate) {
    DataDir dir;
    Workstation a(dir), b(dir);
    a.append("Budget");
    const Bytes before = readBytes(dir.catsPath());
    // The check in memory misses the clash, since b loaded its texts before a's append. The append
    // itself must catch up with the file before it compares names, and then write nothing.
    EXPECT_FALSE(store::isDuplicateCategory(b.texts, "BUDGET")) << "b's texts are from its log-in";
    EXPECT_EQ(b.append("BUDGET").status, Outcome::duplicate);
    EXPECT_EQ(readBytes(dir.catsPath()), before);
    EXPECT_EQ(u16At(readBytes(dir.electPath()), categoryCountAt), 1);
}

TEST(CategoriesFile, DuplicatesCompareTheFirst26ColumnsIgnoringCase) {
    CategoryTexts texts;
    texts[0] = store::categoryListText("Budget", 0);
    texts[1] = store::categoryListText("A name of exactly 25 char", 1);
    struct Case {
        const char* name;
        bool duplicate;
    };
    // Budget2 differs in column 7 and Budge in column 6, where a blank meets the t, so a shared
    // beginning is not enough. The 25-character name leaves just one blank before the index
    // digits, which must not take part in the comparison.
    for (const Case c : {Case{"budget", true}, Case{"BUDGET", true}, Case{"Budget2", false},
                         Case{"Budge", false}, Case{"a NAME of exactly 25 CHAR", true}}) {
        EXPECT_EQ(store::isDuplicateCategory(texts, c.name), c.duplicate) << c.name;
    }
}

TEST(CategoriesFile, TheSixtyFifthCategoryIsRefused) {
    DataDir dir;
    Workstation ws(dir);
    {
        // The count is set straight in the header instead of appending 64 categories. The inner
        // block releases the lock before the append below needs it.
        store::ElectLock lock(ws.elect);
        ws.elect.storeCategoryCount(64);
        ws.elect.flush();
    }
    const Bytes elect = readBytes(dir.electPath());
    const store::AppendedCategory refused = ws.append("One too many");
    EXPECT_EQ(refused.status, Outcome::categoriesFull);
    // The categories file holds no records here, so the refusal can only come from the header's
    // count.
    EXPECT_TRUE(readBytes(dir.catsPath()).empty());
    EXPECT_EQ(readBytes(dir.electPath()), elect);
    EXPECT_EQ(ws.elect.categoryCount(), 64);
}

TEST(CategoriesFile, ABusyHeaderCreatesNothing) {
    DataDir dir;
    Workstation a(dir), b(dir);
    // The lock is held until the end of the test, so a's append runs out its short wait and
    // reports busy.
    store::ElectLock held(b.elect);
    EXPECT_EQ(a.append("Budget").status, Outcome::busy);
    EXPECT_TRUE(readBytes(dir.catsPath()).empty());
    EXPECT_EQ(a.elect.categoryCount(), 0);
}

TEST(CategoriesFile, AShortFileLoadsOnlyWhatItHolds) {
    DataDir dir;
    // Two whole records and 10 bytes of a third, loaded with a count of 5: slot 2 gets the partial
    // text and slot 3 stays empty.
    std::string file = record(store::categoryListText("Zoo", 0)) +
                       record(store::categoryListText("Art", 1)) + "Half a rec";
    writeBytes(dir.catsPath(), Bytes(file.begin(), file.end()));
    CategoriesFile cats;
    const CategoryTexts texts = cats.loadCategories(dir.catsPath(), 5);
    EXPECT_EQ(texts[0], "Zoo                        0");
    EXPECT_EQ(texts[2], "Half a rec");
    EXPECT_FALSE(texts[3].has_value());
    // The list is ordered by text, not by index: Art has index 1 but comes before Zoo with index
    // 0. The index at the end of the text still leads back to the record.
    EXPECT_EQ(store::categoryList(texts),
              (std::vector<std::string>{"Art                        1", "Half a rec",
                                        "Zoo                        0"}));
    // A damaged count beyond 64 loads at most 64.
    EXPECT_NO_THROW(cats.loadCategories(dir.catsPath(), 900));
}

// The scan-all entry is 26 characters followed by -1, so it parses like a category. A text too
// short to reach position 26 gives -1 as well.
TEST(CategoriesFile, TheIndexIsReadFromPosition26) {
    EXPECT_EQ(store::categoryIndexOf(store::categoryListText("Budget", 0)), 0);
    EXPECT_EQ(store::categoryIndexOf(store::categoryListText("Budget", 63)), 63);
    EXPECT_EQ(store::categoryIndexOf(" ** Scan All Categories **-1"), -1);
    EXPECT_EQ(store::categoryIndexOf("short"), -1);
}

} // namespace
