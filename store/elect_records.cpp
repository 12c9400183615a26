#include "store/elect_records.h"

#include <algorithm>
#include <cstring>

namespace store {

namespace {

template <std::size_t N> std::string textOf(const std::array<char, N>& field, std::size_t limit) {
    const auto end = std::find(field.begin(), field.begin() + std::min(limit, N), '\0');
    return std::string(field.begin(), end);
}

template <std::size_t N>
void setText(std::array<char, N>& field, std::string_view text, std::size_t limit) {
    field.fill('\0');
    const std::size_t length = std::min({text.size(), limit, N - 1});
    std::memcpy(field.data(), text.data(), length);
}

} // namespace

std::string issueText(const IssueRecord& issue) {
    // A damaged record may lack the NUL; the text never runs past the field.
    return textOf(issue.text, issue.text.size());
}

void setIssueText(IssueRecord& issue, std::string_view text) {
    setText(issue.text, text, maxIssueText);
}

} // namespace store
