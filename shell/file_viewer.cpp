#include "shell/file_viewer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "tv/draw_buffer.h"
#include "tv/msgbox.h"
#include "tv/program.h"
#include "tv/scroll_bar.h"
#include "tv/streams.h"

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
// any length is kept whole, a tab becomes blanks up to the next tab stop.
// budget counts down the bytes still to be read. False at the end of the
// file or of the budget.
bool readLine(std::FILE* f, std::string& line, std::size_t& budget) {
    line.clear();
    int c = 0;
    bool any = false;
    while (budget > 0 && (c = std::getc(f)) != EOF) {
        --budget;
        any = true;
        if (c == '\n') break;
        if (c == '\t')
            line.append(tabStop - line.size() % tabStop, ' ');
        else
            line += static_cast<char>(c);
    }
    if (!any) return false;
    if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
    return true;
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
    std::size_t budget = byteLimit;
    while (readLine(f.get(), line, budget)) {
        widthLimit = std::max(widthLimit, static_cast<int>(line.size()));
        lines.insert(line);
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
            const std::string& line = lines.at(index);
            const auto from = static_cast<std::size_t>(std::max(delta.x, 0));
            if (from < line.size())
                b.moveStr(0, std::string_view(line).substr(from, static_cast<std::size_t>(size.x)),
                          normal);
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
