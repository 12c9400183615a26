/*
 * Drives a password field in a small dialog with queued keys and checks its two states: captured,
 * which holds the characters typed, and the field's own text, which holds an asterisk for each of
 * them. Keys are queued before the dialog runs, so a test queues earlier keys first and then calls
 * a helper. One helper ends with Enter and needs cmOK back, the other reads the screen while the
 * dialog is still open.
 */
#include "accounts/password_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "program/dialog_build.h"
#include "tests/support/ui_fixture.h"
#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/keys.h"

namespace {

class PasswordLineTest : public test_support::WorkstationFixture {
  protected:
    PasswordLineTest() {
        // bfDefault lets Enter in the field press OK, which is how enter closes the dialog.
        dialog->insert(new TButton(TRect(2, 3, 10, 5), "~O~K", cmOK, bfDefault));
        field = new TPasswordLine(TRect(2, 1, 18, 2));
        dialog->insert(field);
        field->select();
    }
    // Runs the dialog over what was typed, closed with Enter.
    void enter(const std::string& typed) {
        screen.text(typed);
        screen.key(kbEnter);
        ASSERT_EQ(runDialog(app, *dialog), cmOK);
    }
    // The field as shown (the dialog stays on screen while input runs out).
    std::string shown(const std::string& typed) {
        screen.text(typed);
        runUntilInputEnds([&] { runDialog(app, *dialog); });
        // Column 13 is the dialog's 10, plus the field's 2, plus the blank cell an input line
        // draws before its text.
        return screen.region(13, 3, 28, 4);
    }

    std::unique_ptr<TDialog> dialog = std::make_unique<TDialog>(TRect(10, 1, 40, 8), "Test");
    TPasswordLine* field = nullptr;
};

TEST_F(PasswordLineTest, ShowsAsterisksAndCapturesWhatIsTyped) {
    EXPECT_EQ(shown("Se cr3t"), "*******");
    EXPECT_EQ(field->captured, "Se cr3t");
    EXPECT_EQ(field->text(), "*******");
}

TEST_F(PasswordLineTest, BackspaceDropsTheLastCharacter) {
    for (const ushort backspace : {ushort(kbBack), ushort(kbCtrlBack)}) {
        // What was typed outlasts a run of the dialog, so both states are emptied before the
        // second key is tried.
        field->clearCaptured();
        field->setText("");
        screen.text("ab").key(backspace);
        enter("c");
        EXPECT_EQ(field->captured, "ac") << std::hex << backspace;
        EXPECT_EQ(field->text(), "**") << std::hex << backspace;
    }
}

TEST_F(PasswordLineTest, KeepsTwelveCharactersAndShowsTwelveAsterisks) {
    EXPECT_EQ(shown("abcdefghijklmnop"), "************");
    EXPECT_EQ(field->captured, "abcdefghijkl");
}

TEST_F(PasswordLineTest, BackspaceOnAnEmptyFieldIsHarmless) {
    screen.key(kbBack).key(kbBack);
    enter("x");
    EXPECT_EQ(field->captured, "x");
}

TEST_F(PasswordLineTest, ClearCapturedEmptiesTheText) {
    enter("secret");
    field->clearCaptured();
    EXPECT_TRUE(field->captured.empty());
}

} // namespace
