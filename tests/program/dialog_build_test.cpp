/*
 * Drives runDialog with scripted keys: the record fills the dialog's views, and OK copies them
 * back into it. A record whose size differs from the dialog's is refused with an exception and
 * keeps its contents.
 */
#include "program/dialog_build.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "tests/support/ui_fixture.h"
#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/input_line.h"

namespace {

class RunDialogTest : public test_support::WorkstationFixture {
  protected:
    // One input line whose record is 8 bytes, and an OK button.
    std::unique_ptr<TDialog> lineDialog() {
        auto dialog = std::make_unique<TDialog>(TRect(10, 5, 40, 12), "Line");
        addView<TInputLine>(*dialog, TRect(2, 2, 12, 3), 8);
        addView<TButton>(*dialog, TRect(2, 4, 12, 6), "O~K~", cmOK, bfDefault);
        return dialog;
    }
};

TEST_F(RunDialogTest, TheRecordGoesInAndComesBackAfterOk) {
    const std::unique_ptr<TDialog> dialog = lineDialog();
    char line[8] = "abc";
    // The keys are queued before the run. End moves the cursor past "abc", so "de" is appended;
    // Enter presses the default button.
    screen.key(kbEnd).text("de").key(kbEnter);
    EXPECT_EQ(test_support::runScripted([&] { return runDialog(app, *dialog, line); }), cmOK);
    EXPECT_EQ(std::string(line), "abcde");
}

TEST_F(RunDialogTest, ARecordOfAnotherSizeIsRefusedBeforeTheRun) {
    const std::unique_ptr<TDialog> dialog = lineDialog();
    // One byte more than the dialog's 8; the integer below is 2 bytes.
    char longer[9] = "abc";
    EXPECT_THROW(runDialog(app, *dialog, longer), std::logic_error);
    EXPECT_EQ(std::string(longer), "abc");
    std::uint16_t shorter = 7;
    EXPECT_THROW(runDialog(app, *dialog, shorter), std::logic_error);
    EXPECT_EQ(shorter, 7);
}

} // namespace
