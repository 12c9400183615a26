#pragma once
// bl_cats.dat: the name of every category, record i for category i. The
// number of categories lives in the elect header (categoryCount), and a new
// category takes its index from there, under the header lock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shared_file.h"
#include "store/elect_file.h"
#include "store/file_options.h"
#include "store/store_error.h"

namespace store {

// CategoryRecord
//  offset | size | field
//       0 |   26 | name      1 to 25 characters, padded with blanks
//      26 |    2 | index     decimal, "%2d": " 0" to "63"
//      28 |    1 | nul       NUL, ending the list text (bytes 0 to 27)
//      29 |    1 | lineFeed  0x0A
struct CategoryRecord {
    std::array<char, 26> name;
    std::array<char, 2> index;
    char nul;
    char lineFeed;
};
static_assert(sizeof(CategoryRecord) == 30);
static_assert(offsetof(CategoryRecord, index) == 26);
static_assert(offsetof(CategoryRecord, nul) == 28);
static_assert(offsetof(CategoryRecord, lineFeed) == 29);

inline constexpr std::size_t categoryNameWidth = 26;
inline constexpr std::size_t maxCategoryName = 25;

// Entry i: the list text of category i; empty beyond the loaded count or
// where the file holds no record.
using CategoryTexts = std::array<std::optional<std::string>, maxCategories>;

// The list text of a category: name padded with blanks to 26 columns (cut to
// 25 characters), then the index in the form "%2d".
std::string categoryListText(std::string_view name, std::size_t index);
// What stands for a category whose text is not known here (a damaged record,
// or a category created elsewhere since the log-in): "category #n".
std::string unknownCategoryName(std::size_t index);
// The number at position 26 of a list text: the category index, -1 for the
// dialogs' special entries, or -1 when there is no number.
int categoryIndexOf(std::string_view listText);
// True when the first 26 characters of name's list text match a loaded
// category's, ignoring letter case.
bool isDuplicateCategory(const CategoryTexts& texts, std::string_view name);
// The loaded texts in the order the category lists show them (byte-wise).
std::vector<std::string> categoryList(const CategoryTexts& texts);

// A category record could not be written: the category was not created.
class CategoryWriteError : public StoreError {
  public:
    CategoryWriteError() : StoreError("Unable to write categories file.") {}
};

struct AppendedCategory {
    // done, duplicate (another workstation has created the name meanwhile),
    // categoriesFull or busy (the elect file's header lock stayed busy)
    Outcome status = Outcome::done;
    std::uint16_t index = 0; // when created
    std::string text;        // its list text, when created
};

class CategoriesFile {
  public:
    // Opens path (creating it when missing) unless it is open already, then
    // answers the list texts of categories 0 to categoryCount - 1 that the
    // file holds (at most 64). A file that cannot be opened loads nothing.
    CategoryTexts loadCategories(const std::string& path, std::uint16_t categoryCount,
                                 const FileOptions& options = {});
    bool isOpen() const noexcept { return file_.isOpen(); }

    // Creates the category name (as the dialog prepared it: trimmed, 1 to 25
    // characters) with the index categoryCount read under the header lock.
    // The record is on disk before the count that makes it a category; the
    // elect change that raises the count records the creation in the
    // history (name, number, the workstation's account), so neither lands
    // without the other.
    // texts is brought up to date with the file, the new category included,
    // and the workstation's category count follows.
    // Throws CategoryWriteError, ElectWriteError.
    AppendedCategory appendCategory(ElectFile& elect, CategoryTexts& texts, std::string_view name);

  private:
    CategoryTexts readTexts(std::uint16_t categoryCount) const;

    platform::SharedFile file_;
};

} // namespace store
