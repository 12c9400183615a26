/*
 * Asks for a selection issue's two pool numbers in a modal dialog and hands them back only once
 * both pass. The numbers travel as text: runPoolSizeDialog writes the current pool into a
 * PoolSizeData record, the dialog edits that record, and checkPoolSize parses it back through
 * poolNumber. A failed check shows its messages and runs the same dialog again, so the caller's
 * pool changes only on the way out with cmOK.
 */
#include "issues/pool_size_dialog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include "program/dialog_build.h"
#include "store/elect_records.h"
#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/input_line.h"
#include "tv/label.h"
#include "tv/msgbox.h"
#include "tv/program.h"

namespace {

constexpr int numberCapacity = 8; // 7 characters and the terminator

// The dialog's data record: the two lines' texts.
struct PoolSizeData {
    std::array<char, numberCapacity> outcomes{};
    std::array<char, numberCapacity> votes{};
};
// Two 8-byte lines with no padding; a change to numberCapacity stops the build here.
static_assert(sizeof(PoolSizeData) == 16);

std::unique_ptr<TDialog> buildPoolSizeDialog() {
    auto d = std::make_unique<TDialog>(TRect(4, 4, 64, 18), "Pool Size");
    auto* outcomes = addView<TInputLine>(*d, TRect(4, 2, 16, 3), numberCapacity);
    addView<TLabel>(*d, TRect(4, 1, 58, 2), "How many outcomes are possible? (max 365)", outcomes);
    auto* votes = addView<TInputLine>(*d, TRect(4, 5, 16, 6), numberCapacity);
    addView<TLabel>(*d, TRect(4, 4, 48, 5), "How many votes per voter?", votes);
    addView<TButton>(*d, TRect(12, 10, 20, 12), "~O~K", cmOK, bfDefault);
    outcomes->select();
    return d;
}

// Zeroing the whole line first and copying at most 7 characters keeps a terminator in the last
// byte. A 16-bit value needs 5 at most.
void setLine(std::array<char, numberCapacity>& line, unsigned value) {
    const std::string text = std::to_string(value);
    line.fill('\0');
    std::memcpy(line.data(), text.data(), std::min(text.size(), line.size() - 1));
}

// The search for the terminator is bounded by the array, so a line without one yields 8 characters
// rather than a read past its end.
std::string_view lineText(const std::array<char, numberCapacity>& line) {
    return std::string_view(line.data(), strnlen(line.data(), line.size()));
}

} // namespace

std::optional<std::uint16_t> poolNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    unsigned long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(c - '0');
        // Tested after each digit, so value is at most 65535 before the next multiplication and
        // cannot overflow, however long the text. "70000" passes as 7000 and is refused at its
        // last digit.
        if (value > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

std::vector<std::string> checkPoolSize(std::string_view outcomes, std::string_view votes,
                                       std::uint16_t fewest, PoolSize& pool) {
    std::vector<std::string> failed;
    const std::optional<std::uint16_t> outcomeCount = poolNumber(outcomes);
    // The range comes first, so the outcomes line gives at most one message. With fewest 12,
    // typing 1 fails here, while 10 fails the next test.
    if (!outcomeCount || *outcomeCount < store::minOutcomes || *outcomeCount > store::maxOutcomes)
        failed.emplace_back("Outcomes cannot be less than 2 or more than 365.");
    else if (*outcomeCount < fewest)
        failed.push_back("Outcomes cannot be less than " + std::to_string(fewest) +
                         ": votes have been cast for outcome " + std::to_string(fewest) + ".");
    const std::optional<std::uint16_t> votesPerVoter = poolNumber(votes);
    if (!votesPerVoter)
        failed.emplace_back("Votes per voter must be a whole number from 0 to 65535.");
    // No message means both optionals hold a value, which makes the dereferences valid.
    if (failed.empty()) pool = PoolSize{*outcomeCount, *votesPerVoter};
    return failed;
}

ushort runPoolSizeDialog(TProgram& app, PoolSize& pool, std::uint16_t fewest) {
    const std::unique_ptr<TDialog> dialog = buildDialog(buildPoolSizeDialog);
    // Declared outside the loop, so a refused entry is kept as typed for the next round.
    PoolSizeData data;
    setLine(data.outcomes, pool.outcomeCount);
    setLine(data.votes, pool.votesPerVoter);
    for (;;) {
        if (runDialog(app, *dialog, data) != cmOK) return cmCancel;
        const std::vector<std::string> failed =
            checkPoolSize(lineText(data.outcomes), lineText(data.votes), fewest, pool);
        if (failed.empty()) return cmOK;
        for (const std::string& message : failed)
            messageBox(app, message, mfError | mfOKButton);
    }
}
