// The categories held against their creation records: all of them when the
// history began with the directory, those after the first recorded when it
// began later.

#include "store/history_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "store/categories_file.h"
#include "tests/support/history_chain.h"

namespace {

using test_support::historyEvent;

// hadData tells the two beginnings apart: false for a history begun with the directory, true for
// one begun over data already there.
store::HistoryEvent startOf(bool hadData) {
    store::StartBody start;
    start.hadData = hadData;
    return historyEvent(store::HistoryKind::start, store::encodeStart(start));
}

// The creation of category n is one change of its name from empty to the given text, so the record
// carries both the number and the name that the check compares.
store::HistoryEvent created(std::uint16_t n, const std::string& name) {
    return historyEvent(store::HistoryKind::categoryCreated,
                        store::encodeSubjectChanges(store::SubjectChanges{
                            n, {{store::HistoryField::categoryName, {}, name}}}));
}

// Categories "Roads", "Parks" and "Lanes", the header counting them.
store::DataSnapshot threeCategories() {
    store::DataSnapshot snapshot;
    // One record is enough, since its header is where the category count is kept; the count must
    // agree with the three categories added below.
    snapshot.records.resize(1);
    snapshot.records[0].header().categoryCount = 3;
    std::uint16_t n = 0;
    for (const char* name : {"Roads", "Parks", "Lanes"}) {
        // The length 2 is given because the literal begins with a zero byte: without it the string
        // would end there and add nothing. The numbers run with the names: Roads 0, Parks 1, Lanes
        // 2.
        const std::string text = store::categoryListText(name, n++) + std::string("\0\n", 2);
        store::CategoryRecord record{};
        // The copy takes a whole record's bytes, so the text with its two closing bytes must be at
        // least as long as the record.
        std::memcpy(&record, text.data(), sizeof record);
        snapshot.categories.push_back(record);
    }
    return snapshot;
}

// In a history begun later, the first recorded creation sets where the demand starts. With Lanes
// (2) alone recorded, 0 and 1 are excused; with Roads (0) and Lanes (2) recorded, Parks (1) lies
// after the first and is a fault.
TEST(HistoryCheck, EachCategoryNeedsItsCreationFromWhereTheHistoryBegan) {
    const struct {
        const char* name;
        std::vector<store::HistoryEvent> events;
        std::vector<std::string> faults;
    } cases[] = {
        {"begun with the directory, all recorded",
         {startOf(false), created(0, "Roads"), created(1, "Parks"), created(2, "Lanes")},
         {}},
        {"begun with the directory, the first unrecorded",
         {startOf(false), created(1, "Parks"), created(2, "Lanes")},
         {"bl_history.dat: category 0 \"Roads\" has no record of its creation"}},
        {"begun later, the last recorded", {startOf(true), created(2, "Lanes")}, {}},
        {"begun later, none recorded", {startOf(true)}, {}},
        {"begun later, one after the first recorded missing",
         {startOf(true), created(0, "Roads"), created(2, "Lanes")},
         {"bl_history.dat: category 1 \"Parks\" has no record of its creation"}},
        {"a name that is not the file's",
         {startOf(true), created(2, "Lakes")},
         {"bl_history.dat: category 2 is \"Lanes\", its recorded creation \"Lakes\""}},
        {"a creation the files lack",
         {startOf(true), created(2, "Lanes"), created(3, "Woods")},
         {"bl_history.dat: the history records category 3 \"Woods\", which the files lack"}},
    };
    const store::DataSnapshot snapshot = threeCategories();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::byte> bytes;
        // The records laid end to end are the file's contents, so no file is needed here.
        for (const std::vector<std::byte>& record : test_support::chainRecords(c.events))
            bytes.insert(bytes.end(), record.begin(), record.end());
        const store::HistoryFindings found =
            store::checkHistory(store::readHistoryChain(bytes), snapshot, {}, {}, std::nullopt);
        // The whole list is compared, so an extra fault fails a case as much as a missing one.
        EXPECT_EQ(found.faults, c.faults);
    }
}

} // namespace
