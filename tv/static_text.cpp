/*
 * Breaks text into rows that fit a width and draws them, left-aligned or centred. wrapText splits
 * the text at the line ends that marks enables and passes each line to wrapLine, which breaks it
 * at blanks. draw wraps afresh each time, so the rows follow the current text and width.
 */
#include "tv/static_text.h"

namespace {

constexpr char centreMark = '\x03';

// Wraps one line (no line ends in it) into rows.
void wrapLine(std::string_view line, int width, bool centring, std::vector<TTextRow>& rows) {
    bool centred = false;
    // The mark counts only as the first character of a line; it is removed before measuring, and
    // centres every row of that line.
    if (centring && !line.empty() && line.front() == centreMark) {
        centred = true;
        line.remove_prefix(1);
    }
    const std::size_t w = static_cast<std::size_t>(width);
    std::size_t start = 0;
    // Runs at least once, so an empty line still yields an empty row.
    do {
        std::size_t fit = start; // end of the last whole word that fits
        for (std::size_t p = start; p < line.size();) {
            std::size_t q = p;
            while (q < line.size() && line[q] == ' ')
                ++q;
            while (q < line.size() && line[q] != ' ')
                ++q;
            // At width 7, "one two three" gives "one two" and "three": the third word would end at
            // 13. Blanks at the break are dropped, while those that open the line stay.
            if (q - start > w) break;
            fit = p = q;
        }
        if (fit == start) // not one whole word fits: cut it
            fit = std::min(line.size(), start + w);
        rows.push_back({std::string(line.substr(start, fit - start)), centred});
        start = fit;
        while (start < line.size() && line[start] == ' ')
            ++start;
    } while (start < line.size());
}

} // namespace

std::vector<TTextRow> wrapText(std::string_view text, int width, uchar marks) {
    std::vector<TTextRow> rows;
    // Width 0 would keep wrapLine from ever advancing.
    if (width <= 0) return rows;
    const bool centring = (marks & tmCentre) != 0;
    std::string lineEnds;
    if ((marks & tmReturn) != 0) lineEnds += '\r';
    if ((marks & tmLineFeed) != 0) lineEnds += '\n';
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end =
            lineEnds.empty() ? std::string_view::npos : text.find_first_of(lineEnds, begin);
        if (end == std::string_view::npos) {
            // Empty text still gives one row.
            if (begin < text.size() || rows.empty())
                wrapLine(text.substr(begin), width, centring, rows);
            break;
        }
        wrapLine(text.substr(begin, end - begin), width, centring, rows);
        // With both marks set, "\r\n" is a single line end, so "a\r\nb" makes two rows and not
        // three.
        const bool pair = (marks & tmLineFeed) != 0 && text.compare(end, 2, "\r\n") == 0;
        begin = end + (pair ? 2 : 1);
        if (begin == text.size()) break; // a final line end opens no further row
    }
    return rows;
}

TStaticText::TStaticText(const TRect& bounds, std::string aText)
    : TView(bounds), text(std::move(aText)) {}

TPalette TStaticText::getPalette() const {
    static const char bytes[] = {6};
    return TPalette(bytes, sizeof bytes);
}

void TStaticText::draw() {
    const uchar color = mapColor(1);
    const std::vector<TTextRow> rows = wrapText(getText(), size.x, marks);
    TDrawBuffer b;
    for (int y = 0; y < size.y; ++y) {
        // Blanks the whole row first, so old text is erased, also below the last row.
        b.moveChar(0, ' ', color, size.x);
        if (static_cast<std::size_t>(y) < rows.size()) {
            const TTextRow& row = rows[static_cast<std::size_t>(y)];
            const int len = static_cast<int>(row.text.size());
            // A row of 7 in a width of 20 starts at 13 / 2 = 6; the odd blank goes to the right.
            const int x = row.centred ? (size.x - len) / 2 : 0;
            b.moveStr(x, row.text, color);
        }
        writeLine(0, y, size.x, 1, b);
    }
}
