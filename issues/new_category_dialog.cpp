/*
 * Asks for a category name, trims it, and stores it unless this workstation already knows it. The
 * store makes its own check afterwards, because another workstation may have added the same name
 * since. createCategory answers -1 on cancel, 0 when nothing was stored, and otherwise the new
 * index plus one.
 */
#include "issues/new_category_dialog.h"

#include <memory>

#include "program/dialog_build.h"
#include "program/elect_failure_box.h"
#include "program/workstation.h"
#include "store/categories_file.h"
#include "store/outcome_text.h"
#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/input_line.h"
#include "tv/label.h"
#include "tv/msgbox.h"
#include "tv/program.h"

namespace {

constexpr int nameCapacity = 26; // 25 characters and the terminator

// The name field is a view inside dialog, so the pointer is good only while dialog lives.
struct NewCategoryDialog {
    std::unique_ptr<TDialog> dialog;
    TInputLine* name = nullptr;
};

NewCategoryDialog buildNewCategoryDialog() {
    NewCategoryDialog d{std::make_unique<TDialog>(TRect(14, 10, 64, 22), "New Category")};
    addView<TButton>(*d.dialog, TRect(13, 9, 19, 11), "~O~K", cmOK, bfDefault);
    // Made before its label, which needs the pointer to link to the field.
    d.name = addView<TInputLine>(*d.dialog, TRect(6, 5, 32, 6), nameCapacity);
    addView<TLabel>(*d.dialog, TRect(4, 3, 46, 4),
                    "Please enter a name for the new category:", d.name);
    d.name->select();
    return d;
}

// Stores the category; the index is the count read under the header lock,
// so another workstation's new categories are never overwritten.
int appendCategory(TProgram& app, Workstation& ws, const std::string& name) {
    try {
        const store::AppendedCategory added = ws.appendCategory(name);
        // Adding one keeps 0 free to mean that nothing was stored: index 0 is answered as 1.
        if (added.status == store::Outcome::done) return added.index + 1;
        if (added.status == store::Outcome::duplicate)
            messageBox(app, store::outcomeText(store::Outcome::duplicate), mfError | mfOKButton);
        else // categoriesFull or busy
            messageBox(app, store::outcomeText(added.status), mfWarning | mfOKButton);
        return 0;
    } catch (const store::ElectFailure& e) {
        failElect(app, e);
    } catch (const store::StoreError& e) {
        messageBox(app, e.what(), mfError | mfOKButton);
    }
    return 0;
}

} // namespace

std::string trimCategoryName(std::string_view typed) {
    // Blanks and control characters go from both ends; codes from 128 up are
    // letters of code page 437 ("Caf\x82" keeps its last letter).
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    // Testing for empty first matters for a name of blanks alone, since back and front need at
    // least one character.
    while (!typed.empty() && blank(typed.back()))
        typed.remove_suffix(1);
    while (!typed.empty() && blank(typed.front()))
        typed.remove_prefix(1);
    return std::string(typed);
}

int createCategory(TProgram& app, Workstation& ws) {
    NewCategoryDialog d = buildDialog(buildNewCategoryDialog);
    if (runDialog(app, *d.dialog) == cmCancel) return -1;
    const std::string name = trimCategoryName(d.name->text());
    // A blank name ends the dialog without a message.
    if (name.empty()) return 0;
    if (store::isDuplicateCategory(ws.categoryTexts, name)) {
        messageBox(app, store::outcomeText(store::Outcome::duplicate), mfError | mfOKButton);
        return 0;
    }
    return appendCategory(app, ws, name);
}
