#include "store/voter_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <span>
#include <utility>

#include "store/names_file.h"
#include "store/privileges.h"

namespace store {

namespace {

// The privileges marked at positions 27 to 31, in that order.
constexpr std::array<std::uint16_t, 5> markedBits{privProgramManager, privAccountsManager,
                                                  privReferee, privCreateCategory, privCreateIssue};

} // namespace

std::size_t writeVoterLine(char (&out)[voterLineMaxSize], std::int32_t n,
                           const AccountRecord& record) {
    const char* nameEnd = std::find(std::begin(record.name), std::end(record.name), '\0');
    const auto nameLength = static_cast<std::size_t>(nameEnd - std::begin(record.name));
    if (nameLength == 0) return 0;

    const std::uint16_t word = record.privileges;
    std::memcpy(out, record.name, nameLength);
    std::memset(out + nameLength, ' ', accountNameSize + 1 - nameLength);
    char* mark = out + accountNameSize + 1;
    for (std::uint16_t bit : markedBits)
        *mark++ = (word & bit) ? 'X' : ' ';
    const auto [end, error] = std::to_chars(mark, std::end(out), n);
    return error == std::errc() ? static_cast<std::size_t>(end - out) : 0;
}

std::string formatVoterLine(std::int32_t n, const AccountRecord& record) {
    char line[voterLineMaxSize];
    return std::string(line, writeVoterLine(line, n, record));
}

namespace {

constexpr std::size_t fixedWidth = voterLineNumberPosition; // name, blank and marks
constexpr std::size_t fewLines = 24;
constexpr std::size_t prefixBytes = 8;

// A line being sorted, with its first eight bytes at hand so that the first
// rounds need not fetch its text.
struct Keyed {
    std::uint64_t prefix; // byte 0 the most significant
    VoterLineRef line;

    unsigned byteAt(std::size_t at) const {
        if (at < prefixBytes) return static_cast<unsigned>(prefix >> (56 - 8 * at)) & 0xFFu;
        return static_cast<unsigned char>(line.text[at]);
    }
};
using Range = std::span<Keyed>;

bool textBefore(const Keyed& a, const Keyed& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return a.line.text < b.line.text; // unsigned bytes, a prefix first
}

// Sorts range, whose lines agree on every byte before `at`: by byte `at`
// into buckets, each bucket then on the next byte; a few lines, or lines
// that agree on all of name and marks, by comparison.
void sortFrom(Range range, std::vector<Keyed>& spare, std::size_t at) {
    std::array<std::size_t, 257> start{};
    for (;; ++at) { // a byte on which all agree is passed over
        if (range.size() < fewLines || at >= fixedWidth) {
            std::sort(range.begin(), range.end(), textBefore);
            return;
        }
        start.fill(0);
        for (const Keyed& k : range)
            ++start[k.byteAt(at) + 1];
        if (start[range.front().byteAt(at) + 1] != range.size()) break;
    }
    for (std::size_t b = 1; b < start.size(); ++b)
        start[b] += start[b - 1];
    std::array<std::size_t, 257> next = start;
    spare.assign(range.begin(), range.end());
    for (const Keyed& k : spare)
        range[next[k.byteAt(at)]++] = k;
    for (std::size_t b = 0; b + 1 < start.size(); ++b)
        if (start[b + 1] - start[b] > 1)
            sortFrom(range.subspan(start[b], start[b + 1] - start[b]), spare, at + 1);
}

} // namespace

void sortVoterLines(std::vector<VoterLineRef>& lines) {
    std::vector<Keyed> keyed;
    keyed.reserve(lines.size());
    bool fixed = true;
    for (const VoterLineRef& line : lines) {
        std::uint64_t prefix = 0;
        for (std::size_t i = 0; i < prefixBytes; ++i)
            prefix = prefix << 8 |
                     (i < line.text.size() ? static_cast<unsigned char>(line.text[i]) : 0u);
        keyed.push_back({prefix, line});
        fixed = fixed && line.text.size() >= fixedWidth;
    }
    if (fixed) {
        std::vector<Keyed> spare;
        spare.reserve(lines.size());
        sortFrom(keyed, spare, 0);
    } else {
        // Short texts: the prefix's zero padding must not tie with a NUL.
        std::sort(keyed.begin(), keyed.end(),
                  [](const Keyed& a, const Keyed& b) { return a.line.text < b.line.text; });
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i] = keyed[i].line;
}

std::optional<std::int32_t> accountNumberOf(std::string_view line) {
    if (line.size() <= voterLineNumberPosition) return std::nullopt;
    const std::string_view digits = line.substr(voterLineNumberPosition);
    std::int32_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (n < 0 || n >= maxAccounts) return std::nullopt;
    return n;
}

std::string_view voterLineName(std::string_view voterLine) {
    std::string_view name = voterLine.substr(0, accountNameSize);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return name;
}

std::string accountName(std::string_view voterLine, std::int32_t n) {
    const std::string_view name = voterLineName(voterLine);
    if (name.empty()) return "account #" + std::to_string(n);
    return std::string(name);
}

} // namespace store
