#include "tv/draw_buffer.h"

#include <algorithm>

namespace {

// The cells from indent that fit in the buffer, at most count of them.
int fitting(int indent, int count) {
    if (indent < 0 || indent >= TDrawBuffer::maxViewWidth || count <= 0) return 0;
    return std::min(count, TDrawBuffer::maxViewWidth - indent);
}

} // namespace

void TDrawBuffer::moveChar(int indent, char c, uchar attr, int count) {
    const int n = fitting(indent, count);
    for (int i = indent; i < indent + n; ++i) {
        if (c != 0) cells_[i].ch = static_cast<uchar>(c);
        if (attr != 0) cells_[i].attr = attr;
    }
}

int TDrawBuffer::moveStr(int indent, std::string_view text, uchar attr) {
    const int n = fitting(indent, static_cast<int>(text.size()));
    for (int i = 0; i < n; ++i) {
        cells_[indent + i].ch = static_cast<uchar>(text[static_cast<std::size_t>(i)]);
        if (attr != 0) cells_[indent + i].attr = attr;
    }
    return n;
}

int TDrawBuffer::moveCStr(int indent, std::string_view text, TAttrPair attrs) {
    const uchar normal = static_cast<uchar>(attrs & 0xFF);
    const uchar hot = static_cast<uchar>(attrs >> 8);
    bool high = false;
    int x = indent;
    for (char c : text) {
        if (c == '~') {
            high = !high;
            continue;
        }
        if (x < 0 || x >= maxViewWidth) break;
        cells_[x].ch = static_cast<uchar>(c);
        const uchar attr = high ? hot : normal;
        if (attr != 0) cells_[x].attr = attr;
        ++x;
    }
    return x - indent;
}

void TDrawBuffer::putAttribute(int indent, uchar attr) {
    if (fitting(indent, 1) == 1) cells_[indent].attr = attr;
}

void TDrawBuffer::putChar(int indent, char c) {
    if (fitting(indent, 1) == 1) cells_[indent].ch = static_cast<uchar>(c);
}

int cstrlen(std::string_view text) {
    return static_cast<int>(text.size() -
                            static_cast<std::size_t>(std::count(text.begin(), text.end(), '~')));
}
