#include "store/tally_line.h"

#include <algorithm>
#include <charconv>

#include "store/elect_records.h"

namespace store {

std::string_view tallyHeading(std::uint16_t kind) {
    if (kind == kindSelection) return "#  Name                   Choice";
    return "#  Name                    For      Against";
}

namespace {

// Writes value right-aligned in width columns (wider when it needs more)
// from at; answers the end.
char* putNumber(char* at, long value, std::size_t width) {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    const auto length = static_cast<std::size_t>(end - digits);
    if (length < width) at = std::fill_n(at, width - length, ' ');
    return std::copy(digits, end, at);
}

// Visits n (at most count) and every number below it in the decimal tree
// (n0 to n9, n00 ...) up to count, each before its children.
void visitTree(std::size_t n, std::size_t count, const std::function<void(std::size_t)>& visit) {
    visit(n);
    for (std::size_t child = n * 10; child <= count && child < n * 10 + 10; ++child)
        visitTree(child, count, visit);
}

} // namespace

void appendTallyLine(std::string& out, std::size_t index, std::string_view name, std::int16_t value,
                     std::uint16_t kind) {
    // The name as a C string would show it: up to its first NUL, at most 24.
    name = name.substr(0, 24);
    name = name.substr(0, name.find('\0'));
    char line[96]; // 20 digits, a blank, 24 for the name, 10 blanks and 6 for the value
    char* at = putNumber(line, static_cast<long>(index) + 1, 3);
    *at++ = ' ';
    at = std::copy(name.begin(), name.end(), at);
    at = std::fill_n(at, 24 - name.size(), ' ');
    if (kind == kindSelection) {
        at = std::fill_n(at, 2, ' ');
        at = putNumber(at, value, 0);
    } else {
        at = std::fill_n(at, value >= 0 ? 1 : 10, ' ');
        at = putNumber(at, value >= 0 ? value : -static_cast<long>(value), 0);
    }
    out.append(line, static_cast<std::size_t>(at - line));
}

std::string tallyLine(std::size_t index, std::string_view name, std::int16_t value,
                      std::uint16_t kind) {
    std::string line;
    appendTallyLine(line, index, name, value, kind);
    return line;
}

void forEachInLineOrder(std::size_t count, const std::function<void(std::size_t)>& visit) {
    // "  1" to "  9", then " 10" to " 99": the blanks that pad them sort
    // first. From 100 on the digits start at column 0 and a blank ends them.
    for (std::size_t n = 1; n <= std::min<std::size_t>(count, 99); ++n)
        visit(n);
    for (std::size_t n = 100; n <= std::min<std::size_t>(count, 999); ++n)
        visitTree(n, count, visit);
}

} // namespace store
