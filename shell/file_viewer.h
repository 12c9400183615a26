#pragma once
// The text file viewer: a window over the lines of one file, read whole when
// the window is made. The program shows read.me with it.

#include <cstddef>
#include <optional>
#include <string>

#include "tv/collections.h"
#include "tv/scroller.h"
#include "tv/window.h"

class TProgram;
class TScrollBar;

// The lines of a file, in file order.
class TLineCollection : public TCollection {
  public:
    TLineCollection() : TCollection(5, 5) {}
};

class TFileViewer : public TScroller {
  public:
    // How much of a file is read at most, unless the viewer is told otherwise.
    static constexpr std::size_t defaultByteLimit = std::size_t{4} << 20;

    // Reads fileName at once, at most maxBytes of it. app, when given,
    // shows the error box of a file that cannot be opened.
    TFileViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                const std::string& fileName, TProgram* app,
                std::size_t maxBytes = defaultByteLimit);
    // An empty viewer for the stream registry, filled by read().
    explicit TFileViewer(TProgram* app);

    // Reads the file's lines anew; an unreadable file leaves no lines and
    // the viewer not valid.
    void loadLines(const std::string& fileName);

    bool valid(ushort command) override; // the file could be read
    void draw() override;
    void setState(ushort aState, bool enable) override;
    void write(opstream& os) const override;
    void read(ipstream& is) override;

    static constexpr const char* streamName = "TFileViewer";

    std::size_t byteLimit = defaultByteLimit;
    std::optional<std::string> path;
    TLineCollection lines;
    bool loaded = true;
    int widthLimit = 0;  // the longest line
    int heightLimit = 0; // the number of lines
    bool utf8 = false;   // the lines are UTF-8, else code page 437

  private:
    TProgram* app_;
    bool readLines(const std::string& fileName);
};

class TFileViewerWindow : public TWindow {
  public:
    // bounds: the desktop's extent; windowNumber: the program's window counter.
    TFileViewerWindow(const TRect& bounds, const std::string& fileName, short windowNumber,
                      TProgram* app);
};
