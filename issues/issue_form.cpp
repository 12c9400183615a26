/*
 * Builds the issue form, moves text in and out of its data record and checks what the user typed.
 * runIssueForm keeps one dialog and shows it again after each refusal. The input comes back in a
 * copy, checkIssueForm tidies that copy and lists what it refuses, and the copy then becomes the
 * caller's data, so the next showing starts from what was typed.
 */
#include "issues/issue_form.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "program/dialog_build.h"
#include "store/outcome_text.h"
#include "tv/button.h"
#include "tv/cluster.h"
#include "tv/dialog.h"
#include "tv/input_line.h"
#include "tv/label.h"
#include "tv/memo.h"
#include "tv/msgbox.h"
#include "tv/program.h"
#include "tv/static_text.h"

namespace {

constexpr int dateHourCapacity = static_cast<int>(store::dateHourLength) + 1;

// The date lines start in overwrite mode, so that the prefilled date-hours
// can be typed over.
TInputLine* addDateLine(TDialog& d, int y) {
    auto* line = addView<TInputLine>(d, TRect(18, y, 34, y + 1), dateHourCapacity);
    line->setState(sfCursorIns, true);
    return line;
}

// A text from the files (a name, a category's list text): its bytes are
// drawn as their glyphs, none of them lays the text out.
void addDataText(TDialog& d, const TRect& r, std::string text) {
    addView<TStaticText>(d, r, std::move(text))->marks = 0;
}

// The dialog transfers its data view by view in insertion order, so question, access, type, start,
// end and settlement must be added in the order of IssueFormData's fields. Static texts, labels
// and buttons carry no data and may stand between them.
std::unique_ptr<TDialog> buildIssueForm(const IssueFormHeading& heading) {
    auto d = std::make_unique<TDialog>(TRect(1, 1, 80, 22), "Create an Issue");
    addView<TStaticText>(*d, TRect(4, 1, 34, 2), "Author:");
    addDataText(*d, TRect(12, 1, 44, 2), heading.author);
    addView<TStaticText>(*d, TRect(4, 2, 14, 3), "Category:");
    addDataText(*d, TRect(14, 2, 34, 3), heading.category);
    auto* question = addView<TMemo>(*d, TRect(8, 4, 68, 8), nullptr, nullptr,
                                    static_cast<ushort>(issueFormTextSize));
    addView<TLabel>(*d, TRect(30, 3, 38, 4), "Outcome", question);
    auto* access = addView<TCheckBoxes>(*d, TRect(4, 9, 40, 11),
                                        std::vector<std::string>{"~P~rivate (specify participants)",
                                                                 "~S~ecret (votes not displayed)"});
    addView<TLabel>(*d, TRect(4, 8, 26, 9), "Access", access);
    auto* type = addView<TRadioButtons>(*d, TRect(42, 9, 76, 11),
                                        std::vector<std::string>{"~Y~es/No", "~S~election"});
    addView<TLabel>(*d, TRect(42, 8, 66, 9), "Type", type);
    addView<TStaticText>(*d, TRect(19, 12, 34, 13), "YYYY/MM/DD-HH");
    addView<TLabel>(*d, TRect(4, 13, 16, 14), "Start Date:", addDateLine(*d, 13));
    addView<TLabel>(*d, TRect(4, 14, 16, 15), "End Date  :", addDateLine(*d, 14));
    addView<TLabel>(*d, TRect(4, 15, 16, 16), "Settlement:", addDateLine(*d, 15));
    addView<TButton>(*d, TRect(16, 17, 24, 19), "~O~K", cmOK, bfDefault);
    addView<TButton>(*d, TRect(36, 17, 44, 19), "~C~ancel", cmCancel, bfNormal);
    question->select();
    return d;
}

// Puts the "/" and "-" of a date-hour in place, where the text reaches them.
void placeSeparators(store::DateHourField& field) {
    // The length is taken before anything is written, so a short text is not made longer: "2024"
    // has length 4 and gets no "/" at 4, while "2024-05-01 09" becomes "2024/05/01-09".
    const std::size_t length = store::dateHourOf(field).size();
    for (const std::size_t at : {std::size_t{4}, std::size_t{7}})
        if (at < length) field[at] = '/';
    if (10 < length) field[10] = '-';
}

} // namespace

std::string formText(const IssueFormData& data) {
    // A question of the full 128 bytes has no zero after it, so the string is built from the
    // length, held to the array's size.
    const std::size_t length = std::min<std::size_t>(data.textLength, issueFormTextSize);
    return std::string(data.text.data(), length);
}

void setFormText(IssueFormData& data, const std::string& text) {
    const std::size_t length = std::min(text.size(), issueFormTextSize);
    data.text.fill('\0');
    std::memcpy(data.text.data(), text.data(), length);
    data.textLength = static_cast<std::uint16_t>(length);
}

std::vector<std::string> checkIssueForm(IssueFormData& data, const IssueFormBounds& bounds) {
    std::vector<std::string> failed;
    if (data.textLength == 0) failed.emplace_back("No issue entered.");
    if (bounds.keptType && data.type != *bounds.keptType)
        failed.emplace_back(store::outcomeText(store::Outcome::kindVoted));

    struct DateLine {
        store::DateHourField& field;
        const char* name;
    };
    // Kept apart from failed: a missing question or a refused type must not stop the checks on the
    // order of the hours.
    bool allReal = true;
    for (const DateLine& line : {DateLine{data.start, "Start date"}, DateLine{data.end, "End date"},
                                 DateLine{data.settlement, "Settlement date"}}) {
        placeSeparators(line.field);
        if (store::isRealDateHour(store::dateHourOf(line.field))) continue;
        failed.push_back(std::string(line.name) +
                         " must be a date and hour: YYYY/MM/DD-HH, the hour 00 to 23.");
        allReal = false;
    }
    if (!allReal) return failed;

    // The fields have fixed width and run from year to hour, so comparing the strings compares the
    // times: "2024/05/01-09" comes before "2024/05/01-10".
    const std::string start = store::dateHourOf(data.start);
    const std::string end = store::dateHourOf(data.end);
    if (start >= end) failed.emplace_back("End date must be later than start date.");
    const std::string settlement = store::dateHourOf(data.settlement);
    // With start 09, end 17 and settlement 12 on one day, the settlement becomes 17; one equal to
    // the end stays. The test against the start decides alone only when the end is itself not
    // after the start.
    if (settlement <= start || settlement < end) data.settlement = data.end;
    // An end within the current hour is refused too. A new form left as prefilled, all three hours
    // being now, therefore gets both messages about the end.
    if (bounds.now && *bounds.now >= end) failed.emplace_back("End date must be later than now.");
    return failed;
}

ushort runIssueForm(TProgram& app, const IssueFormHeading& heading, IssueFormData& data,
                    const IssueFormBounds& bounds) {
    const std::unique_ptr<TDialog> form = buildDialog([&] { return buildIssueForm(heading); });
    for (;;) {
        IssueFormData typed = data;
        if (runDialog(app, *form, typed) != cmOK) return cmCancel;
        const std::vector<std::string> failed = checkIssueForm(typed, bounds);
        data = typed;
        if (failed.empty()) return cmOK;
        for (const std::string& message : failed)
            messageBox(app, message, mfError | mfOKButton);
    }
}
