#pragma once
// Support for the elect and categories file tests: a fresh data directory
// removed with everything in it, whole-file bytes, raw record access, and
// new issues made the way the issue form makes them.

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "store/categories_file.h"
#include "store/elect_file.h"

namespace elect_test {

using test_support::Bytes;

class DataDir : public test_support::ScratchDir {
  public:
    std::string electPath() const { return file("bl_elects.dat"); }
    std::string catsPath() const { return file("bl_cats.dat"); }
};

using test_support::readBytes;
using test_support::writeBytes;

inline std::uint16_t u16At(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

inline void setU16At(Bytes& bytes, std::size_t offset, std::uint16_t value) {
    bytes.at(offset) = static_cast<std::uint8_t>(value & 0xFF);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

// Offset of a field of record n.
inline std::size_t at(std::uint32_t n, std::size_t field) {
    return static_cast<std::size_t>(store::electRecordOffset(n)) + field;
}

inline store::ElectRecordBuffer recordIn(const Bytes& bytes, std::uint32_t n) {
    store::ElectRecordBuffer record;
    std::memcpy(record.bytes().data(), bytes.data() + at(n, 0), store::electRecordSize);
    return record;
}

// Header field offsets.
constexpr std::size_t lastRecordAt = 0, categoryCountAt = 2, settledHeadAt = 260,
                      settledTailAt = 262, settledCountAt = 264, activeCountAt = 266;
constexpr std::size_t listHeadAt(std::size_t c) {
    return 4 + 2 * c;
}
constexpr std::size_t listTailAt(std::size_t c) {
    return 132 + 2 * c;
}

// A short bounded wait, so a refused lock is known at once.
inline platform::WaitPolicy shortWait() {
    using std::chrono::milliseconds;
    return platform::WaitPolicy{milliseconds{30}, milliseconds{1}, milliseconds{5}};
}

// The real system calls with the short wait.
inline store::FileOptions shortWaitOptions() {
    return store::FileOptions{&platform::SysCalls::real(), shortWait()};
}

// A new issue as the issue form fills it: all zero, then filled.
inline store::IssueRecord draftIssue(std::uint16_t category, const std::string& text,
                                     std::uint16_t kind = store::kindYesNo) {
    store::IssueRecord issue{};
    issue.category = category;
    issue.kind = kind;
    issue.outcomeCount = kind == store::kindSelection ? 5 : 1;
    issue.winningOutcome = 1;
    issue.votesPerVoter = 1;
    store::setDateHour(issue.startHour, "2024/01/01-00");
    store::setDateHour(issue.endHour, "2024/12/31-00");
    store::setDateHour(issue.settleHour, "2024/12/31-00");
    store::setIssueText(issue, text);
    return issue;
}

inline std::uint16_t newIssue(store::ElectFile& elect, std::uint16_t category,
                              const std::string& text = "Question",
                              std::uint16_t kind = store::kindYesNo) {
    return elect.linkNewIssue(draftIssue(category, text, kind)).issueNumber;
}

// Categories 0 to count - 1, named "Category <i>", created as the dialog does.
inline void makeCategories(store::ElectFile& elect, const DataDir& dir, int count) {
    store::CategoriesFile cats;
    store::CategoryTexts texts = cats.loadCategories(dir.catsPath(), elect.categoryCount());
    for (int i = 0; i < count; ++i)
        cats.appendCategory(elect, texts, "Category " + std::to_string(i));
}

} // namespace elect_test
