/*
 * Runs the category dialog on a scripted screen: keys are queued first, then the selection is
 * called and takes them. Tests that need the return value queue enough keys to close the dialogs.
 * Tests that compare a drawn box let the keys run out while it is still open, and call the
 * selection again with more keys if they also want its result. The result is -1 for a cancel or
 * for nothing to browse, 0 for all categories or for none chosen, and otherwise the category's
 * index plus one. The checks then cover the workstation's list and texts, the panel's count and
 * the categories file.
 */
#include "issues/category_select.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "store/categories_file.h"
#include "store/privileges.h"
#include "tests/support/ui_fixture.h"
#include "tv/keys.h"

namespace {

class CategorySelectTest : public test_support::WorkstationFixture {
  protected:
    // Logs the workstation in as account 1 with just the privilege to create categories, so a
    // refusal in a test comes from what that test changes. The panel's redraw is replaced by a
    // counter.
    CategorySelectTest() {
        logInFiles(*ws);
        ws->currentUser = CurrentUser{1, "Joan Smith", store::privCreateCategory};
        ws->redrawInfoPanel = [this] { ++redraws; };
    }

    // What the log-in leaves open and loaded.
    static void logInFiles(Workstation& w) {
        // The elect file has to be opened first, because its category count is passed to the
        // loading of the categories file.
        w.elect.openElectFile(w.paths.electsPath, w.fileOptions);
        w.setCategoryTexts(
            w.categories.loadCategories(w.paths.catsPath, w.elect.categoryCount(), w.fileOptions));
    }
    // Appends a category without going through the dialog. A failed ASSERT leaves only this
    // helper, not the calling test.
    static void addCategory(Workstation& w, const std::string& name) {
        const auto added = w.appendCategory(name);
        ASSERT_EQ(added.status, store::Outcome::done);
    }

    int select(CategoryMode mode) { return selectCategory(app, *ws, mode); }
    void selectUntilInputEnds(CategoryMode mode) {
        // The result of the selection is dropped, as the run stops inside an open dialog; what
        // counts is the screen it leaves.
        runUntilInputEnds([&] { select(mode); });
    }
    std::string catsFile() const { return test_support::readText(ws->paths.catsPath); }
    // Enter on the special entry, then the name typed in "New Category".
    void typeNewCategory(const std::string& name) { screen.key(kbEnter).text(name).key(kbEnter); }

    // Counts calls of redrawInfoPanel; a selection adds one even when it is canceled.
    int redraws = 0;

