#pragma once
// The "Create an Issue" form: the question, its access and type, and the
// three date-hours of its period and settlement. Issue creation and the
// referee's edit run the same form; only the creation also refuses an end
// that has come already.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/date_hour.h"
#include "store/little_endian.h"
#include "tv/types.h"

class TProgram;

inline constexpr std::size_t issueFormTextSize = 128;

// The form's data record, transferred to and from its views in their
// insertion order (176 bytes):
//  offset | size | field      | view
//       0 |    2 | textLength | question editor (little-endian, as it writes it)
//       2 |  128 | text       | question editor; zero after the length
//     130 |    2 | access     | check boxes: bit 0 private, bit 1 secret
//     132 |    2 | type       | radio buttons: 0 yes/no, 1 selection
//     134 |   14 | start      | start input line
//     148 |   14 | end        | end input line
//     162 |   14 | settlement | settlement input line
struct IssueFormData {
    store::le16 textLength;
    std::array<char, issueFormTextSize> text{};
    std::uint16_t access = 0;
    std::uint16_t type = 0;
    store::DateHourField start{};
    store::DateHourField end{};
    store::DateHourField settlement{};
};

static_assert(sizeof(IssueFormData) == 176);
static_assert(offsetof(IssueFormData, text) == 2);
static_assert(offsetof(IssueFormData, access) == 130);
static_assert(offsetof(IssueFormData, type) == 132);
static_assert(offsetof(IssueFormData, start) == 134);
static_assert(offsetof(IssueFormData, end) == 148);
static_assert(offsetof(IssueFormData, settlement) == 162);

inline constexpr std::uint16_t accessPrivate = 0x1;
inline constexpr std::uint16_t accessSecret = 0x2;

// The question as the editor holds it, and the record's text set from one
// (cut to 128 bytes, the rest zero).
std::string formText(const IssueFormData& data);
void setFormText(IssueFormData& data, const std::string& text);

// What the form refuses beyond its own fields: creation refuses an end
// that has come already (now), the referee's edit a type other than the
// issue's own once its entries hold votes (keptType).
struct IssueFormBounds {
    std::optional<std::string> now;
    std::optional<std::uint16_t> keptType;
};

// Checks the form's input as the user left it, in the order the user is
// told: no question; a type other than bounds.keptType; each date-hour once
// its "/" and "-" are put in place (which stays in data) not a date-hour of
// the calendar; the end not after the start; and, when bounds.now is given,
// the end not after now. The order of the hours is looked at only when all
// three are real. A settlement not after the start, or before the end,
// becomes the end (no message). Answers the message of every failed check;
// none when the form may go on.
std::vector<std::string> checkIssueForm(IssueFormData& data, const IssueFormBounds& bounds);

// Who wrote the issue and where it is filed, as the form's heading shows.
struct IssueFormHeading {
    std::string author;
    std::string category; // the category's list text
};

// Runs the form on data until its input passes the checks (cmOK, data as
// checked and adjusted) or the user cancels (cmCancel, data as it was given
// or last refused). bounds as for checkIssueForm. A form that cannot be
// built ends the program with exit code 254.
ushort runIssueForm(TProgram& app, const IssueFormHeading& heading, IssueFormData& data,
                    const IssueFormBounds& bounds);
