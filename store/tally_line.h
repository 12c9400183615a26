#pragma once
// The lines of an issue's tally, one per voter entry, as the "Tally" window
// and the read-only report print them.
//
//   columns | content
//   --------+------------------------------------------------------------
//      0..2 | entry number (index + 1), right-aligned; wider past 999
//     4..27 | the voter's name, left-aligned, cut to 24 characters
//   selection issue:  the outcome number from column 30
//   yes/no issue:     an aye (1) or an unused invitation (0) from column 29,
//                     under "For"; a nay, shown as 1, from column 38, under
//                     "Against"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace store {

// The heading row above the lines, for an issue of this kind.
std::string_view tallyHeading(std::uint16_t kind);

// The line of entry index (from 0) with the voter's name and the entry's
// value, for an issue of this kind (kindSelection or any other: yes/no).
std::string tallyLine(std::size_t index, std::string_view name, std::int16_t value,
                      std::uint16_t kind);
// The same line added to the end of out.
void appendTallyLine(std::string& out, std::size_t index, std::string_view name, std::int16_t value,
                     std::uint16_t kind);

// Calls visit with the entry numbers 1 to count in the byte order of their
// lines (the order a sorted list shows them in): every line starts with its
// number and a blank, so the number alone decides, 1000 coming between 100
// and 101.
void forEachInLineOrder(std::size_t count, const std::function<void(std::size_t)>& visit);

} // namespace store
