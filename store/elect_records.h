#pragma once
// The records of bl_elects.dat: an array of 344-byte records addressed by
// number, record n at byte n * 344. Record 0 is the header; every other record
// in use is an issue or an extension of an issue's voter entries. All integers
// are little-endian; the file is not scrambled.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "store/date_hour.h"
#include "store/little_endian.h"

namespace store {

inline constexpr std::uint32_t electRecordSize = 344;
inline constexpr std::size_t maxCategories = 64;
inline constexpr std::uint32_t maxElectRecord = 65535; // record numbers are u16
inline constexpr std::size_t inlineEntries = 8;        // entries kept in the issue itself
inline constexpr std::size_t extensionEntries = 64;    // entries per extension record
inline constexpr std::size_t maxIssueText = 128;
// A selection issue's outcomeCount lies in [minOutcomes, maxOutcomes]; a
// reader holds a damaged count to maxOutcomes.
inline constexpr std::uint16_t minOutcomes = 2;
inline constexpr std::uint16_t maxOutcomes = 365;

// Byte offset of record n, in 32 bits or wider.
constexpr std::uint64_t electRecordOffset(std::uint32_t n) {
    return static_cast<std::uint64_t>(n) * electRecordSize;
}

// VoterEntry
//  offset | size | field
//       0 |    2 | account   account number
//       2 |    2 | value     i16: 0 invitation not yet used; yes/no +1 aye,
//                            -1 nay; selection the outcome voted for
struct VoterEntry {
    le16 account;
    sle16 value;
};

// ElectHeader (record 0)
//  offset | size   | field
//       0 |      2 | lastRecord     highest record allocated so far
//       2 |      2 | categoryCount  number of categories in bl_cats.dat
//       4 | 64 x 2 | listHead       first issue of each category's list
//     132 | 64 x 2 | listTail       last issue of each category's list
//     260 |      2 | settledHead    oldest settled issue
//     262 |      2 | settledTail    newest settled issue
//     264 |      2 | settledCount   length of the settled list
//     266 |      2 | activeCount    issues in all category lists together
//     268 |      2 | freeHead       first free record, 0 if none (older copies
//         |        |                leave these reserved bytes as they are)
//     270 |      2 | freeCount      records on the free list
//     272 |     72 | reserved       zero
struct ElectHeader {
    le16 lastRecord;
    le16 categoryCount;
    std::array<le16, maxCategories> listHead;
    std::array<le16, maxCategories> listTail;
    le16 settledHead;
    le16 settledTail;
    le16 settledCount;
    le16 activeCount;
    le16 freeHead;
    le16 freeCount;
    std::array<std::uint8_t, 72> reserved;
};

// IssueRecord
//  offset | size  | field
//       0 |     2 | prev            previous issue in its category list
//       2 |     2 | next            next issue in its list (category or settled)
//       4 |     2 | verdict         0 until settled; 1 ayes, 2 nays, 3 canceled
//       6 |     2 | firstExtension  first ExtensionRecord, 0 if none
//       8 |     2 | kind            0 yes/no, 1 selection
//      10 |     2 | category        0 to 63
//      12 |     2 | issueNumber     the issue's own record number
//      14 |     2 | author          account number
//      16 |     2 | referee         account number
//      18 |     1 | flags           bit 7 private, bit 6 secret
//      19 |     1 | state           low four bits: 0, 2 open, 3 closed, 4 settled
//      20 |     2 | outcomeCount    selection 2 to 365; yes/no 1
//      22 |     2 | winningOutcome  selection: the referee's choice; 1 until then
//      24 |     2 | entryCount      voter entries, inline and in extensions
//      26 |     2 | nayCount        yes/no: nay votes
//      28 |     2 | castCount       ayes and selection votes
//      30 |     2 | votesPerVoter   selection: votes each voter may cast
//      32 | 8 x 4 | entries         voter entries 0 to 7
//      64 |    14 | startHour       "YYYY/MM/DD-HH" and a NUL
//      78 |    14 | endHour
//      92 |    14 | settleHour
//     106 |   238 | text            the question, NUL-terminated, at most 128
struct IssueRecord {
    le16 prev;
    le16 next;
    le16 verdict;
    le16 firstExtension;
    le16 kind;
    le16 category;
    le16 issueNumber;
    le16 author;
    le16 referee;
    std::uint8_t flags;
    std::uint8_t state;
    le16 outcomeCount;
    le16 winningOutcome;
    le16 entryCount;
    le16 nayCount;
    le16 castCount;
    le16 votesPerVoter;
    std::array<VoterEntry, inlineEntries> entries;
    DateHourField startHour;
    DateHourField endHour;
    DateHourField settleHour;
    std::array<char, 238> text;
};

// ExtensionRecord (also a free record, linked by next)
//  offset | size   | field
//       0 |      2 | prev     the issue for the first extension, else the previous one
//       2 |      2 | next     next extension of the same issue, 0 for the last
//       4 | 64 x 4 | entries  voter entries
//     260 |     84 | unused   not significant
struct ExtensionRecord {
    le16 prev;
    le16 next;
    std::array<VoterEntry, extensionEntries> entries;
    std::array<std::uint8_t, 84> unused;
};

static_assert(sizeof(VoterEntry) == 4 && offsetof(VoterEntry, value) == 2);

static_assert(sizeof(ElectHeader) == electRecordSize);
static_assert(offsetof(ElectHeader, categoryCount) == 2);
static_assert(offsetof(ElectHeader, listHead) == 4);
static_assert(offsetof(ElectHeader, listTail) == 132);
static_assert(offsetof(ElectHeader, settledHead) == 260);
static_assert(offsetof(ElectHeader, settledTail) == 262);
static_assert(offsetof(ElectHeader, settledCount) == 264);
static_assert(offsetof(ElectHeader, activeCount) == 266);
static_assert(offsetof(ElectHeader, freeHead) == 268);
static_assert(offsetof(ElectHeader, freeCount) == 270);
static_assert(offsetof(ElectHeader, reserved) == 272);

static_assert(sizeof(IssueRecord) == electRecordSize);
static_assert(offsetof(IssueRecord, next) == 2);
static_assert(offsetof(IssueRecord, verdict) == 4);
static_assert(offsetof(IssueRecord, firstExtension) == 6);
static_assert(offsetof(IssueRecord, kind) == 8);
static_assert(offsetof(IssueRecord, category) == 10);
static_assert(offsetof(IssueRecord, issueNumber) == 12);
static_assert(offsetof(IssueRecord, author) == 14);
static_assert(offsetof(IssueRecord, referee) == 16);
static_assert(offsetof(IssueRecord, flags) == 18);
static_assert(offsetof(IssueRecord, state) == 19);
static_assert(offsetof(IssueRecord, outcomeCount) == 20);
static_assert(offsetof(IssueRecord, winningOutcome) == 22);
static_assert(offsetof(IssueRecord, entryCount) == 24);
static_assert(offsetof(IssueRecord, nayCount) == 26);
static_assert(offsetof(IssueRecord, castCount) == 28);
static_assert(offsetof(IssueRecord, votesPerVoter) == 30);
static_assert(offsetof(IssueRecord, entries) == 32);
static_assert(offsetof(IssueRecord, startHour) == 64);
static_assert(offsetof(IssueRecord, endHour) == 78);
static_assert(offsetof(IssueRecord, settleHour) == 92);
static_assert(offsetof(IssueRecord, text) == 106);

static_assert(sizeof(ExtensionRecord) == electRecordSize);
static_assert(offsetof(ExtensionRecord, next) == 2);
static_assert(offsetof(ExtensionRecord, entries) == 4);
static_assert(offsetof(ExtensionRecord, unused) == 260);

static_assert(std::is_trivially_copyable_v<ElectHeader> &&
              std::is_trivially_copyable_v<IssueRecord> &&
              std::is_trivially_copyable_v<ExtensionRecord>);

// Field values.
inline constexpr std::uint16_t kindYesNo = 0;
inline constexpr std::uint16_t kindSelection = 1;
inline constexpr std::uint8_t flagPrivate = 0x80;
inline constexpr std::uint8_t flagSecret = 0x40;
inline constexpr std::uint8_t stateNotOpen = 0;
inline constexpr std::uint8_t stateOpen = 2;
inline constexpr std::uint8_t stateClosed = 3;
inline constexpr std::uint8_t stateSettled = 4;
inline constexpr std::uint16_t verdictAyes = 1;
inline constexpr std::uint16_t verdictNays = 2;
inline constexpr std::uint16_t verdictCanceled = 3;

// The low four bits of the state byte; the high four bits are kept on change.
constexpr std::uint8_t issueState(const IssueRecord& issue) {
    return static_cast<std::uint8_t>(issue.state & 0x0F);
}
constexpr void setIssueState(IssueRecord& issue, std::uint8_t state) {
    issue.state = static_cast<std::uint8_t>((issue.state & 0xF0) | (state & 0x0F));
}
constexpr bool isSettled(const IssueRecord& issue) {
    return issueState(issue) == stateSettled;
}

// The question up to its NUL, never beyond the field; and the field set from
// a text cut to 128 characters, the rest zero.
std::string issueText(const IssueRecord& issue);
void setIssueText(IssueRecord& issue, std::string_view text);

// One record's 344 bytes, seen as whichever record it holds. Every elect-file
// access passes through such a buffer.
class ElectRecordBuffer {
  public:
    ElectHeader& header() noexcept { return u_.header; }
    const ElectHeader& header() const noexcept { return u_.header; }
    IssueRecord& issue() noexcept { return u_.issue; }
    const IssueRecord& issue() const noexcept { return u_.issue; }
    ExtensionRecord& extension() noexcept { return u_.extension; }
    const ExtensionRecord& extension() const noexcept { return u_.extension; }
    std::array<std::byte, electRecordSize>& bytes() noexcept { return u_.bytes; }
    const std::array<std::byte, electRecordSize>& bytes() const noexcept { return u_.bytes; }
    void clear() noexcept { u_.bytes.fill(std::byte{0}); }

  private:
    union Views {
        constexpr Views() noexcept : bytes{} {}
        std::array<std::byte, electRecordSize> bytes;
        ElectHeader header;
        IssueRecord issue;
        ExtensionRecord extension;
    } u_;
};

static_assert(sizeof(ElectRecordBuffer) == electRecordSize);
static_assert(std::is_trivially_copyable_v<ElectRecordBuffer>);

} // namespace store
