#include "store/tally_line.h"

#include <cstdio>

#include "store/elect_records.h"

namespace store {

std::string_view tallyHeading(std::uint16_t kind) {
    if (kind == kindSelection) return "#  Name                   Choice";
    return "#  Name                    For      Against";
}

std::string tallyLine(std::size_t index, std::string_view name, std::int16_t value,
                      std::uint16_t kind) {
    const std::string shown(name.substr(0, 24));
    const unsigned long number = static_cast<unsigned long>(index) + 1;
    const int v = value;
    char line[96];
    if (kind == kindSelection)
        std::snprintf(line, sizeof line, "%3lu %-24.24s  %d", number, shown.c_str(), v);
    else if (v >= 0)
        std::snprintf(line, sizeof line, "%3lu %-24.24s %d", number, shown.c_str(), v);
    else
        std::snprintf(line, sizeof line, "%3lu %-24.24s          %d", number, shown.c_str(), -v);
    return line;
}

} // namespace store