    // Where the selection box stands on the 80 by 25 screen.
    inline static const TRect selectionBox{16, 5, 45, 21};
};

TEST_F(CategorySelectTest, BrowsingWithoutCategoriesOnlyWarns) {
    selectUntilInputEnds(CategoryMode::browse);
    EXPECT_SCREEN_AT(screen, messageBoxArea, R"(
╔═[■]══════════ Warning ═══════════════╗
║                                      ║
║     No Categories yet created...     ║
║                                      ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)");
    EXPECT_FALSE(shows("Select Category"));
    // The first run stopped with the warning still open and gave no result. This Enter closes the
    // warning of a second run, which can then return -1.
    screen.key(kbEnter);
    EXPECT_EQ(select(CategoryMode::browse), -1);
    EXPECT_EQ(ws->categoryList.getCount(), 0);
}

TEST_F(CategorySelectTest, CreateModeWithoutCategoriesListsOnlyTheCreateEntry) {
    selectUntilInputEnds(CategoryMode::create);
    EXPECT_SCREEN_AT(screen, selectionBox, R"(
╔═[■]═ Select Category ═════╗
║  ** Create a Category **  ▲
║                           ▒
║                           ▒
║                           ▒
║                           ▒
║                           ▒
║                           ▒
║                           ▒
║                           ▒
║                           ▒
║                           ▒
║                           ▒
║            OK  ▄          ▒
║            ▀▀▀▀▀          ▼
╚═══════════════════════════╝
)");
    EXPECT_EQ(ws->categoryList.getCount(), 0); // the entry lives only as long as the dialog

    // The entry asks for the new category's name.
    screen.key(kbEnter).text("Roads");
    // No Enter follows the typed name, so the input ends with "Roads" still in the field and the
    // box stays on the screen for the comparison.
    selectUntilInputEnds(CategoryMode::create);
    EXPECT_SCREEN_AT(screen, TRect(14, 11, 64, 23), R"(
╔═[■]═════════════ New Category ═════════════════╗
║                                                ║
║                                                ║
║    Please enter a name for the new category:   ║
║                                                ║
║      Roads                                     ║
║                                                ║
║                                                ║
║                                                ║
║             OK  ▄                              ║
║             ▀▀▀▀▀                              ║
╚════════════════════════════════════════════════╝
)");
}

// The special entry has the focus when the dialog opens, so Enter alone picks it and gives 0. The
// count of 1 afterwards shows that this entry was taken out of the list again.
TEST_F(CategorySelectTest, OkAtOnceInBrowseModeMeansAllCategories) {
    addCategory(*ws, "Roads");
    screen.key(kbEnter);
    EXPECT_EQ(select(CategoryMode::browse), 0);
    EXPECT_EQ(ws->categoryList.getCount(), 1);
}

// The list is sorted by name below the special entry, so Parks stands above Roads though it was
// created later. One Down reaches Parks, index 1, result 2; two Downs reach Roads, index 0, result
// 1. Both modes give the same numbers.
TEST_F(CategorySelectTest, TheChosenEntryGivesItsIndexNotItsPlace) {
    addCategory(*ws, "Roads"); // index 0, shown last
    addCategory(*ws, "Parks"); // index 1
    struct Case {
        CategoryMode mode;
        int downs;
        int result;
    };
    const Case cases[] = {{CategoryMode::browse, 1, 2},
                          {CategoryMode::browse, 2, 1},
                          {CategoryMode::create, 1, 2},
                          {CategoryMode::create, 2, 1}};
    for (const Case& c : cases) {
        for (int i = 0; i < c.downs; ++i)
            screen.key(kbDown);
        screen.key(kbEnter);
        EXPECT_EQ(select(c.mode), c.result);
    }
    EXPECT_EQ(ws->categoryList.getCount(), 2);
}

// A categories file whose text carries a number beyond the categories
// (damage): choosing it chooses no category in either mode, from the first
// number past the last category (the category count itself) on.
TEST_F(CategorySelectTest, AnEntryNumberedBeyondTheCategoriesChoosesNone) {
    addCategory(*ws, "Roads"); // the category count is 1
    for (const char* number : {"99", " 1"}) {
        SCOPED_TRACE(number);
        {
            // Opening for both reading and writing keeps the file's contents, where writing alone
            // would empty it. The inner block closes the stream, so the changed bytes are in the
            // file before the log-in below reads it again.
            std::fstream cats(ws->paths.catsPath, std::ios::in | std::ios::out | std::ios::binary);
            // The name fills the first 26 bytes of a record and the number the two after it, so
            // this overwrites the number of Roads.
            cats.seekp(26);
            cats.write(number, 2);
        }
        logInFiles(*ws);
        for (CategoryMode mode : {CategoryMode::browse, CategoryMode::create}) {
            // One Down passes the special entry and lands on the damaged one. Taken at its word,
            // "99" would give 100 and " 1" would give 2; the expected answer is 0.
            screen.key(kbDown).key(kbEnter);
            EXPECT_EQ(select(mode), 0);
        }
    }
}

// The 17 letters and blanks left after trimming are padded to 26, and the index follows
// right-aligned in two places. In the file a zero byte and a newline end the record, which makes
// 30 bytes. Index 0 is returned as 1.
TEST_F(CategorySelectTest, NewCategoryIsTrimmedPaddedAndNumbered) {
    typeNewCategory("   Roads and Bridges \t ");
    EXPECT_EQ(select(CategoryMode::create), 1);
    const std::string text = "Roads and Bridges          0";
    ASSERT_TRUE(ws->categoryTexts[0]);
    EXPECT_EQ(*ws->categoryTexts[0], text);
    EXPECT_EQ(catsFile(), text + std::string(1, '\0') + "\n");
    ASSERT_EQ(ws->categoryList.getCount(), 1);
    EXPECT_EQ(ws->categoryList.at(0), text);
    EXPECT_EQ(ws->categoryCountText, "1");
    EXPECT_EQ(redraws, 1);
}

TEST_F(CategorySelectTest, SameNameInOtherCaseIsRefused) {
    addCategory(*ws, "Roads");
    typeNewCategory("rOADS");
    selectUntilInputEnds(CategoryMode::create);
    EXPECT_SCREEN_AT(screen, messageBoxArea, R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║           Duplicate name...          ║
║                                      ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)");
    // The first run ended inside the error box. The same keys are typed again, with an Enter to
    // close the box, to see the selection return 0 and the count stay at 1.
    typeNewCategory("rOADS");
    screen.key(kbEnter);
    EXPECT_EQ(select(CategoryMode::create), 0);
    EXPECT_EQ(ws->elect.categoryCount(), 1);
    EXPECT_EQ(ws->categoryCountText, "1");
}

// Topics A to J take the indexes 0 to 9. The next one gets 10, which fills both places of the
// number, and the result is 11.
TEST_F(CategorySelectTest, EleventhCategoryIsNumberedTen) {
    for (int i = 0; i < 10; ++i)
        addCategory(*ws, "Topic " + std::string(1, static_cast<char>('A' + i)));
    typeNewCategory("Zoning");
    EXPECT_EQ(select(CategoryMode::create), 11);
    ASSERT_TRUE(ws->categoryTexts[10]);
    EXPECT_EQ(ws->categoryTexts[10]->substr(26), "10");
    EXPECT_EQ(ws->categoryCountText, "11");
}

// The other workstation appends Parks after this one has loaded its lists. The new category must
// therefore be numbered from the files as they are now: Roads gets index 1 and result 2, not index
// 0. Parks also turns up in this workstation's texts, list and count.
TEST_F(CategorySelectTest, CategoryCreatedElsewhereKeepsItsIndex) {
    auto other = makeWorkstation();
    logInFiles(*other);
    addCategory(*other, "Parks"); // index 0, unknown here
    typeNewCategory("Roads");
    EXPECT_EQ(select(CategoryMode::create), 2);
    ASSERT_TRUE(ws->categoryTexts[0] && ws->categoryTexts[1]);
    EXPECT_EQ(ws->categoryTexts[0]->substr(0, 5), "Parks");
    EXPECT_EQ(ws->categoryTexts[1]->substr(0, 5), "Roads");
    EXPECT_EQ(ws->categoryList.getCount(), 2);
    EXPECT_EQ(ws->categoryCountText, "2");
}

// The account holds all privileges but the one needed. The dialog still offers the special entry,
// and the warning comes once it is chosen.
TEST_F(CategorySelectTest, CreatingNeedsThePrivilege) {
    ws->currentUser.privileges =
        static_cast<std::uint16_t>(store::allPrivileges & ~store::privCreateCategory);
    screen.key(kbEnter);
    selectUntilInputEnds(CategoryMode::create);
    EXPECT_SCREEN_AT(screen, messageBoxArea, R"(
╔═[■]══════════ Warning ═══════════════╗
║                                      ║
║   No Create Category privilege....   ║
║                                      ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)");
    // The first Enter picks the special entry again, the second closes the warning.
    screen.key(kbEnter).key(kbEnter);
    EXPECT_EQ(select(CategoryMode::create), 0);
    EXPECT_EQ(ws->elect.categoryCount(), 0);
}

TEST_F(CategorySelectTest, NamesKeepLettersFrom128UpAndLoseBlanksAtBothEnds) {
    // "Caf\x82" is "Café" in code page 437; 0x82 was taken for a blank.
    screen.key(kbEnter).text(std::string("  Caf\x82  ")).key(kbEnter);
    EXPECT_EQ(select(CategoryMode::create), 1);
    ASSERT_TRUE(ws->categoryTexts[0]);
    // The name begins at the first byte, so the leading blanks are gone; the two blanks after the
    // last letter belong to the padding.
    EXPECT_EQ(ws->categoryTexts[0]->substr(0, 6), "Caf\x82  ");
}

// A blank name ends as 0, no category chosen, while Esc in the name box ends as -1, like a cancel
// of the list itself.
TEST_F(CategorySelectTest, NothingIsCreatedWithoutAName) {
    struct Case {
        const char* what;
        std::string name;
        ushort closing;
        int result;
    };
    const Case cases[] = {{"blanks only", "    ", kbEnter, 0},
                          {"new category canceled", "Roads", kbEsc, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen.key(kbEnter).text(c.name).key(c.closing);
        EXPECT_EQ(select(CategoryMode::create), c.result);
        // No key may be left over: the selection has to take the whole script before it returns.
        EXPECT_EQ(screen.pending(), 0U);
    }
    EXPECT_EQ(ws->elect.categoryCount(), 0);
    EXPECT_TRUE(catsFile().empty());
}

TEST_F(CategorySelectTest, CancelAnswersMinusOneAndStillUpdatesThePanel) {
    addCategory(*ws, "Roads");
    for (CategoryMode mode : {CategoryMode::create, CategoryMode::browse}) {
        screen.key(kbEsc);
        EXPECT_EQ(select(mode), -1);
        EXPECT_EQ(screen.pending(), 0U);
    }
    // One redraw for each of the two canceled runs.
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(ws->categoryList.getCount(), 1);
}

// The input ends while the list is open, so no button ever closes the dialog. The special entry
// must leave the shared list on this path too, or a later dialog would show it among the
// categories.
TEST_F(CategorySelectTest, SpecialEntryIsRemovedWhenTheRunIsCutShort) {
    addCategory(*ws, "Roads");
    selectUntilInputEnds(CategoryMode::browse);
    EXPECT_SCREEN_AT(screen, selectionBox, R"(
╔═[■]═ Select Category ═════╗
║  ** Scan All Categories **▲
║ Roads                     ■
║                           ▒
║                           ▒
║                           ▒
║                           ▒
║                           ▒
║                           ▒
║                           ▒
║                           ▒
║                           ▒
║                           ▒
║            OK  ▄          ▒
║            ▀▀▀▀▀          ▼
╚═══════════════════════════╝
)");
    ASSERT_EQ(ws->categoryList.getCount(), 1);
    EXPECT_EQ(ws->categoryList.at(0).substr(0, 5), "Roads");
}

} // namespace
