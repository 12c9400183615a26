#include "shell/file_viewer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tv/draw_buffer.h"
#include "tv/msgbox.h"
#include "tv/program.h"
#include "tv/scroll_bar.h"
#include "tv/streams.h"
#include "tv/utf8.h"

namespace {

constexpr ushort normalColors = 0x0301; // scroller palette: 1 normal, 3 selected

constexpr std::size_t tabStop = 8;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The file for reading, or nullptr. Only a regular file is taken, and not
// through a symbolic link: a FIFO or a device put in the data directory
// would block the program or never end.
std::unique_ptr<std::FILE, FileCloser> openTextFile(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) ::close(fd);
    return std::unique_ptr<std::FILE, FileCloser>(f);
}

// One line of the file, without its line end ("\n" or "\r\n"); a line of
// any length is kept whole. budget counts down the bytes still to be read.
// False at the end of the file or of the budget.
bool readLine(std::FILE* f, std::string& line, std::size_t& budget) {
    line.clear();
    int c = 0;
    bool any = false;
    while (budget > 0 && (c = std::getc(f)) != EOF) {
        --budget;
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!any) return false;
    if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// The line with each tab made blanks up to the next tab stop, counted in
// characters (of UTF-8 text, or bytes).
std::string expandTabs(const std::string& line, bool utf8) {
    std::string out;
    std::size_t column = 0;
    for (char c : line) {
        if (c == '\t') {
            const std::size_t blanks = tabStop - column % tabStop;
            out.append(blanks, ' ');
            column += blanks;
            continue;
        }
        out += c;
        if (!utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;
    }
    return out;
}

bool isAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

TFileViewer::TFileViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                         const std::string& fileName, TProgram* app, std::size_t maxBytes)
    : TScroller(bounds, aHScrollBar, aVScrollBar), byteLimit(maxBytes), app_(app) {
    growMode = gfGrowHiX | gfGrowHiY;
    loadLines(fileName);
}

TFileViewer::TFileViewer(TProgram* app)
    : TScroller(TRect(0, 0, 0, 0), nullptr, nullptr), loaded(false), app_(app) {
    growMode = gfGrowHiX | gfGrowHiY;
}

void TFileViewer::loadLines(const std::string& fileName) {
    widthLimit = 0;
    utf8 = false;
    path = fileName;
    lines.freeAll();
    loaded = readLines(fileName);
    if (!loaded && app_ != nullptr)
        messageBox(*app_, "Invalid drive or directory", mfError | mfOKButton);
    heightLimit = lines.getCount();
    setLimit(widthLimit, heightLimit);
}

bool TFileViewer::readLines(const std::string& fileName) {
    const auto f = openTextFile(fileName);
    if (!f) return false;
    std::string line;
    std::vector<std::string> read;
    std::size_t budget = byteLimit;
    while (readLine(f.get(), line, budget))
        read.push_back(line);
    // A file of well-formed UTF-8 that is not plain ASCII is shown as UTF-8
    // (also a cut one, whose last character may be cut short); any other as
    // code page 437.
    const bool cutShort = budget == 0;
    utf8 = !std::all_of(read.begin(), read.end(), isAscii);
    for (std::size_t i = 0; utf8 && i < read.size(); ++i)
        utf8 = isValidUtf8(read[i]) || (cutShort && i + 1 == read.size());
    for (const std::string& each : read) {
        const std::string shown = expandTabs(each, utf8);
        const std::size_t width = utf8 ? utf8Length(shown) : shown.size();
        widthLimit = std::max(widthLimit, static_cast<int>(width));
        lines.insert(shown);
    }
    // A file that fails part way is not shown as if it ended there.
    if (std::ferror(f.get()) != 0) {
        lines.freeAll();
        widthLimit = 0;
        return false;
    }
    // A huge file would take the memory and the screen for as long as it is
    // read: past the limit only its beginning is shown, and the last line
    // says so.
    if (budget == 0 && std::getc(f.get()) != EOF) {
        const std::string cut =
            "[Only the first " + std::to_string(byteLimit >> 10) + " KiB of this file are shown.]";
        widthLimit = std::max(widthLimit, static_cast<int>(cut.size()));
        lines.insert(cut);
    }
    return true;
}

bool TFileViewer::valid(ushort) {
    return loaded;
}

void TFileViewer::draw() {
    const TAttrPair colors = getColor(normalColors);
    const auto normal = static_cast<uchar>(colors & 0xFF);
    for (int i = 0; i < size.y; ++i) {
        TDrawBuffer b;
        b.moveChar(0, ' ', normal, size.x);
        const int index = delta.y + i;
        if (index >= 0 && index < lines.getCount()) {
            const std::string_view line = lines.at(index);
            const auto from = static_cast<std::size_t>(std::max(delta.x, 0));
            const auto width = static_cast<std::size_t>(size.x);
            if (utf8)
                b.moveUtf8(0, utf8Slice(line, from, width), normal);
            else if (from < line.size())
                b.moveStr(0, line.substr(from, width), normal);
        }
        writeLine(0, i, size.x, 1, b);
    }
}

void TFileViewer::setState(ushort aState, bool enable) {
    TScroller::setState(aState, enable);
    // Shown again: the bars fit the text once more.
    if (enable && (aState & sfExposed) != 0) setLimit(widthLimit, heightLimit);
}

void TFileViewer::write(opstream& os) const {
    TScroller::write(os);
    os.writeString(path ? &*path : nullptr);
}

void TFileViewer::read(ipstream& is) {
    TScroller::read(is);
    std::string fileName;
    const bool named = is.readString(fileName);
    path.reset();
    loadLines(named ? fileName : std::string());
}

TFileViewerWindow::TFileViewerWindow(const TRect& bounds, const std::string& fileName,
                                     short windowNumber, TProgram* app)
    : TWindow(bounds, fileName, windowNumber) {
    options |= ofTileable;
    TRect interior = getExtent();
    interior.grow(-1, -1);
    // The vertical bar first, whatever order a compiler gives to arguments:
    // of the two bars that take keys after the viewer, it hears Home and End
    // first, so that they go to the first and the last line.
    TScrollBar* vertical = standardScrollBar(sbVertical | sbHandleKeyboard);
    TScrollBar* horizontal = standardScrollBar(sbHorizontal | sbHandleKeyboard);
    insert(new TFileViewer(interior, horizontal, vertical, fileName, app));
}
