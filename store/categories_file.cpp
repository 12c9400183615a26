/*
 * Keeps the categories as fixed-size records whose position is the category's number, and turns
 * them into list texts: the name padded to a fixed width, then two columns of number. Loading
 * opens the file and reads up to the caller's count of records; appending needs that open file and
 * works under the elect file's lock. There it rereads count and texts, refuses a full list or a
 * duplicate, writes the record, and only then raises the count.
 */
#include "store/categories_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/file_error.h"

namespace store {

namespace {

constexpr std::size_t categoryRecordSize = sizeof(CategoryRecord);
constexpr std::size_t listTextLength = categoryNameWidth + 2;

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

CategoryRecord recordOf(const std::string& listText) {
    CategoryRecord record{};
    std::memcpy(&record, listText.data(), std::min(listText.size(), listTextLength));
    record.nul = '\0';
    record.lineFeed = '\n';
    return record;
}

} // namespace

std::string categoryListText(std::string_view name, std::size_t index) {
    std::string text(name.substr(0, maxCategoryName));
    text.resize(categoryNameWidth, ' ');
    char number[8];
    // Two columns, blank-padded: index 7 gives a blank and 7, index 42 gives 42. The remainder
    // keeps the text at its fixed width, so 100 would read as 0.
    std::snprintf(number, sizeof number, "%2u", static_cast<unsigned>(index % 100));
    return text + number;
}

std::string unknownCategoryName(std::size_t index) {
    return "category #" + std::to_string(index);
}

// Reads the number back from its two columns: a blank and 7 give 7, 42 gives 4 * 10 + 2. A text
// that is too short or has no number there gives -1.
int categoryIndexOf(std::string_view listText) {
    if (listText.size() < listTextLength) return -1;
    const std::string_view digits = listText.substr(categoryNameWidth, 2);
    if (digits[1] < '0' || digits[1] > '9') return -1;
    int value = digits[1] - '0';
    if (digits[0] >= '0' && digits[0] <= '9')
        value += 10 * (digits[0] - '0');
    else if (digits[0] != ' ')
        return -1;
    return value;
}

bool isDuplicateCategory(const CategoryTexts& texts, std::string_view name) {
    // The same cut and padding as in the list texts makes the lengths comparable; the 0 is
    // arbitrary, since the number columns are dropped.
    const std::string wanted = categoryListText(name, 0).substr(0, categoryNameWidth);
    return std::any_of(texts.begin(), texts.end(), [&](const std::optional<std::string>& text) {
        return text &&
               sameIgnoringCase(std::string_view(*text).substr(0, categoryNameWidth), wanted);
    });
}

std::vector<std::string> categoryList(const CategoryTexts& texts) {
    std::vector<std::string> list;
    for (const auto& text : texts)
        if (text) list.push_back(*text);
    // Sorted by bytes, so a position in the list is not the category's index; categoryIndexOf
    // recovers that from the text.
    std::sort(list.begin(), list.end());
    return list;
}

CategoryTexts CategoriesFile::loadCategories(const std::string& path, std::uint16_t categoryCount,
                                             const FileOptions& options) {
    // A file already open is kept, whatever path comes in. One still closed after this gives empty
    // texts here and makes appendCategory throw.
    if (!file_.isOpen())
        file_ =
            platform::SharedFile::tryOpen(path, platform::OpenMode::createIfMissing, *options.sys);
    return readTexts(categoryCount);
}

CategoryTexts CategoriesFile::readTexts(std::uint16_t categoryCount) const {
    CategoryTexts texts;
    if (!file_.isOpen()) return texts;
    const std::size_t count = std::min<std::size_t>(categoryCount, maxCategories);
    for (std::size_t i = 0; i < count; ++i) {
        std::array<char, categoryRecordSize> record{};
        std::size_t got = 0;
        try {
            got = file_.readAt(i * categoryRecordSize, std::as_writable_bytes(std::span(record)));
        } catch (const platform::FileError&) {
            continue; // an unreadable record leaves its entry empty
        }
        if (got == 0) continue;
        // A short record is used as far as it goes; the text ends at the
        // line feed or the NUL, whichever comes first.
        record.back() = '\n';
        const auto end = std::find_if(record.begin(), record.end(),
                                      [](char c) { return c == '\n' || c == '\0'; });
        texts[i] = std::string(record.begin(), end);
    }
    return texts;
}

AppendedCategory CategoriesFile::appendCategory(ElectFile& elect, CategoryTexts& texts,
                                                std::string_view name) {
    if (name.empty()) throw std::invalid_argument("empty category name");
    if (!file_.isOpen()) throw CategoryWriteError();

    ElectLock lock(elect);
    if (!lock.held()) return AppendedCategory{Outcome::busy, 0, {}};
    const std::uint16_t n = elect.readElectHeader().value().categoryCount;
    if (n >= maxCategories) {
        // Even a refusal passes on the count just read under the lock.
        elect.setCategoryCount(n);
        return AppendedCategory{Outcome::categoriesFull, 0, {}};
    }
    // Other workstations may have created categories since our log-in.
    texts = readTexts(n);
    elect.setCategoryCount(n);
    if (isDuplicateCategory(texts, name)) return AppendedCategory{Outcome::duplicate, 0, {}};

    const std::string text = categoryListText(name, n);
    const CategoryRecord record = recordOf(text);
    // Written and flushed before the count is raised: a failure here leaves the old count, so the
    // slot stays uncounted and the next append can take it.
    try {
        file_.writeAt(static_cast<std::uint64_t>(n) * categoryRecordSize,
                      platform::bytesOf(record));
        file_.flush();
    } catch (const platform::FileError&) {
        throw CategoryWriteError();
    }
    // The raised count makes it a category, and carries its history record.
    const std::uint16_t count = static_cast<std::uint16_t>(n + 1);
    elect.storeNewCategory(n, std::string(name.substr(0, maxCategoryName)));
    elect.flush();
    lock.commit();

    // The new entry joins the caller's texts only after the commit, so an exception before it adds
    // none.
    texts[n] = text;
    elect.setCategoryCount(count);
    return AppendedCategory{Outcome::done, n, text};
}

} // namespace store
