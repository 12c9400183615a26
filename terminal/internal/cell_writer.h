#pragma once
// Changed cells written straight to a UTF-8 terminal. Curses ends every
// update by resetting the attributes (for a one-cell clock tick most of the
// bytes sent); here the colours in force stay until a cell needs others,
// blanks in one colour are erased in one step, and the cursor takes the
// shortest move. Curses still paints whole screens, and after direct writes
// it must repaint all, since it no longer knows what the terminal shows.

#include <optional>
#include <string>
#include <vector>

#include "terminal/internal/terminal_cells.h"
#include "tv/draw_buffer.h"
#include "tv/types.h"

class TCellWriter {
  public:
    // Reads what the terminal can do from the terminfo entry curses has
    // chosen; writes go to outFd. colors and model as for cellStyle.
    void start(int outFd, bool utf8, int colors, TColorModel model);
    // Whether changes can go straight to this terminal: UTF-8, cursor
    // addressing and the colours it needs, and a last cell that does not
    // scroll the screen.
    bool usable() const { return usable_; }

    // The bytes that turn the cells of shown into those of next (rows of
    // width cells) and then put the cursor at cursor, when it lies on the
    // screen; none when a cell needs curses (a glyph that is not one column
    // wide). Taken as what the terminal will show: send them next. all:
    // every cell of next, changed or not.
    std::optional<std::string> changes(const std::vector<TScreenCell>& shown,
                                       const std::vector<TScreenCell>& next, int width,
                                       TPoint cursor, bool all = false);
    void send(const std::string& bytes);
    // Moves the terminal's cursor to where (when on the screen and not there).
    void moveCursor(TPoint where);

    // Whether direct writes changed the terminal since curses last painted.
    bool stale() const { return stale_; }
    // Curses has painted: the terminal's attributes and cursor are its.
    void forget();

  private:
    std::string moveTo(TPoint where) const;
    std::string moveFrom(TPoint from, TPoint to) const;
    void penFor(const TCellStyle& want, TCellStyle& now, bool& known, std::string& out) const;

    int outFd_ = -1;
    int colors_ = 0;
    TColorModel model_ = TColorModel::terminal;
    bool usable_ = false;
    bool stale_ = false;
    // The attributes in force on the terminal; penKnown_ false: not known.
    TCellStyle pen_;
    bool penKnown_ = false;
    TPoint at_{-1, -1}; // where direct writes left the cursor; -1: not known
    std::string cup_, sgr0_, bold_, rev_, setaf_, setab_, op_;
    std::string cuf_, vpa_, hpa_, ech_; // shorter moves and erases; may be empty
    bool backColorErase_ = false;
};
