#include "issues/category_select.h"

#include <memory>
#include <string>

#include "issues/new_category_dialog.h"
#include "program/dialog_build.h"
#include "program/workstation.h"
#include "store/categories_file.h"
#include "store/privileges.h"
#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/list_viewer.h"
#include "tv/msgbox.h"
#include "tv/program.h"
#include "tv/scroll_bar.h"

namespace {

// Both carry -1 where a category's text carries its index, and begin with a
// blank, so they sort before every category.
constexpr const char* createEntry = " ** Create a Category **  -1";
constexpr const char* scanAllEntry = " ** Scan All Categories **-1";

// The mode's entry in the category list for as long as the dialog lives,
// removed on every way out.
class SpecialEntry {
  public:
    SpecialEntry(TStringCollection& list, std::string text)
        : list_(list), text_(std::move(text)), inserted_(list_.insert(text_) >= 0) {}
    ~SpecialEntry() {
        if (!inserted_) return;
        const ccIndex at = list_.indexOf(text_);
        if (at >= 0) list_.atFree(at);
    }
    SpecialEntry(const SpecialEntry&) = delete;
    SpecialEntry& operator=(const SpecialEntry&) = delete;
    const std::string& text() const { return text_; }

  private:
    TStringCollection& list_;
    std::string text_;
    bool inserted_;
};

struct SelectDialog {
    std::unique_ptr<TDialog> dialog;
    TListBox* list = nullptr;
};

SelectDialog buildSelectDialog(TStringCollection& categories) {
    SelectDialog d{std::make_unique<TDialog>(TRect(16, 4, 45, 20), "Select Category")};
    addView<TButton>(*d.dialog, TRect(12, 13, 18, 15), "~O~K", cmOK, bfDefault);
    TScrollBar* bar = d.dialog->standardScrollBar(sbVertical | sbHandleKeyboard);
    d.list = addView<TListBox>(*d.dialog, TRect(1, 1, 28, 12), ushort{1}, bar);
    d.list->newList(&categories);
    d.list->select(); // the arrows move through the list at once
    return d;
}

// The result for a chosen entry: its number plus one. A damaged categories
// file may give a text a number that names no category here; such an entry
// chooses none, rather than an index beyond the elect file's lists.
int resultOf(const std::string& chosen, const Workstation& ws) {
    const int index = store::categoryIndexOf(chosen);
    if (index < 0 || index >= ws.elect.categoryCount()) return 0;
    return index + 1;
}

// What the dialog answered, before the common end.
int runSelection(TProgram& app, Workstation& ws, CategoryMode mode) {
    // Categories other workstations created since are listed too.
    ws.followCategoryList();
    const bool browse = mode == CategoryMode::browse;
    const bool noCategories = ws.categoryList.getCount() == 0;
    SpecialEntry special(ws.categoryList, browse ? scanAllEntry : createEntry);
    SelectDialog d = buildDialog([&] { return buildSelectDialog(ws.categoryList); });

    if (browse && noCategories) {
        messageBox(app, "No Categories yet created...", mfWarning | mfOKButton);
        return -1;
    }
    if (runDialog(app, *d.dialog) == cmCancel) return -1;

    if (d.list->focused < 0 || d.list->focused >= ws.categoryList.getCount()) return -1;
    const std::string chosen(ws.categoryList.at(d.list->focused));
    if (browse || chosen != special.text()) return resultOf(chosen, ws);

    if ((ws.currentUser.privileges & store::privCreateCategory) == 0) {
        messageBox(app, "No Create Category privilege....", mfWarning | mfOKButton);
        return 0;
    }
    return createCategory(app, ws);
}

} // namespace

int selectCategory(TProgram& app, Workstation& ws, CategoryMode mode) {
    const int result = runSelection(app, ws, mode);
    ws.categoryCountText = std::to_string(ws.elect.categoryCount());
    ws.redrawInfoPanel();
    return result;
}
